/* The IIC slave module: answers the host with the key state on SCL/SDA (P3.0, P3.1). */
#include <RQ36KA1100.h>

extern unsigned char keyState;

void IicSend(void)
{
    unsigned char shift;
    for (shift = 0; shift < 8; shift++) {
        P3 = (unsigned char)((keyState >> (7 - shift)) & 1) << 1;
        P3 |= 1;
        P3 &= 0xFE;
    }
}

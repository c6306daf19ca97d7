/* The IIC slave module: answers the host with the key state on SCL/SDA (P3.0, P3.1). */
#include <RQ36KA1100.h>

extern unsigned char keyState;

void IicSend(void)
{
    unsigned char bit;
    for (bit = 0; bit < 8; bit++) {
        P3 = (unsigned char)((keyState >> (7 - bit)) & 1) << 1;
        P3 |= 1;
        P3 &= 0xFE;
    }
}

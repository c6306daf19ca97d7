/* Common code calling into two banks through the shipped bank-switch module (lib/FEN_BANK.OBJ,
   bank port P1.0). The banked functions note the port's bank bit while they run: 0 in BANK0, 1
   in BANK1, and BANK1's again after its call into BANK0 has returned; main notes it last, as the
   start left it (1: P1 is 0FFH after reset). */
#include <sfr8052.h>

extern unsigned char twice0(unsigned char a);
extern unsigned char via1(unsigned char a);
unsigned char xdata result[6] _at_ 0x0100;
unsigned char xdata stop _at_ 0xFFFF;

void main(void) {
    result[0] = twice0(3);
    result[1] = via1(5);
    result[5] = P1 & 1;
    stop = 's';
    while (1)
        ;
}

/* Linked into BANK1: its call of twice0 goes to BANK0 and back. */
#include <sfr8052.h>

extern unsigned char twice0(unsigned char a);
extern unsigned char xdata result[6];

unsigned char via1(unsigned char a) {
    unsigned char r;
    result[3] = P1 & 1;
    r = twice0(a) + 1;
    result[4] = P1 & 1;
    return r;
}

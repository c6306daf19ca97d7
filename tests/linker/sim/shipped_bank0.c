/* Linked into BANK0. */
#include <sfr8052.h>

extern unsigned char xdata result[6];

unsigned char twice0(unsigned char a) {
    result[2] = P1 & 1;
    return a + a;
}

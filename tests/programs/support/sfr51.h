/* Special function registers of the 8051/8052 that the support library and the programs use. */
#ifndef SFR51_H
#define SFR51_H
#include "prog.h"

SFR(PCON, 0x87);
SFR(TCON, 0x88);
SFR(TMOD, 0x89);
SFR(TL0, 0x8A);
SFR(TH0, 0x8C);
SFR(TH1, 0x8D);
SFR(SCON, 0x98);
SFR(SBUF, 0x99);
SFR(IE, 0xA8);
SFR(B, 0xF0);

SBIT(TR0, 0x8C);
SBIT(TF0, 0x8D);
SBIT(TR1, 0x8E);
SBIT(TI, 0x99);
SBIT(ET0, 0xA9);
SBIT(EA, 0xAF);

#endif

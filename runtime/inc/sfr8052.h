/* sfr8052.h: the special function registers and bits of the 8052: those of the 8051 and
   timer 2. */
#ifndef __SFR8052_H__
#define __SFR8052_H__

#include "sfr8051.h"

sfr T2CON = 0xC8;
sfr RCAP2L = 0xCA;
sfr RCAP2H = 0xCB;
sfr TL2 = 0xCC;
sfr TH2 = 0xCD;

/* T2CON */
sbit CP_RL2 = 0xC8;
sbit C_T2 = 0xC9;
sbit TR2 = 0xCA;
sbit EXEN2 = 0xCB;
sbit TCLK = 0xCC;
sbit RCLK = 0xCD;
sbit EXF2 = 0xCE;
sbit TF2 = 0xCF;

/* IE and IP: timer 2 */
sbit ET2 = 0xAD;
sbit PT2 = 0xBD;

/* P1: timer 2's pins */
sbit T2 = 0x90;
sbit T2EX = 0x91;

#define TF2_VECTOR 5

#endif

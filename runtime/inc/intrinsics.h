/* intrinsics.h: the intrinsic functions of tamsk, which it compiles in line instead of calling.
   Each must be declared exactly so (a different parameter count, or a variable list, is error
   264). The block and string routines are in string.h. */
#ifndef __INTRINSICS_H__
#define __INTRINSICS_H__

/* Rotations left and right by n bits (RL/RR in A, in a loop when n is not a constant). */
extern unsigned char _crol_(unsigned char value, unsigned char n);
extern unsigned char _cror_(unsigned char value, unsigned char n);
extern unsigned int _irol_(unsigned int value, unsigned char n);
extern unsigned int _iror_(unsigned int value, unsigned char n);
extern unsigned long _lrol_(unsigned long value, unsigned char n);
extern unsigned long _lror_(unsigned long value, unsigned char n);

/* One NOP instruction. */
extern void _nop_(void);

/* Reads a bit and clears it in one instruction (JBC); the argument must be a bit variable or an
   sbit. */
extern bit _testbit_(bit);

/* The class of a float: 0 a number, 1 zero, 2 +infinity, 3 -infinity, 4 not a number. */
extern unsigned char _chkfloat_(float value);

/* _push_ and _pop_ are left out: tamsk compiles a call of _pop_ as a call of an external
   function of that name, so a _push_ would have no partner to undo it. */

/* The MODE2 core's block moves (MOVB) between IDATA, XDATA and a special function register;
   on other targets a call of them is an internal error (253). */
extern void _copy_i2x_(unsigned char xdata *dest, unsigned char idata *src, unsigned char n);
extern void _copy_s2x_(unsigned char xdata *dest, unsigned char sfr_value, unsigned char n);
extern void _copy_x2i_(unsigned char idata *dest, unsigned char xdata *src, unsigned char n);
extern void _copy_x2s_(unsigned char sfr_value, unsigned char xdata *src, unsigned char n);
extern void _copy_i2s_(unsigned char sfr_value, unsigned char idata *src, unsigned char n);
extern void _copy_s2i_(unsigned char idata *dest, unsigned char sfr_value, unsigned char n);

#endif

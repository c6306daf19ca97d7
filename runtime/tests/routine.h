/* Calling a run-time routine from an SDCC-compiled test driver: the driver fills the register
 * image, names the routine and calls invoke(), which loads R0..R7, A, B, DPTR and PSW from the
 * image, calls the routine, and stores every register back into the image. */
#ifndef ROUTINE_H
#define ROUTINE_H

enum { REG_R0, REG_R1, REG_R2, REG_R3, REG_R4, REG_R5, REG_R6, REG_R7, REG_A, REG_B, REG_DPL,
       REG_DPH, REG_PSW, REG_SP, REG_COUNT };

#define PSW_CY 0x80
#define PSW_F0 0x20

extern __data unsigned char rimg[REG_COUNT];
/* Bytes pushed before the call (rpush[0] first), for routines that take values on the stack. */
extern __data unsigned char rpush[4];
extern __data unsigned char rpush_count;
extern void (*__data routine_target)(void);

/* Calls routine_target with the registers of rimg; rimg then holds the registers it returned. */
void invoke(void);
/* The same for routines that read a constant after their call: the call is followed by the bytes
 * 12H, 34H, 56H, 78H. */
void invoke_const(void);
#define CONST_AFTER_CALL 0x12345678UL

/* Register pairs and quads as the routines hold them: the high byte in the lower register. */
unsigned int get_int(unsigned char high_reg);
void set_int(unsigned char high_reg, unsigned int value);
unsigned long get_long(unsigned char first_reg);
void set_long(unsigned char first_reg, unsigned long value);
void clear_regs(void); /* also empties rpush */

#endif

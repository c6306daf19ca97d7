/* The register image and the call wrapper of routine.h. */
#include "routine.h"

/* Indexed by the REG_ constants. The SP entry is output only: load_registers never reads it. */
__data unsigned char rimg[REG_COUNT];
__data unsigned char rpush[4];
__data unsigned char rpush_count;
void (*__data routine_target)(void);

/* Pushes rpush[0..rpush_count-1], then loads the registers from the image. */
static void load_registers(void) __naked
{
    /* The return address comes off first and goes back last, so the rpush bytes end up beneath it
       and stay on the stack after the ret. */
    __asm
	pop	dph
	pop	dpl
	mov	a,_rpush_count
	jz	00002$
	mov	r0,a
	mov	r1,#_rpush
00001$:
	mov	a,@r1
	push	acc
	inc	r1
	djnz	r0,00001$
00002$:
	push	dpl
	push	dph
	mov	r0,_rimg+0
	mov	r1,_rimg+1
	mov	r2,_rimg+2
	mov	r3,_rimg+3
	mov	r4,_rimg+4
	mov	r5,_rimg+5
	mov	r6,_rimg+6
	mov	r7,_rimg+7
	mov	b,_rimg+9
	mov	dpl,_rimg+10
	mov	dph,_rimg+11
	mov	psw,_rimg+12
	mov	a,_rimg+8
	ret
    __endasm;
}

/* Stores every register into the image (SP as the caller of store_registers sees it). */
static void store_registers(void) __naked
{
    /* PSW is saved before it is cleared; clearing it selects bank 0, from which R0..R7 are then
       read. */
    __asm
	mov	_rimg+8,a
	mov	_rimg+12,psw
	mov	_rimg+13,sp
	dec	_rimg+13
	dec	_rimg+13
	mov	psw,#0
	mov	_rimg+0,r0
	mov	_rimg+1,r1
	mov	_rimg+2,r2
	mov	_rimg+3,r3
	mov	_rimg+4,r4
	mov	_rimg+5,r5
	mov	_rimg+6,r6
	mov	_rimg+7,r7
	mov	_rimg+9,b
	mov	_rimg+10,dpl
	mov	_rimg+11,dph
	ret
    __endasm;
}

void invoke(void) __naked
{
    /* The pushed target address makes the ret a jump that changes no register. The routine must
       remove the rpush bytes itself, or the last ret would pop them as its address. */
    __asm
	lcall	_load_registers
	lcall	00001$
	lcall	_store_registers
	ret
00001$:
	push	_routine_target
	push	(_routine_target + 1)
	ret
    __endasm;
}

void invoke_const(void) __naked
{
    /* The inner lcall's return address points at the constant, so the routine must return four
       bytes further on, to the ret. */
    __asm
	lcall	_load_registers
	lcall	00001$
	lcall	_store_registers
	ret
00001$:
	lcall	00002$
	.db	0x12, 0x34, 0x56, 0x78
	ret
00002$:
	push	_routine_target
	push	(_routine_target + 1)
	ret
    __endasm;
}

unsigned int get_int(unsigned char high_reg)
{
    return ((unsigned int)rimg[high_reg] << 8) | rimg[high_reg + 1];
}

void set_int(unsigned char high_reg, unsigned int value)
{
    rimg[high_reg] = (unsigned char)(value >> 8);
    rimg[high_reg + 1] = (unsigned char)value;
}

unsigned long get_long(unsigned char first_reg)
{
    /* With R4..R7 holding 12H, 34H, 56H, 78H, get_long(4) gives 0x12345678. */
    return ((unsigned long)get_int(first_reg) << 16) | get_int(first_reg + 2);
}

void set_long(unsigned char first_reg, unsigned long value)
{
    set_int(first_reg, (unsigned int)(value >> 16));
    set_int(first_reg + 2, (unsigned int)value);
}

void clear_regs(void)
{
    unsigned char i;
    for (i = 0; i < REG_COUNT; ++i)
        rimg[i] = 0;
    rpush_count = 0;
}

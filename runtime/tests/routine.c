/* The register image and the call wrapper of routine.h. */
#include "routine.h"

__data unsigned char rimg[REG_COUNT];
void (*__data routine_target)(void);

void invoke(void) __naked
{
    __asm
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
	lcall	00001$
	mov	_rimg+8,a
	mov	_rimg+12,psw
	mov	_rimg+13,sp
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
00001$:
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
}

/* Switch dispatch by table (?C?CCASE ?C?ICASE ?C?LCASE with the table after the call), indirect
 * calls (?C?ICALL ?C?ICALL2), reentrant frames (?C?CALL_XBP.. ?C?RET_PBPV, ?C?ADDXBP ?C?XBPOFF),
 * block copy and fill (?C?COPY ?C?MEMSET) and the address routines (?C?OFFX256 ?C?OFFXADD
 * ?C?OFFXADD1). Expected values worked out by hand. */
#include "prog.h"
#include "routine.h"

/* The port that supplies the high address byte of an 8-bit external access; frames() sets it to
   0x10 so that qc_pbp points into xstack. */
__sfr __at(0xA0) P2_PAGE;

/* The frame pointers the start-up module defines (?C_XBP, ?C_PBP). */
__data unsigned char qc_xbp[2];
__data unsigned char qc_pbp;

extern void qc_qccase(void), qc_qicase(void), qc_qlcase(void);
extern void qc_qicall(void), qc_qicall2(void);
extern void qc_qcall_xbp(void), qc_qcall_xbpv(void), qc_qret_xbp(void), qc_qret_xbpv(void);
extern void qc_qaddxbp(void), qc_qxbpoff(void);
extern void qc_qcall_pbp(void), qc_qcall_pbpv(void), qc_qret_pbp(void), qc_qret_pbpv(void);
extern void qc_qcopy(void), qc_qmemset(void), qc_qmemmove(void), qc_qstrcpy(void);
extern void qc_qmemcmp(void), qc_qstrcmp(void), qc_qmemchr(void);
extern void qc_qoffx256(void), qc_qoffxadd(void), qc_qoffxadd1(void);

/* Fixed addresses let the tests write pointers as plain numbers: 0xF2 is ibuf[2] and 0x0302 is
   xbuf[2]. */
__idata __at(0xF0) unsigned char ibuf[8];
__xdata __at(0x0300) unsigned char xbuf[8];
/* Starts on a page boundary, so the low byte of a frame pointer is the index here. The XDATA
   frames grow down from 0x1100, just behind the array. */
__xdata __at(0x1000) unsigned char xstack[0x100];
__code const unsigned char cbuf[8] = {1, 2, 3, 4, 5, 6, 7, 8};
__code const char ctext[] = "abc";

#define COUNT(t) (sizeof(t) / sizeof(t[0]))

unsigned char case_char;
unsigned int case_int;
unsigned long case_long;
unsigned char case_result;

/* Each switch sets case_result to the number of the label it reached (9 = default). */
static void char_switch(void) __naked
{
    /* The return address that lcall pushes is the address of the table. An entry is a label and
       then its value; a zero in place of a label ends the table, so a case value of 0 is allowed,
       and the default label follows. Without a prologue, the ret behind a label goes straight back
       to switches(). */
    __asm
	mov	a,_case_char
	lcall	_qc_qccase
	.dw	00001$
	.db	0x00
	.dw	00002$
	.db	0x7F
	.dw	00003$
	.db	0x80
	.dw	00004$
	.db	0xFF
	.dw	0
	.dw	00009$
00001$:	mov	_case_result,#1
	ret
00002$:	mov	_case_result,#2
	ret
00003$:	mov	_case_result,#3
	ret
00004$:	mov	_case_result,#4
	ret
00009$:	mov	_case_result,#9
	ret
    __endasm;
}

static void int_switch(void) __naked
{
    __asm
	mov	a,_case_int
	mov	b,(_case_int + 1)
	lcall	_qc_qicase
	.dw	00001$
	.dw	0x0000
	.dw	00002$
	.dw	0x0100
	.dw	00003$
	.dw	0x8000
	.dw	00004$
	.dw	0xFFFF
	.dw	0
	.dw	00009$
00001$:	mov	_case_result,#1
	ret
00002$:	mov	_case_result,#2
	ret
00003$:	mov	_case_result,#3
	ret
00004$:	mov	_case_result,#4
	ret
00009$:	mov	_case_result,#9
	ret
    __endasm;
}

static void long_switch(void) __naked
{
    /* R4 holds the highest byte and R7 the lowest, and the table gives the high word first:
       0x0001, 0x0000 is the value 0x00010000. */
    __asm
	mov	r4,(_case_long + 3)
	mov	r5,(_case_long + 2)
	mov	r6,(_case_long + 1)
	mov	r7,_case_long
	lcall	_qc_qlcase
	.dw	00001$
	.dw	0x0000, 0x0000
	.dw	00002$
	.dw	0x0001, 0x0000
	.dw	00003$
	.dw	0x8000, 0x0000
	.dw	00004$
	.dw	0xFFFF, 0xFFFF
	.dw	0
	.dw	00009$
00001$:	mov	_case_result,#1
	ret
00002$:	mov	_case_result,#2
	ret
00003$:	mov	_case_result,#3
	ret
00004$:	mov	_case_result,#4
	ret
00009$:	mov	_case_result,#9
	ret
    __endasm;
}

/* A row feeds all three switches, and want is the result they share. The last four rows are near
   misses for the default: the int 0x0001 is 0x0100 with its bytes swapped, so a dispatch that
   mixed them up would give 2 instead of 9. */
static const struct {
    unsigned char c;
    unsigned int i;
    unsigned long l;
    unsigned char want;
} __code cases[] = {
    {0x00, 0x0000, 0x00000000UL, 1}, {0x7F, 0x0100, 0x00010000UL, 2},
    {0x80, 0x8000, 0x80000000UL, 3}, {0xFF, 0xFFFF, 0xFFFFFFFFUL, 4},
    {0x01, 0x0001, 0x00000001UL, 9}, {0x7E, 0x00FF, 0x0000FFFFUL, 9},
    {0xFE, 0x0080, 0x00000100UL, 9}, {0x81, 0xFF00, 0x7FFFFFFFUL, 9},
};

static unsigned char case_want;

static void switches(void)
{
    unsigned char i;
    group_begin("switch tables");
    for (i = 0; i < COUNT(cases); ++i) {
        case_begin(i);
        case_char = cases[i].c;
        case_int = cases[i].i;
        case_long = cases[i].l;
        case_want = cases[i].want;
        /* No label stores 0, so a dispatch that reaches none cannot pass with the result of the
           switch before. */
        case_result = 0;
        char_switch();
        CHECK(case_result, case_want);
        case_result = 0;
        int_switch();
        CHECK(case_result, case_want);
        case_result = 0;
        long_switch();
        CHECK(case_result, case_want);
    }
    group_end();
}

unsigned char called;
unsigned char called_r7;

/* The called function records R7 (an argument register that the call must pass on). */
void icall_target(void) __naked
{
    __asm
	mov	_called_r7,r7
	inc	_called
	ret
    __endasm;
}

static void indirect_calls(void)
{
    group_begin("indirect calls");
    clear_regs();
    rimg[REG_R1] = (unsigned char)(unsigned int)icall_target;
    rimg[REG_R2] = (unsigned char)((unsigned int)icall_target >> 8);
    /* The type byte of a generic pointer: 0xFF is code, as for cbuf and ctext below, 0x01 XDATA
       and 0x00 IDATA. */
    rimg[REG_R3] = 0xFF;
    rimg[REG_R7] = 0x5A;
    called = 0;
    routine_target = qc_qicall;
    invoke();
    CHECK(called, 1);
    CHECK(called_r7, 0x5A);
    clear_regs();
    /* This routine takes the address in DPTR, and A must come through as well as R7. */
    rimg[REG_DPL] = (unsigned char)(unsigned int)icall_target;
    rimg[REG_DPH] = (unsigned char)((unsigned int)icall_target >> 8);
    rimg[REG_R7] = 0xA5;
    rimg[REG_A] = 0x33;
    routine_target = qc_qicall2;
    invoke();
    CHECK(called, 2);
    CHECK(called_r7, 0xA5);
    CHECK(rimg[REG_A], 0x33);
    group_end();
}

static unsigned int xbp(void)
{
    /* Put together by hand because the high byte lies first, while an int of this compiler has its
       low byte first (see int_switch). */
    return ((unsigned int)qc_xbp[0] << 8) | qc_xbp[1];
}

static void run_dptr(void (*routine)(void), unsigned int dptr)
{
    clear_regs();
    rimg[REG_DPH] = (unsigned char)(dptr >> 8);
    rimg[REG_DPL] = (unsigned char)dptr;
    /* Markers: frames() checks that R7 and R1 survive a call. The carry goes in set and the
       expected addresses do not include it, so a routine that added it in would be off by one. */
    rimg[REG_R7] = 0x77;
    rimg[REG_R1] = 0x11;
    rimg[REG_PSW] = PSW_CY;
    routine_target = routine;
    invoke();
}

/* As run_dptr, with a value in A that the return routines keep (a function may return in A). */
static void run_dptr_a(void (*routine)(void), unsigned int dptr)
{
    clear_regs();
    rimg[REG_DPH] = (unsigned char)(dptr >> 8);
    rimg[REG_DPL] = (unsigned char)dptr;
    rimg[REG_A] = 0x5A;
    rimg[REG_R7] = 0x77;
    rimg[REG_PSW] = PSW_CY;
    routine_target = routine;
    invoke();
}

/* The PDATA frame routines take their amount in A. */
static void run_a(void (*routine)(void), unsigned char a)
{
    clear_regs();
    rimg[REG_A] = a;
    rimg[REG_R7] = 0x77;
    rimg[REG_PSW] = PSW_CY;
    routine_target = routine;
    invoke();
}

static void frames(void)
{
    group_begin("reentrant frames");
    /* An empty stack. Each step below starts from the pointer the step before it left, so the
       order counts. */
    qc_xbp[0] = 0x11;
    qc_xbp[1] = 0x00;
    /* The amount is negative modulo 0x10000: 0x1100 - 12 = 0x10F4. The old pointer is saved high
       byte first in the two lowest bytes of the new frame, which the 12 already include. */
    run_dptr(qc_qcall_xbpv, 0x10000UL - 12);
    CHECK(xbp(), 0x10F4);
    CHECK(xstack[0xF4], 0x11);
    CHECK(xstack[0xF5], 0x00);
    CHECK(rimg[REG_R7], 0x77);
    CHECK(rimg[REG_R1], 0x11);
    /* This form makes room for the saved pointer alone: 0x10F4 - 2 = 0x10F2. */
    run_dptr(qc_qcall_xbp, 0);
    CHECK(xbp(), 0x10F2);
    CHECK(xstack[0xF2], 0x10);
    CHECK(xstack[0xF3], 0xF4);
    run_dptr(qc_qxbpoff, 5);
    CHECK(((unsigned int)rimg[REG_DPH] << 8) | rimg[REG_DPL], 0x10F7);
    /* The frames come off in reverse order: 0x10F2 + 2 = 0x10F4, then 0x10F4 + 12 = 0x1100. */
    run_dptr_a(qc_qret_xbp, 0);
    CHECK(xbp(), 0x10F4);
    CHECK((rimg[REG_PSW] & PSW_CY) != 0, 1);
    CHECK(rimg[REG_R7], 0x77);
    CHECK(rimg[REG_A], 0x5A);
    run_dptr_a(qc_qret_xbpv, 12);
    CHECK(rimg[REG_A], 0x5A);
    CHECK(xbp(), 0x1100);
    run_dptr(qc_qaddxbp, 0x10000UL - 0x200);
    CHECK(xbp(), 0x0F00);
    CHECK(((unsigned int)rimg[REG_DPH] << 8) | rimg[REG_DPL], 0x0F00);
    run_dptr(qc_qaddxbp, 0x200);
    CHECK(xbp(), 0x1100);
    /* From here the frames lie in external page 0x10, so a qc_pbp of 0x80 is xstack[0x80]. A saved
       pointer takes two bytes here too, the old value and a zero. */
    P2_PAGE = 0x10;
    qc_pbp = 0x80;
    run_dptr(qc_qcall_pbp, 0);
    CHECK(qc_pbp, 0x7E);
    CHECK(xstack[0x7E], 0x80);
    CHECK(xstack[0x7F], 0x00);
    run_a(qc_qcall_pbpv, 0x100 - 10);
    CHECK(qc_pbp, 0x74);
    CHECK(xstack[0x74], 0x7E);
    CHECK(rimg[REG_R7], 0x77);
    run_a(qc_qret_pbpv, 10);
    CHECK(qc_pbp, 0x7E);
    CHECK((rimg[REG_PSW] & PSW_CY) != 0, 1);
    CHECK(rimg[REG_R7], 0x77);
    run_dptr_a(qc_qret_pbp, 0);
    CHECK(qc_pbp, 0x80);
    CHECK(rimg[REG_A], 0x5A);
    /* Puts back the page that main set for the other groups. */
    P2_PAGE = 0;
    group_end();
}

static void copy_and_fill(void)
{
    unsigned char i;
    group_begin("copy and fill");
    for (i = 0; i < 8; ++i) {
        xbuf[i] = 0;
        ibuf[i] = 0;
    }
    clear_regs();
    /* The destination is B:DPTR, the source R3:R2:R1 and the count R6:R7. Six bytes go to xbuf[1]
       to xbuf[6]; the zeros on both sides show a copy that starts too early or runs too long. The
       destination comes back in R3:R2:R1. */
    rimg[REG_B] = 0x01;
    rimg[REG_DPH] = 0x03;
    rimg[REG_DPL] = 0x01;
    rimg[REG_R3] = 0xFF;
    rimg[REG_R2] = (unsigned char)((unsigned int)cbuf >> 8);
    rimg[REG_R1] = (unsigned char)(unsigned int)cbuf;
    rimg[REG_R7] = 6;
    routine_target = qc_qcopy;
    invoke();
    CHECK(xbuf[0], 0);
    CHECK(xbuf[1], 1);
    CHECK(xbuf[6], 6);
    CHECK(xbuf[7], 0);
    CHECK(rimg[REG_R3], 0x01);
    CHECK(rimg[REG_R2], 0x03);
    CHECK(rimg[REG_R1], 0x01);
    clear_regs();
    rimg[REG_B] = 0x00;
    rimg[REG_DPL] = 0xF0;
    rimg[REG_R3] = 0x01;
    rimg[REG_R2] = 0x03;
    rimg[REG_R1] = 0x01;
    rimg[REG_R7] = 7;
    invoke();
    CHECK(ibuf[0], 1);
    CHECK(ibuf[5], 6);
    CHECK(ibuf[7], 0);
    clear_regs();
    rimg[REG_R7] = 0;
    invoke();
    CHECK(ibuf[0], 1);
    clear_regs();
    /* The fill byte is in R5. It covers ibuf[2] to ibuf[4], between the 2 and the 6 that the copy
       left, so this step depends on the ones above. */
    rimg[REG_R3] = 0x00;
    rimg[REG_R1] = 0xF2;
    rimg[REG_R5] = 0x5A;
    rimg[REG_R7] = 3;
    routine_target = qc_qmemset;
    invoke();
    CHECK(ibuf[1], 2);
    CHECK(ibuf[2], 0x5A);
    CHECK(ibuf[4], 0x5A);
    CHECK(ibuf[5], 6);
    CHECK(rimg[REG_R1], 0xF2);
    clear_regs();
    rimg[REG_R3] = 0x01;
    rimg[REG_R2] = 0x03;
    rimg[REG_R1] = 0x00;
    rimg[REG_R5] = 0xEE;
    /* A count of 0x0100, whose low byte is 0: the fill covers 0x0300 to 0x03FF, far past xbuf, and
       must stop before 0x0400. */
    rimg[REG_R6] = 0x01;
    rimg[REG_R7] = 0x00;
    *(__xdata unsigned char *)0x0400 = 0;
    invoke();
    CHECK(*(__xdata unsigned char *)0x03FF, 0xEE);
    CHECK(*(__xdata unsigned char *)0x0400, 0x00);
    CHECK(xbuf[0], 0xEE);
    CHECK(xbuf[7], 0xEE);
    group_end();
}

/* Registers cleared; the first pointer B:DPTR and the second R3:R2:R1. */
static void pointers(unsigned char type1, unsigned int address1, unsigned char type2,
                     unsigned int address2, unsigned int count)
{
    clear_regs();
    rimg[REG_B] = type1;
    rimg[REG_DPH] = (unsigned char)(address1 >> 8);
    rimg[REG_DPL] = (unsigned char)address1;
    rimg[REG_R3] = type2;
    rimg[REG_R2] = (unsigned char)(address2 >> 8);
    rimg[REG_R1] = (unsigned char)address2;
    set_int(REG_R6, count);
}

static void set_xbuf(void)
{
    unsigned char i;
    for (i = 0; i < 8; ++i)
        xbuf[i] = cbuf[i];
}

static void strings(void)
{
    group_begin("move compare search");
    set_xbuf();
    /* The destination overlaps the source from above, so the copy must begin at the end. Going
       upwards, xbuf[6] would get the 1 already written to xbuf[4], not 5. */
    pointers(0x01, 0x0302, 0x01, 0x0300, 5);
    routine_target = qc_qmemmove;
    invoke();
    CHECK(xbuf[2], 1);
    CHECK(xbuf[6], 5);
    CHECK(xbuf[7], 8);
    CHECK(rimg[REG_R1], 0x02);
    set_xbuf();
    /* The overlap the other way needs an upward copy; going down, xbuf[0] would become 7 instead
       of 3. */
    pointers(0x01, 0x0300, 0x01, 0x0302, 5);
    routine_target = qc_qmemmove;
    invoke();
    CHECK(xbuf[0], 3);
    CHECK(xbuf[4], 7);
    CHECK(xbuf[5], 6);
    pointers(0x00, 0xF0, 0xFF, (unsigned int)ctext, 0);
    routine_target = qc_qstrcpy;
    invoke();
    CHECK(ibuf[0], 'a');
    CHECK(ibuf[3], 0);
    CHECK(rimg[REG_R3], 0x00);
    CHECK(rimg[REG_R1], 0xF0);
    pointers(0x00, 0xF0, 0xFF, (unsigned int)ctext, 0);
    routine_target = qc_qstrcmp;
    invoke();
    CHECK(rimg[REG_R7], 0);
    ibuf[2] = 'd';
    pointers(0x00, 0xF0, 0xFF, (unsigned int)ctext, 0);
    invoke();
    CHECK(rimg[REG_R7], 1);
    /* "ab" against "abc": the terminating zero is smaller than 'c', so the result is -1, seen as
       0xFF. */
    ibuf[2] = 0;
    pointers(0x00, 0xF0, 0xFF, (unsigned int)ctext, 0);
    invoke();
    CHECK(rimg[REG_R7], 0xFF);
    pointers(0x00, 0xF0, 0xFF, (unsigned int)ctext, 2);
    routine_target = qc_qmemcmp;
    invoke();
    CHECK(rimg[REG_R7], 0);
    pointers(0x00, 0xF0, 0xFF, (unsigned int)ctext, 3);
    invoke();
    CHECK(rimg[REG_R7], 0xFF);
    /* The search uses R3:R2:R1, so the first pointer stays 0. R5 is set after pointers(), which
       clears the registers. */
    pointers(0x00, 0, 0xFF, (unsigned int)ctext, 3);
    rimg[REG_R5] = 'c';
    routine_target = qc_qmemchr;
    invoke();
    CHECK(rimg[REG_R3], 0xFF);
    CHECK(((unsigned int)rimg[REG_R2] << 8) | rimg[REG_R1], (unsigned int)ctext + 2);
    /* 'c' is the third byte, so a search of two finds nothing and gives a null pointer, all three
       registers 0. */
    pointers(0x00, 0, 0xFF, (unsigned int)ctext, 2);
    rimg[REG_R5] = 'c';
    invoke();
    CHECK(rimg[REG_R3] | rimg[REG_R2] | rimg[REG_R1], 0);
    group_end();
}

static void address_arithmetic(void)
{
    group_begin("address arithmetic");
    run_dptr(qc_qoffx256, 0x0123);
    CHECK(((unsigned int)rimg[REG_DPH] << 8) | rimg[REG_DPL], 0x0000);
    clear_regs();
    rimg[REG_DPH] = 0x01;
    rimg[REG_DPL] = 0x23;
    rimg[REG_A] = 3;
    routine_target = qc_qoffx256;
    invoke();
    CHECK(((unsigned int)rimg[REG_DPH] << 8) | rimg[REG_DPL], 0x0369);
    /* The product of DPTR and A keeps 16 bits: 0x1234 * 0x10 = 0x12340 gives 0x2340. */
    rimg[REG_DPH] = 0x12;
    rimg[REG_DPL] = 0x34;
    rimg[REG_A] = 0x10;
    invoke();
    CHECK(((unsigned int)rimg[REG_DPH] << 8) | rimg[REG_DPL], 0x2340);
    /* DPTR + A * B: 0x1000 + 0x12 * 0x34 = 0x1000 + 0x03A8. */
    rimg[REG_DPH] = 0x10;
    rimg[REG_DPL] = 0x00;
    rimg[REG_A] = 0x12;
    rimg[REG_B] = 0x34;
    routine_target = qc_qoffxadd;
    invoke();
    CHECK(((unsigned int)rimg[REG_DPH] << 8) | rimg[REG_DPL], 0x13A8);
    /* Here A is added as it is; 0x10FF + 1 must carry into DPH. */
    rimg[REG_DPH] = 0x10;
    rimg[REG_DPL] = 0xFF;
    rimg[REG_A] = 0x01;
    routine_target = qc_qoffxadd1;
    invoke();
    CHECK(((unsigned int)rimg[REG_DPH] << 8) | rimg[REG_DPL], 0x1100);
    group_end();
}

void main(void)
{
    P2_PAGE = 0;
    prog_begin("control: switch tables, indirect calls, frames, copy, address arithmetic");
    switches();
    indirect_calls();
    frames();
    copy_and_fill();
    strings();
    address_arithmetic();
    prog_end();
}

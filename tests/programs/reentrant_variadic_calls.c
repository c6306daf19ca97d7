/* Calls of reentrant functions with variable arguments: one to four of them, of char, int, long,
 * float and pointer type (generic, one-byte data and pdata, two-byte xdata and code pointers,
 * which travel as generic pointers), behind fixed parameters in registers (a generic pointer, a
 * char, an int) or on the stack (a char behind a long), called directly, through a pointer, from a
 * reentrant caller and as the argument of another such call. The callee releases its fixed
 * parameters and the caller the variable arguments it pushed: the reentrant stack pointer must be
 * where it was after every call. A caller that gave back one or two bytes too many or too few let
 * the stack walk over other data (and SMALL's IDATA stack into the registers and the return
 * stack). stack_mark() reads the pointer as the address of its own frame, which lies right below
 * it. The values were worked out by hand. */
#include "prog.h"
#include <stdarg.h>

/* The objects the pointer arguments point to, one per space. */
static char data in_data = 0x11;
static char pdata in_pdata;
static char xdata in_xdata = 0x33;
static char code in_code = 0x44;
static char idata in_idata = 0x55;

static char data *data_ptr;
static char pdata *pdata_ptr;
static char xdata *xdata_ptr;
static char code *code_ptr;
static char *generic_ptr;

/* The reentrant stack pointer: the address of this function's frame (its one local), which is
 * the pointer minus the frame's size, the same on each call from the same depth. */
static unsigned int stack_mark(void) reentrant
{
    volatile unsigned char mark = 0;
    return (unsigned int)&mark;
}

/* One variable argument of the kind a letter names, read from ap: c char, i int, l long, f float
 * (four times its value), and the pointers (the byte they point to): g generic, d data, p pdata,
 * x xdata, k code. Reentrant: every caller of take, the one through a pointer too, reaches it. */
static long next_value(char kind, va_list *ap) reentrant
{
    switch (kind) {
    case 'c': return va_arg(*ap, char);
    case 'i': return va_arg(*ap, int);
    case 'l': return va_arg(*ap, long);
    case 'f': return (long)(va_arg(*ap, float) * 4.0f);
    default: return *va_arg(*ap, char *);
    }
}

/* The sum of the variable arguments that shape lists. */
static long take(const char *shape, ...) reentrant
{
    va_list ap;
    long sum = 0;
    va_start(ap, shape);
    while (*shape) sum += next_value(*shape++, &ap);
    va_end(ap);
    return sum;
}

/* One variable argument behind a char (in R7). */
static long one(char kind, ...) reentrant
{
    va_list ap;
    long v;
    va_start(ap, kind);
    v = next_value(kind, &ap);
    va_end(ap);
    return v;
}

/* count arguments of one kind behind an int (R6/R7) and a char (R5). */
static long repeat(int base, char kind, unsigned char count, ...) reentrant
{
    va_list ap;
    long sum = base;
    va_start(ap, count);
    while (count--) sum += next_value(kind, &ap);
    va_end(ap);
    return sum;
}

/* A long in R4..R7: the char behind it has no register left and travels on the stack too. */
static long after_long(long base, char kind, ...) reentrant
{
    va_list ap;
    long v;
    va_start(ap, kind);
    v = next_value(kind, &ap);
    va_end(ap);
    return base - v;
}

/* A reentrant caller whose locals lie on the stack above the arguments it pushes: a drift of the
 * pointer moves them. */
static long twice(int k, char c) reentrant
{
    long first;
    int keep = k;
    first = one('i', k);
    first += one('c', (char)c) + keep;
    return first + take("ic", keep, (char)c) + keep;
}

static long (*take_through)(const char *shape, ...) reentrant;

static unsigned int before;

/* got must be want, and the reentrant stack pointer where it was before the call. */
#define CALLED(got, want) \
    do { \
        before = stack_mark(); \
        CHECK(got, want); \
        CHECK(stack_mark() - before, 0); \
    } while (0)

void main(void)
{
    unsigned int k;
    long acc;
    prog_begin("reentrant_variadic_calls: the reentrant stack after variable arguments");
    in_pdata = 0x22;
    data_ptr = &in_data;
    pdata_ptr = &in_pdata;
    xdata_ptr = &in_xdata;
    code_ptr = &in_code;
    generic_ptr = (char *)&in_idata;
    take_through = take;

    group_begin("one argument");
    CALLED(take("c", (char)-5), -5);
    CALLED(take("i", (int)1000), 1000);
    CALLED(take("l", -70000L), -70000L);
    CALLED(take("f", 2.5f), 10);
    CALLED(take("g", generic_ptr), 0x55);
    CALLED(take("d", data_ptr), 0x11);
    CALLED(take("p", pdata_ptr), 0x22);
    CALLED(take("x", xdata_ptr), 0x33);
    CALLED(take("k", code_ptr), 0x44);
    CALLED(one('c', (char)7), 7);
    CALLED(one('i', (int)-238), -238);
    CALLED(one('l', 0x12345678L), 0x12345678L);
    CALLED(one('f', -0.75f), -3);
    CALLED(one('d', data_ptr), 0x11);
    CALLED(one('x', xdata_ptr), 0x33);
    group_end();

    group_begin("two to four");
    CALLED(take("cc", (char)1, (char)-2), -1);
    CALLED(take("ci", (char)3, (int)-300), -297);
    CALLED(take("dp", data_ptr, pdata_ptr), 0x33);
    CALLED(take("xk", xdata_ptr, code_ptr), 0x77);
    CALLED(take("lf", 100000L, 0.5f), 100002L);
    CALLED(take("ccc", (char)10, (char)20, (char)30), 60);
    CALLED(take("ilg", (int)-1, 65536L, generic_ptr), 65536L - 1 + 0x55);
    CALLED(take("cccc", (char)1, (char)2, (char)3, (char)-4), 2);
    CALLED(take("iiii", (int)1000, (int)2000, (int)3000, (int)-4000), 2000);
    CALLED(take("llll", 1L, 2L, 3L, 0x40000000L), 0x40000006L);
    CALLED(take("ffff", 1.0f, 2.0f, 0.25f, -3.0f), 1);
    CALLED(take("gdxk", generic_ptr, data_ptr, xdata_ptr, code_ptr), 0x55 + 0x11 + 0x33 + 0x44);
    CALLED(take("cilf", (char)-1, (int)-2, -3L, -1.0f), -10);
    CALLED(take("pcxi", pdata_ptr, (char)5, xdata_ptr, (int)300), 0x22 + 5 + 0x33 + 300);
    group_end();

    group_begin("behind other fixed parameters");
    CALLED(repeat(100, 'c', 1, (char)-100), 0);
    CALLED(repeat(100, 'c', 2, (char)1, (char)2), 103);
    CALLED(repeat(-1, 'i', 3, (int)10, (int)20, (int)30), 59);
    CALLED(repeat(0, 'l', 4, 1L, 10L, 100L, 1000L), 1111);
    CALLED(repeat(7, 'p', 1, pdata_ptr), 7 + 0x22);
    CALLED(repeat(0, 'k', 2, code_ptr, code_ptr), 0x88);
    CALLED(after_long(70000L, 'c', (char)-1), 70001L);
    CALLED(after_long(70000L, 'i', (int)1), 69999L);
    CALLED(after_long(0L, 'l', -5L), 5);
    CALLED(after_long(8L, 'f', 2.0f), 0);
    CALLED(after_long(0x100L, 'g', generic_ptr), 0x100 - 0x55);
    group_end();

    group_begin("through a pointer, nested, from a reentrant caller");
    CALLED(take_through("i", (int)5), 5);
    CALLED(take_through("cd", (char)1, data_ptr), 0x12);
    CALLED(take("ii", (int)one('c', (char)9), (int)take("cc", (char)1, (char)2)), 12);
    CALLED(take("li", take("c", (char)-3), (int)4), 1);
    CALLED(twice(1000, (char)-7), 1000L - 7 + 1000 + 1000 - 7 + 1000);
    CALLED(twice(-238, (char)5), -238L + 5 - 238 - 238 + 5 - 238);
    group_end();

    group_begin("in a loop");
    acc = 0;
    before = stack_mark();
    for (k = 0; k < 300; k++) acc += one('i', (int)k);
    CHECK(acc, 44850L);
    for (k = 0; k < 300; k++) acc -= one('c', (char)(k & 0x3F));
    CHECK(acc, 44850L - 9010L);
    for (k = 0; k < 100; k++) acc += take("cc", (char)1, (char)k);
    CHECK(acc, 44850L - 9010L + 100 + 4950);
    CHECK(stack_mark() - before, 0);
    group_end();

    prog_end();
}

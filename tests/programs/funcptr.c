/* Function pointers: a table of functions in code memory indexed at run time, pointer variables
 * assigned and compared, pointers passed as arguments, returned by a function and kept in a
 * structure, with char, int and long parameters and results, and functions tested for truth (a
 * function's address is never null). Two-parameter functions called
 * through a pointer are reentrant (SDCC passes only the first parameter in registers otherwise).
 * The tamsk link names the callers of the functions called through pointers with the OVERLAY
 * control (funcptr.link), as the linker cannot see those calls. */
#ifndef __SDCC
/* A function tested for truth gives warning C276 "constant in condition expression", which the last
 * group means: only errors are reported. */
#pragma WARNINGLEVEL(0)
#define FUNCTION_OPERAND(f) (f)
#else
/* SDCC refuses a function as an operand of && and || (error 44). */
#define FUNCTION_OPERAND(f) ((f) != 0)
#endif
#include "prog.h"

typedef int (*unary)(int);
typedef long (*binary)(long, long) reentrant;

static int twice(int v)
{
    return v * 2;
}

static int negate(int v)
{
    return -v;
}

static int square(int v)
{
    return v * v;
}

static long add(long a, long b) reentrant
{
    return a + b;
}

static long subtract(long a, long b) reentrant
{
    return a - b;
}

static unsigned char hits;

static void hit(void)
{
    ++hits;
}

static signed char halve(signed char v)
{
    return v / 2;
}

static unary const code table[] = { twice, negate, square };

struct handler {
    unsigned char id;
    binary fn;
};

static struct handler xdata handlers[2];

static int apply(unary fn, int v)
{
    return fn(v);
}

static unary choose(unsigned char which)
{
    return which ? negate : twice;
}

static void tables_and_variables(void)
{
    unsigned char k;
    unary fn;
    void (*action)(void) = hit;
    signed char (*halver)(signed char) = halve;
    group_begin("calls through pointers");
    for (k = 0; k < 3; ++k) {
        case_begin(k);
        CHECK(table[k](-7), k == 0 ? -14 : k == 1 ? 7 : 49);
    }
    fn = square;
    CHECK(fn(181), 32761);
    CHECK((*fn)(-3), 9);
    CHECK(fn == square, 1);
    CHECK(fn != twice, 1);
    fn = 0;
    CHECK(fn == 0, 1);
    hits = 0;
    action();
    action();
    CHECK(hits, 2);
    CHECK(halver(-128), -64);
    CHECK(halver(7), 3);
    group_end();
}

static void arguments_and_results(void)
{
    group_begin("pointers as arguments and results");
    CHECK(apply(twice, 16383), 32766);
    CHECK(apply(negate, MIN_INT + 1), 32767);
    CHECK(choose(0)(21), 42);
    CHECK(choose(1)(21), -21);
    CHECK(apply(choose(1), -5), 5);
    handlers[0].id = 1;
    handlers[0].fn = add;
    handlers[1].id = 2;
    handlers[1].fn = subtract;
    CHECK(handlers[0].fn(0x7FFFFFFEL, 1), 2147483647L);
    CHECK(handlers[1].fn(0, 0x10000L), -65536L);
    CHECK((*handlers[1].fn)(MIN_LONG, -1), -2147483647L);
    CHECK(handlers[1].fn == subtract, 1);
    group_end();
}

static void functions_tested(void)
{
    int n = 0;
    int zero = 0;
    group_begin("functions tested for truth");
    if (twice)
        n = 1;
    CHECK(n, 1);
    if (!negate)
        n = 2;
    CHECK(n, 1);
    CHECK(!square, 0);
    CHECK(square ? 5 : 6, 5);
    CHECK(FUNCTION_OPERAND(twice) && zero, 0);
    CHECK(zero || FUNCTION_OPERAND(negate), 1);
    while (square) {
        n += 10;
        if (n > 30)
            break;
    }
    CHECK(n, 31);
    do
        n--;
    while (!twice);
    CHECK(n, 30);
    group_end();
}

void main(void)
{
    prog_begin("funcptr: calls through function pointers");
    tables_and_variables();
    arguments_and_results();
    functions_tested();
    prog_end();
}

/* Functions with variable arguments read through <stdarg.h>: fixed parameters that travel in
 * registers (a char, an int, a generic pointer) or not at all, arguments of every width behind
 * them, a reentrant variadic function, and one that walks its arguments up to a terminating 0.
 * The fixed parameters in registers must not be written over the arguments the caller has placed
 * behind them. */
#include "prog.h"
#include <stdarg.h>

/* An integer constant below 256 passed for "..." is one unsigned char in tamsk's dialect: the
 * arguments below that are read as wider values are cast. The area of the variable arguments
 * holds 6 bytes here, so that SMALL's DATA holds every function's at OPTIMIZE(0). */
#ifndef __SDCC
#pragma MAXARGS(6)
#endif

/* One char fixed parameter (in R7): an int and a char follow. */
static int after_char(unsigned char n, ...)
{
    va_list ap;
    int i;
    char c;
    va_start(ap, n);
    i = va_arg(ap, int);
    c = va_arg(ap, char);
    va_end(ap);
    return i + c + n;
}

/* An int fixed parameter (R6/R7): a long and an int follow. */
static long after_int(int k, ...)
{
    va_list ap;
    long l;
    int i;
    va_start(ap, k);
    l = va_arg(ap, long);
    i = va_arg(ap, int);
    va_end(ap);
    return l - i + k;
}

/* A generic pointer fixed parameter (R1..R3): a generic pointer and a char follow. */
static char after_pointer(const char *text, ...)
{
    va_list ap;
    const char *other;
    char c;
    va_start(ap, text);
    other = va_arg(ap, const char *);
    c = va_arg(ap, char);
    va_end(ap);
    return (char)(text[0] + other[1] + c);
}

/* Three fixed parameters: unsigned chars count the ints that follow. */
static unsigned int sum_ints(unsigned char a, unsigned char b, unsigned char count, ...)
{
    va_list ap;
    unsigned int total;
    total = (unsigned int)a * b;
    va_start(ap, count);
    while (count--) total += va_arg(ap, unsigned int);
    va_end(ap);
    return total;
}

/* The arguments up to the first 0. */
static unsigned char count_nonzero(unsigned char first, ...)
{
    va_list ap;
    unsigned char n = 0;
    unsigned char v = first;
    va_start(ap, first);
    while (v != 0) {
        ++n;
        v = va_arg(ap, unsigned char);
    }
    va_end(ap);
    return n;
}

static int reentrant_sum(unsigned char count, ...) reentrant
{
    va_list ap;
    int total = 0;
    va_start(ap, count);
    while (count--) total += va_arg(ap, int);
    va_end(ap);
    return total;
}

/* The bytes up to count as the digits of a binary number (count_nonzero above counts them where
 * the arguments are not reentrant): a bit among the variable arguments (a
 * bit variable, `!` of a relation) is the unsigned char 0 or 1 it holds, as a relation is. A bit
 * once went among the callee's bit parameters, which a variadic function without fixed bits
 * does not have: its store named a symbol that nothing defined. SDCC promotes them to int, as C
 * does: BIT_ARG passes it the char. */
#ifdef __SDCC
#define BIT_ARG(x) ((unsigned char)(x))
#else
#define BIT_ARG(x) (x)
#endif

static unsigned char reentrant_bits(unsigned char count, ...) reentrant
{
    va_list ap;
    unsigned char n = 0;
    va_start(ap, count);
    while (count--) n = (unsigned char)(n * 2 + va_arg(ap, unsigned char));
    va_end(ap);
    return n;
}

static bit flag;
static int xdata a = 3, b = 5;

void main(void)
{
    prog_begin("variadic: variable arguments behind fixed parameters");
    group_begin("variable arguments");
    CHECK(after_char(1, 0x1234, (char)'z'), 0x1234 + 'z' + 1);
    CHECK(after_char(200, -5, (char)-3), -5 - 3 + 200);
    CHECK(after_int(-2, 100000L, (int)7), 100000L - 7 - 2);
    CHECK(after_pointer("A", "xB", (char)2), (char)('A' + 'B' + 2));
    CHECK(sum_ints(3, 4, 3, (unsigned int)10, (unsigned int)20, 3000u), 3042);
    CHECK(sum_ints(2, 2, 0), 4);
    CHECK(count_nonzero(5, (unsigned char)6, (unsigned char)7, (unsigned char)0), 3);
    CHECK(count_nonzero(0), 0);
    CHECK(reentrant_sum(4, (int)1, -2, 300, 4000), 4299);
    group_end();
    group_begin("bits as variable arguments");
    flag = 1;
    CHECK(count_nonzero(1, BIT_ARG(flag), BIT_ARG(!(a == b)), BIT_ARG(!(a != b))), 3);
    CHECK(reentrant_bits(4, BIT_ARG(flag), BIT_ARG(!(a == b)), (unsigned char)0, BIT_ARG(!(a != b))), 12);
    flag = 0;
    CHECK(count_nonzero(1, BIT_ARG(!(a == b)), BIT_ARG(a < b), BIT_ARG(flag)), 3);
    CHECK(reentrant_bits(3, BIT_ARG(!(a == 3)), BIT_ARG(flag), BIT_ARG(!(b == 3))), 1);
    group_end();
    prog_end();
}

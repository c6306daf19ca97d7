/* Variable arguments behind a four-byte fixed parameter (a long, a float), whose va_start steps
 * the address of the parameter by four, and functions that return what va_arg reads without
 * va_end. va_arg steps its generic pointer and reads the value at index -1 of it; from OPTIMIZE(4)
 * that pointer lives in R1..R3 (a program of its own: SMALL's DATA below OPTIMIZE(2), without
 * overlaying, holds few variadic functions' parameter areas). */
#include "prog.h"
#include <stdarg.h>

#ifndef __SDCC
#pragma MAXARGS(6)
#endif

static long after_long(long n, ...)
{
    va_list ap;
    long r;
    va_start(ap, n);
    r = va_arg(ap, long);
    return r + n;
}

static int after_float(float x, ...)
{
    va_list ap;
    va_start(ap, x);
    return va_arg(ap, int) + (int)x;
}

static char first_char(char n, ...)
{
    va_list ap;
    va_start(ap, n);
    return va_arg(ap, char);
}

void main(void)
{
    prog_begin("variadic_wide: variable arguments behind four-byte parameters, without va_end");
    group_begin("behind a long or a float");
    CHECK(after_long(70000L, -100000L), -30000L);
    CHECK(after_long(-1L, 0x10000L), 0xFFFFL);
    CHECK(after_float(2.5f, (int)-300), -298);
    group_end();
    group_begin("va_arg returned");
    CHECK(first_char(1, (char)-7), -7);
    CHECK(first_char(-1, (char)'q'), 'q');
    group_end();
    prog_end();
}

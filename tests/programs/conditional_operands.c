/* The type of a conditional expression of two variables: they meet in the type of C's usual
 * arithmetic conversions (int 16 bits, long 32). Each function takes its operands as parameters,
 * so that the ?: is computed at run time; the results were worked out by hand from C's rules
 * (conditional_types.c: constant operands, conditional_pointers.c: pointers). */
#include "prog.h"

/* Two variables: char, int and long widths of either sign, and float. */
static long schar_uchar(char k, signed char c, unsigned char uc) { return k ? c : uc; }
static long int_uint(char k, int i, unsigned int u) { return k ? i : u; }
static unsigned int int_uint_half(char k, int i, unsigned int u) { return (k ? i : u) / 2; }
static long schar_int(char k, signed char c, int i) { return k ? c : i; }
static long uchar_int(char k, unsigned char uc, int i) { return k ? uc : i; }
static long int_long(char k, int i, long l) { return k ? i : l; }
static long uint_long(char k, unsigned int u, long l) { return k ? u : l; }
static unsigned long long_ulong_half(char k, long l, unsigned long ul) { return (k ? l : ul) / 2; }
static float schar_float(char k, signed char c, float f) { return k ? c : f; }
static float long_float(char k, long l, float f) { return k ? l : f; }
static unsigned int uchar_uchar(char k, unsigned char a, unsigned char b) { return k ? a : b; }
static int schar_schar(char k, signed char a, signed char b) { return k ? a : b; }

static void two_variables(void)
{
    group_begin("two variables");
    CHECK(schar_uchar(1, -1, 200), -1L);
    CHECK(schar_uchar(0, -1, 200), 200L);
    CHECK(int_uint(1, -1, 7), 0xFFFFL);
    CHECK(int_uint_half(1, -2, 7), 0x7FFFL);
    CHECK(schar_int(1, -5, 1000), -5L);
    CHECK(schar_int(0, -5, -1000), -1000L);
    CHECK(uchar_int(1, 200, -1), 200L);
    CHECK(uchar_int(0, 200, -1), -1L);
    CHECK(int_long(1, -1, 100000L), -1L);
    CHECK(int_long(0, -1, 100000L), 100000L);
    CHECK(uint_long(1, 65535U, -1L), 65535L);
    CHECK(long_ulong_half(1, -2L, 4UL), 0x7FFFFFFFL);
    CHECKF(schar_float(1, -7, 0.25f), -7.0f);
    CHECKF(schar_float(0, -7, 0.25f), 0.25f);
    CHECKF(long_float(1, 100000L, 0.25f), 100000.0f);
    CHECK(uchar_uchar(0, 1, 255), 255);
    CHECK(schar_schar(0, 1, -128), -128);
    group_end();
}

void main(void)
{
    prog_begin("conditional_operands: the type of a conditional of two variables");
    two_variables();
    prog_end();
}

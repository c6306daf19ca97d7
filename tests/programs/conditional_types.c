/* The type of a conditional expression: its second and third operands meet in the type of C's
 * usual arithmetic conversions (int 16 bits, long 32); a constant operand counts with its own
 * type. Each function takes its operands as parameters, so that the ?: is computed at run time;
 * the results were worked out by hand from C's rules (conditional_operands.c: two variables,
 * conditional_pointers.c: pointers). */
#include "prog.h"

/* A constant with a variable: the constant's own type counts, not the smallest type that holds
 * its value. */
static long long_const_uint(unsigned int u) { long s = u ? -8L : u; return s; }
static long long_const_uchar(unsigned char u) { long s = u ? -8L : u; return s; }
static long long_const_uint_k(char k, unsigned int u) { return k ? -8L : u; }
static unsigned long int_uint_const(char k, int i) { return k ? i : 60U; }
static unsigned int int_uint_const_half(char k, int i) { return (k ? i : 60U) / 2; }
static long uchar_minus_one(char k, unsigned char uc) { return k ? uc : -1; }
static long schar_wide_const(char k, signed char c) { return k ? c : 200; }
static long schar_small_const(char k, signed char c) { return k ? c : 5; }
static long schar_uint_const(char k, signed char c) { return k ? c : 5U; }
static long uchar_small_const(char k, unsigned char uc) { return k ? uc : 200; }
static long int_long_const(char k, int i) { return k ? i : 60000; }
static unsigned long int_hex_const(char k, int i) { return k ? i : 0xFFFF; }
static long uint_long_const(char k, unsigned int u) { return k ? u : -1L; }
static unsigned long long_ulong_const_half(char k, long l) { return (k ? l : 1UL) / 2; }
static float int_float_const(char k, int i) { return k ? i : 0.5f; }
static float uchar_float_const(char k, unsigned char uc) { return k ? 1.5f : uc; }
static int uint_minus_one_negative(char k, unsigned int u) { return (k ? u : -1) < 0; }
static unsigned long const_first_fold(int i) { return 1 ? i : 60U; }
static long const_first_fold_long(unsigned int u) { return 1 ? -8L : u; }

static void constant_and_variable(void)
{
    group_begin("constant and variable");
    CHECK(long_const_uint(5), -8L);
    CHECK(long_const_uint(0), 0L);
    CHECK(long_const_uchar(5), -8L);
    CHECK(long_const_uint_k(1, 5), -8L);
    CHECK(long_const_uint_k(0, 40000U), 40000L);
    CHECK(int_uint_const(1, -1), 0xFFFFL);
    CHECK(int_uint_const(0, -1), 60L);
    CHECK(int_uint_const_half(1, -2), 0x7FFFL);
    CHECK(uchar_minus_one(0, 7), -1L);
    CHECK(uchar_minus_one(1, 250), 250L);
    CHECK(schar_wide_const(1, -1), -1L);
    CHECK(schar_wide_const(0, -1), 200L);
    CHECK(schar_small_const(1, -3), -3L);
    CHECK(schar_small_const(0, -3), 5L);
    CHECK(schar_uint_const(1, -1), 0xFFFFL);
    CHECK(uchar_small_const(1, 250), 250L);
    CHECK(uchar_small_const(0, 250), 200L);
    CHECK(int_long_const(1, -1), -1L);
    CHECK(int_long_const(0, -1), 60000L);
    CHECK(int_hex_const(1, -1), 0xFFFFL);
    CHECK(uint_long_const(1, 40000U), 40000L);
    CHECK(uint_long_const(0, 40000U), -1L);
    CHECK(long_ulong_const_half(1, -2L), 0x7FFFFFFFL);
    CHECKF(int_float_const(0, 3), 0.5f);
    CHECKF(int_float_const(1, -3), -3.0f);
    CHECKF(uchar_float_const(0, 200), 200.0f);
    CHECKF(uchar_float_const(1, 200), 1.5f);
    CHECK(uint_minus_one_negative(0, 1), 0);
    CHECK(const_first_fold(-1), 0xFFFFL);
    CHECK(const_first_fold_long(3), -8L);
    group_end();
}

/* Two constants meet in C's type too; a constant condition picks its operand in that type. */
static long const_pair_int(char k) { return k ? 200 : -1; }
static long const_pair_uint(char k) { return k ? -1 : 1U; }
static long const_pair_char(char k) { return k ? 'a' : -1; }
static float const_pair_float(char k) { return k ? 2 : 0.5f; }
static long const_pair_long(char k) { return k ? 1 : -70000L; }

static void two_constants(void)
{
    group_begin("two constants");
    CHECK(const_pair_int(0), -1L);
    CHECK(const_pair_int(1), 200L);
    CHECK(const_pair_uint(1), 65535L);
    CHECK(const_pair_char(0), -1L);
    CHECK(const_pair_char(1), 97L);
    CHECKF(const_pair_float(1), 2.0f);
    CHECK(const_pair_long(0), -70000L);
    CHECK(const_pair_long(1), 1L);
    group_end();
}

void main(void)
{
    prog_begin("conditional_types: the type of a conditional with a constant operand");
    constant_and_variable();
    two_constants();
    prog_end();
}

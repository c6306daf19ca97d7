/* A char beside an int constant that no byte holds: C promotes the char to int, and the constant
 * is an int, so the operation is C's int (u - 300 is negative), widened to long, compared,
 * divided, shifted and converted to float with its sign; beside an unsigned int constant it is
 * unsigned int. A char constant (a cast) beside a wider operand is an int operand as well. Each
 * function takes its operand as a parameter or reads it from memory, so that the operation is
 * computed at run time; the results were worked out by hand from C's rules (int 16 bits, long 32;
 * no check overflows an int). */
#include "prog.h"

unsigned char xdata x_five = 5;
signed char data d_minus_three = -3;

static long u_minus_300(unsigned char u) { return u - 300; }
static long u_times_300(unsigned char u) { return u * 300; }
static long u_plus_minus_300(unsigned char u) { return u + -300; }
static long u_minus_7fff(unsigned char u) { return u - 0x7FFF; }
static long u_minus_300u(unsigned char u) { return u - 300U; }
static long u_minus_300_assigned(unsigned char u) { long r; r = u - 300; return r; }
static int u_minus_300_div(unsigned char u) { return (u - 300) / 7; }
static int u_minus_300_mod(unsigned char u) { return (u - 300) % 7; }
static int u_minus_300_shr(unsigned char u) { return (u - 300) >> 2; }
static char u_minus_300_negative(unsigned char u) { return u - 300 < 0; }
static char u_minus_300_positive(unsigned char u) { return u - 300 > 0; }
static long u_times_300_div(unsigned char u) { return u * 300 / 7; }
static char u_times_300_over(unsigned char u) { return u * 300 > 1000; }
static float u_minus_300_float(unsigned char u) { return u - 300; }
static long x_minus_300(void) { return x_five - 300; }
static long x_minus_300_cast(void) { return (long)(x_five - 300); }

static void unsigned_char_and_int_constant(void)
{
    group_begin("unsigned char and int constant");
    CHECK(u_minus_300(5), -295L);
    CHECK(u_minus_300(255), -45L);
    CHECK(u_minus_300(0), -300L);
    CHECK(u_times_300(5), 1500L);
    CHECK(u_times_300(100), 30000L);
    CHECK(u_plus_minus_300(5), -295L);
    CHECK(u_minus_7fff(5), -32762L);
    CHECK(u_minus_300u(5), 65241L);
    CHECK(u_minus_300_assigned(5), -295L);
    CHECK(u_minus_300_div(5), -42);
    CHECK(u_minus_300_mod(5), -1);
    CHECK(u_minus_300_shr(5), -74);
    CHECK(u_minus_300_negative(255), 1);
    CHECK(u_minus_300_positive(255), 0);
    CHECK(u_times_300_div(5), 214L);
    CHECK(u_times_300_over(5), 1);
    CHECK(u_times_300_over(3), 0);
    CHECKF(u_minus_300_float(5), -295.0f);
    CHECK(x_minus_300(), -295L);
    CHECK(x_minus_300_cast(), -295L);
    group_end();
}

static long s_minus_300(signed char s) { return s - 300; }
static long s_times_300(signed char s) { return s * 300; }
static int s_plus_300_div(signed char s) { return (s + 300) / 7; }
static long s_minus_300u(signed char s) { return s - 300U; }
static long d_times_300(void) { return d_minus_three * 300; }

static void signed_char_and_int_constant(void)
{
    group_begin("signed char and int constant");
    CHECK(s_minus_300(-3), -303L);
    CHECK(s_minus_300(127), -173L);
    CHECK(s_times_300(-3), -900L);
    CHECK(s_times_300(-100), -30000L);
    CHECK(s_plus_300_div(-128), 24);
    CHECK(s_minus_300u(-3), 65233L);
    CHECK(d_times_300(), -900L);
    group_end();
}

static long s_plus_5u(signed char s) { return s + 5U; }
static long s_times_2u(signed char s) { return s * 2U; }
static char s_below_5u(signed char s) { return s < 5U; }
static long u_minus_5u(unsigned char u) { return u - 5U; }
static unsigned int u_minus_5u_half(unsigned char u) { return (u - 5U) / 2; }
static char u_minus_5u_positive(unsigned char u) { return u - 5U > 0; }

static void char_and_unsigned_int_constant(void)
{
    group_begin("char and unsigned int constant");
    CHECK(s_plus_5u(-10), 65531L);
    CHECK(s_plus_5u(-3), 2L);
    CHECK(s_times_2u(-1), 65534L);
    CHECK(s_below_5u(-3), 0);
    CHECK(s_below_5u(3), 1);
    CHECK(u_minus_5u(0), 65531L);
    CHECK(u_minus_5u_half(0), 32765L);
    CHECK(u_minus_5u_positive(0), 1);
    CHECK(u_minus_5u_positive(5), 0);
    group_end();
}

static long cu_minus_int(int i) { return (unsigned char)5 - i; }
static long cu_plus_int(int i) { return (unsigned char)200 + i; }
static int cu_minus_int_div(int i) { return ((unsigned char)5 - i) / 5; }
static long cs_times_int(int i) { return (signed char)-3 * i; }
static long cu_minus_uint(unsigned int w) { return (unsigned char)5 - w; }
static long cu_minus_300(void) { return (unsigned char)5 - 300; }
static int cu_minus_300_div(void) { return ((unsigned char)5 - 300) / 5; }
static long cs_times_300(void) { return (signed char)-3 * 300; }
static long cu_times_300u(void) { return (unsigned char)200 * 300U; }

static void char_constant_and_wider_operand(void)
{
    group_begin("char constant and wider operand");
    CHECK(cu_minus_int(300), -295L);
    CHECK(cu_plus_int(300), 500L);
    CHECK(cu_minus_int_div(300), -59);
    CHECK(cs_times_int(300), -900L);
    CHECK(cu_minus_uint(300), 65241L);
    CHECK(cu_minus_300(), -295L);
    CHECK(cu_minus_300_div(), -59);
    CHECK(cs_times_300(), -900L);
    CHECK(cu_times_300u(), 60000L);
    group_end();
}

void main(void)
{
    prog_begin("byte_int_constants: a char beside an int constant that no byte holds");
    unsigned_char_and_int_constant();
    signed_char_and_int_constant();
    char_and_unsigned_int_constant();
    char_constant_and_wider_operand();
    prog_end();
}

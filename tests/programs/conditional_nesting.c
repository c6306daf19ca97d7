/* Conditionals nested two and three deep whose operands have different types: each ?: takes the
 * type of C's usual arithmetic conversions of its second and third operands, an inner ?: with its
 * own such type, and every operand is converted to it before the branches join. In
 * `c ? u : (!u ? (k ? 1UL : 145UL) : -66)` with an unsigned int u the inner ?: is an unsigned
 * long, so -66 becomes FFFFFFBE; tamsk once typed the inner ?: by its values (a byte), computed the
 * whole in 16 bits and zero-extended 0000FFBE. The results were worked out by hand from C's rules;
 * each ?: is taken as a returned value, an argument, an assigned value and an operand. The
 * operands are globals, so that the ?: is computed at run time. */
#include "prog.h"

static unsigned long take_ulong(unsigned long v) { return v; }
static long take_long(long v) { return v; }
static float take_float(float v) { return v; }

/* The selectors and operands: globals, so that a SMALL program below OPTIMIZE(2), which overlays
 * no function's data, keeps its DATA. */
unsigned char a, b, c, k, uc;
signed char s;
unsigned int u;
int i;
unsigned long ul;

static void select(unsigned char sa, unsigned char sb, unsigned char sc)
{
    a = sa;
    b = sb;
    c = sc;
}

/* Returned: the function's type converts C's value of the ?:. */
static unsigned long uint_or_ulong_pair(void) { return c ? u : (!u ? (k ? 1UL : 145UL) : -66); }
static unsigned long uint_const_or_ulong_pair(void) { return c ? 5U : (k ? (k ? 1UL : 145UL) : -66); }
static unsigned long uint_or_cast(void) { return c ? u : (!u ? (unsigned long)k : -66); }
static long int_or_uint_pair(void) { return a ? i : (b ? 1U : -1); }
static long long_or_uint_pair(void) { return a ? -1L : (b ? uc : 5U); }
static unsigned long schar_or_ulong_pair(void) { return a ? s : (b ? 2UL : 3); }
static unsigned long ulong_or_int_pair(void) { return a ? ul : (b ? 1 : -1); }
static long uint_or_int_pair(void) { return a ? u : (b ? -1 : 1); }

/* Three deep. */
static long uint_pair_or_long_pair(void) { return a ? (b ? u : 1) : (c ? -2L : 3); }
static unsigned long ulong_in_three(void) { return a ? (b ? (c ? 1UL : 2) : -3) : 4; }
static float float_in_three(void) { return a ? (b ? i : 0.5f) : -1; }
static long uint_in_three(void) { return a ? (b ? (c ? 7U : i) : -2) : 3; }

static void returned(void)
{
    group_begin("nested conditionals returned");
    u = 57512U;
    k = 254;
    select(0, 0, 0);
    CHECK(uint_or_ulong_pair(), 0xFFFFFFBEUL);
    CHECK(uint_const_or_ulong_pair(), 1L);
    CHECK(uint_or_cast(), 0xFFFFFFBEUL);
    select(0, 0, 1);
    CHECK(uint_or_ulong_pair(), 57512L);
    CHECK(uint_const_or_ulong_pair(), 5L);
    u = 0;
    k = 0;
    select(0, 0, 0);
    CHECK(uint_or_ulong_pair(), 145L);
    CHECK(uint_const_or_ulong_pair(), 0xFFFFFFBEUL);
    CHECK(uint_or_cast(), 0L);
    k = 1;
    CHECK(uint_or_ulong_pair(), 1L);

    i = -5;
    uc = 250;
    s = -1;
    ul = 0x80000000UL;
    select(0, 0, 0);
    CHECK(int_or_uint_pair(), 65535L);
    CHECK(long_or_uint_pair(), 5L);
    CHECK(schar_or_ulong_pair(), 3L);
    CHECK(ulong_or_int_pair(), 0xFFFFFFFFUL);
    CHECK(uint_or_int_pair(), 1L);
    select(0, 1, 0);
    CHECK(int_or_uint_pair(), 1L);
    CHECK(long_or_uint_pair(), 250L);
    CHECK(schar_or_ulong_pair(), 2L);
    CHECK(ulong_or_int_pair(), 1L);
    CHECK(uint_or_int_pair(), 65535L);
    select(1, 0, 0);
    CHECK(int_or_uint_pair(), 65531L);
    CHECK(long_or_uint_pair(), -1L);
    CHECK(schar_or_ulong_pair(), 0xFFFFFFFFUL);
    CHECK(ulong_or_int_pair(), 0x80000000UL);
    u = 40000U;
    CHECK(uint_or_int_pair(), 40000L);

    select(1, 1, 0);
    CHECK(uint_pair_or_long_pair(), 40000L);
    select(1, 0, 0);
    CHECK(uint_pair_or_long_pair(), 1L);
    select(0, 0, 1);
    CHECK(uint_pair_or_long_pair(), -2L);
    select(0, 0, 0);
    CHECK(uint_pair_or_long_pair(), 3L);

    select(1, 0, 0);
    CHECK(ulong_in_three(), 0xFFFFFFFDUL);
    select(1, 1, 0);
    CHECK(ulong_in_three(), 2L);
    select(1, 1, 1);
    CHECK(ulong_in_three(), 1L);
    select(0, 1, 1);
    CHECK(ulong_in_three(), 4L);

    i = -3;
    select(0, 1, 0);
    CHECKF(float_in_three(), -1.0f);
    select(1, 1, 0);
    CHECKF(float_in_three(), -3.0f);
    select(1, 0, 0);
    CHECKF(float_in_three(), 0.5f);

    i = -1;
    select(1, 0, 0);
    CHECK(uint_in_three(), 65534L);
    select(1, 1, 0);
    CHECK(uint_in_three(), 65535L);
    select(1, 1, 1);
    CHECK(uint_in_three(), 7L);
    select(0, 1, 1);
    CHECK(uint_in_three(), 3L);
    group_end();
}

/* The operands and selectors of the checks below. */
unsigned char a0 = 0, a1 = 1, b0 = 0, b1 = 1;
signed char s_1 = -1;
unsigned char uc250 = 250;
unsigned int u0 = 0, u57512 = 57512U, u40000 = 40000U;
int i_3 = -3;
unsigned long ul7 = 7;
unsigned long ul_var;
long l_var;
float f_var;
unsigned int u_var;

static void arguments(void)
{
    group_begin("nested conditionals as arguments");
    CHECK(take_ulong(a0 ? u57512 : (!u57512 ? (b1 ? 1UL : 145UL) : -66)), 0xFFFFFFBEUL);
    CHECK(take_ulong(a0 ? u0 : (!u0 ? (b0 ? 1UL : 145UL) : -66)), 145L);
    CHECK(take_long(a0 ? i_3 : (b0 ? 1U : -1)), 65535L);
    CHECK(take_long(a1 ? i_3 : (b0 ? 1U : -1)), 65533L);
    CHECK(take_ulong(a1 ? s_1 : (b1 ? 2UL : 3)), 0xFFFFFFFFUL);
    CHECK(take_ulong(a0 ? ul7 : (b0 ? 1 : -1)), 0xFFFFFFFFUL);
    CHECK(take_long(a1 ? (b1 ? u40000 : 1) : (b0 ? -2L : 3)), 40000L);
    CHECK(take_long(a0 ? (b1 ? u40000 : 1) : (b1 ? -2L : 3)), -2L);
    CHECK(take_ulong(a1 ? (b0 ? (a1 ? 1UL : 2) : -3) : 4), 0xFFFFFFFDUL);
    CHECKF(take_float(a1 ? (b1 ? i_3 : 0.5f) : -1), -3.0f);
    CHECKF(take_float(a1 ? (b0 ? i_3 : 0.5f) : -1), 0.5f);
    group_end();
}

static void assigned(void)
{
    group_begin("nested conditionals assigned");
    ul_var = a0 ? u57512 : (!u57512 ? (b1 ? 1UL : 145UL) : -66);
    CHECK(ul_var, 0xFFFFFFBEUL);
    l_var = a0 ? i_3 : (b0 ? 1U : -1);
    CHECK(l_var, 65535L);
    l_var = a0 ? -1L : (b1 ? uc250 : 5U);
    CHECK(l_var, 250L);
    ul_var = a1 ? s_1 : (b1 ? 2UL : 3);
    CHECK(ul_var, 0xFFFFFFFFUL);
    l_var = a0 ? (b1 ? u40000 : 1) : (b0 ? -2L : 3);
    CHECK(l_var, 3L);
    l_var = a1 ? (b1 ? u40000 : 1) : (b0 ? -2L : 3);
    CHECK(l_var, 40000L);
    ul_var = a1 ? (b0 ? (a1 ? 1UL : 2) : -3) : 4;
    CHECK(ul_var, 0xFFFFFFFDUL);
    f_var = a1 ? (b1 ? i_3 : 0.5f) : -1;
    CHECKF(f_var, -3.0f);
    u_var = a0 ? u40000 : (b1 ? -1 : 1);
    CHECK(u_var, 65535L);
    group_end();
}

/* The type of a ?: is the type its operator computes in: (k ? 1U : 2U) - 3 wraps in unsigned
 * int, (k ? 1UL : 2UL) - 3 in unsigned long, and a long ?: shifts and multiplies in 32 bits. */
static void operands(void)
{
    group_begin("nested conditionals as operands");
    CHECK((a1 ? 1U : 2U) - 3 > 0, 1);
    CHECK((a1 ? 1UL : 2UL) - 3 > 0, 1);
    CHECK((long)((a1 ? 1U : 2U) - 3), 65534L);
    CHECK((a0 ? 1L : 2L) << 20, 0x200000L);
    CHECK((a1 ? 200L : 100L) * 400, 80000L);
    CHECK((a1 ? (b1 ? 1U : 2U) : 3) - 4 > 0, 1);
    CHECK((a1 ? (b1 ? 1 : 2) : 3U) - 4 < 0, 0);
    CHECK((a1 ? s_1 : (b1 ? 1UL : 2)) >> 28, 15L);
    CHECK((a0 ? u0 : (!u0 ? (b1 ? 1UL : 145UL) : -66)) / 2, 0L);
    CHECK((a0 ? u57512 : (!u57512 ? (b1 ? 1UL : 145UL) : -66)) / 2, 0x7FFFFFDFL);
    CHECK((a0 ? u57512 : (!u57512 ? (b1 ? 1UL : 145UL) : -66)) > 0xFFFFUL, 1);
    group_end();
}

void main(void)
{
    prog_begin("conditional_nesting: nested conditionals of mixed types");
    returned();
    arguments();
    assigned();
    operands();
    prog_end();
}

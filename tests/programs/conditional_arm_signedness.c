/* A conditional whose two operands have one width and different signedness (a long and an unsigned
 * long, an int and an unsigned int) as the operand of another operation: the arm that jumps past
 * the other leaves its value where the join takes it, also where register assignment gave the
 * two arms different registers (in SMALL the then arm's value stayed in R4..R7 while the join read
 * R0..R3). The results were worked out by hand from C's rules (int 16 bits, long 32). */
#include "prog.h"

/* (long)p0 - (p2 ? p1 : v0) is an unsigned long: 135 - 125 = 10, or 135 - 3082767113 =
 * 1212200318 (mod 2^32); v2 = 273613952 - 10 = 104F0476H, or 273613952 - 1212200318 =
 * -938586366 = C80E4F02H. */
static unsigned long long_minus_assign(unsigned char p0, unsigned char p1, unsigned char p2)
{
    unsigned long v0 = 3082767113UL;
    long v2 = 273613952L;
    return (unsigned long)(v2 -= (((long)p0) - (p2 ? p1 : v0)));
}

/* (int)p0 - (p2 ? p1 : u) is an unsigned int: 10, or 135 - 50000 = 15671 (mod 2^16); w = 1000 - 10
 * = 990, or 1000 - 15671 = -14671 = C6B1H. */
static int int_minus_assign(unsigned char p0, unsigned char p1, unsigned char p2)
{
    unsigned int u = 50000U;
    int w = 1000;
    return w -= (((int)p0) - (p2 ? p1 : u));
}

/* (long)p0 * (p2 ? p1 : v0): p1 = -2 made an unsigned long is FFFFFFFEH, times 3 is FFFFFFFAH, and
 * 5 + that is FFFFFFFFH (-1); or 3 * 70000 + 5 = 210005 = 33455H. */
static long long_product_add(unsigned char p0, signed char p1, unsigned char p2)
{
    unsigned long v0 = 70000UL;
    long v2 = 5L;
    return v2 += (((long)p0) * (p2 ? p1 : v0));
}

/* 3 ^ FFFFFFFEH = FFFFFFFDH, 5 - that = 8; or 3 ^ 70000 (11170H) = 11173H, 5 - 11173H = FFFEEE92H. */
static long long_xor(unsigned char p0, int p1, unsigned char p2)
{
    unsigned long v0 = 70000UL;
    long v2 = 5L;
    return v2 - ((long)p0 ^ (p2 ? p1 : v0));
}

/* 3 + (unsigned int)-2 = 1, 5 - 1 = 4; or 3 + 40000 = 40003, 5 - 40003 = 25538 = 63C2H. */
static unsigned int uint_sum(unsigned char p0, int p1, unsigned char p2)
{
    unsigned int v0 = 40000U;
    unsigned int v2 = 5U;
    return v2 - (p0 + (p2 ? p1 : v0));
}

void main(void)
{
    prog_begin("conditional_arm_signedness: arms of one width and either signedness");
    group_begin("arm joined in its registers");
    CHECK(long_minus_assign(135, 125, 254), 0x104F0476L);
    CHECK(long_minus_assign(135, 125, 0), 0xC80E4F02UL);
    CHECK(int_minus_assign(135, 125, 254), 990);
    CHECK(int_minus_assign(135, 125, 0), (int)0xC6B1);
    CHECK(long_product_add(3, -2, 1), -1L);
    CHECK(long_product_add(3, -2, 0), 0x33455L);
    CHECK(long_xor(3, -2, 1), 8L);
    CHECK(long_xor(3, -2, 0), (long)0xFFFEEE92UL);
    CHECK(uint_sum(3, -2, 1), 4U);
    CHECK(uint_sum(3, -2, 0), 0x63C2U);
    group_end();
    prog_end();
}

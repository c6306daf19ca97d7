/* Constants regrouped only where C's value stays: in the expression's own type, never across a
 * conversion to a wider one. A long constant beside a char or int makes the sum long, and
 * everything built on it is computed in 32 bits; an operation of a narrower type wraps before a
 * wider one takes its value, so its constants stay with it; a constant subtracted in a long or
 * float difference is negated in that type. Each form is computed from variables (the globals
 * below), the results worked out by hand from C's rules (int 16 bits, long 32). */
#include "prog.h"

unsigned char k = 1, p = 0, u1 = 1;
signed char sk = 1;
int ik = 1, i0 = 1, i4000 = 4000, g = 1, g1000 = 1000, im1 = -1;
unsigned int uk = 1, u7 = 7, u100 = 100;
long l0 = 0, lm5 = -5, l100 = 100, l40000 = 40000L;
unsigned long ul0 = 0;
float f05 = 0.5f;
int xdata gx = 1;
signed char v2s = 5;

/* (10L + x) * 10000 + 13 is 110013 (1ADBDH) for x = 1 of every char and int type. */
static void long_constant_beside_a_char(void)
{
    group_begin("a long constant beside a char or int");
    CHECK((10L + k) * 10000 + 13, 110013L);
    CHECK((10L + sk) * 10000 + 13, 110013L);
    CHECK((10L + ik) * 10000 + 13, 110013L);
    CHECK((10L + uk) * 10000 + 13, 110013L);
    CHECK(13 + 10000 * (10L + k), 110013L);
    CHECK((k + 10L) * 10000L, 110000L);
    CHECK((10L - k) * 10000 - 13, 89987L);          /* 9 * 10000 - 13 */
    CHECK((100UL + k) * 1000u, 101000UL);           /* 101 * 1000 */
    CHECK((sk + 10L) * 5000, 55000L);               /* 11 * 5000 */
    CHECK((u7 + 70000L) - 3, 70004L);               /* 70007 - 3 */
    CHECK(((p + 187UL) * (-275)) - 50, 0xFFFF36EDUL); /* 187 * (2^32 - 275) - 50 = -51475 mod 2^32 */
    CHECK((k + 100000L) * 3 - 7, 299996L);          /* 100001 * 3 - 7 */
    group_end();
}

/* An unsigned int difference wraps before the long takes it: 52781 - 1 - 49571 (C1A3H) is 3209,
 * less 116 is 3093 (0C15H); with 4000, 52781 - 4000 - 49571 is -790, which wraps to 64746, less
 * 116 is 64630 (0FC76H). */
static void narrower_operation_wraps_first(void)
{
    group_begin("a narrower operation wraps first");
    CHECK(((52781U - i0) - 0xC1A3) - 116L, 0x0C15L);
    CHECK(((52781U - i4000) - 0xC1A3) - 116L, 0xFC76L);
    /* An unsigned int product of 100 * 1000 wraps to 34464 before the long: times 3 is 103392. */
    CHECK((u100 * 1000U) * 3L, 103392L);
    /* (signed char)250 is -6: -6 * g is an int, times 272249311 as an unsigned long is
     * -1633495866 mod 2^32 = 9EA2D4C6H; with g = 1000, -6000 * 272249311 mod 2^32 = AC0F2570H. */
    CHECK(((signed char)250 * g) * 272249311UL, 0x9EA2D4C6UL);
    CHECK(((signed char)250 * gx) * 272249311UL, 0x9EA2D4C6UL);
    CHECK(((signed char)250 * g1000) * 272249311UL, 0xAC0F2570UL);
    /* -1U is the unsigned int 65535 before the long adds 100000: 165535. */
    CHECK((-uk) + 100000L, 165535L);
    /* uk | 8000H is the unsigned int 8001H, widened without its sign: | 10000H is 18001H. */
    CHECK((uk | 0x8000U) | 0x10000L, 0x18001L);
    /* im1 & -2 is the int -2, widened with its sign: & 1FFFFH is 1FFFEH. */
    CHECK((im1 & -2) & 0x1FFFFL, 0x1FFFEL);
    /* (-1U) ^ k is FFFEH, an unsigned int: ^ 10000H is 1FFFEH. */
    CHECK(((unsigned int)-1 ^ k) ^ 0x10000L, 0x1FFFEL);
    group_end();
}

/* A constant subtracted in a long or float difference is negated there: l - 30U is l - 30, not
 * l + 65506; l - (-32767U) is l - 32769. */
static void constant_negated_in_its_type(void)
{
    group_begin("a constant negated in its type");
    CHECK(l100 - 30U, 70L);
    CHECK(lm5 - 30U, -35L);
    CHECK(l0 - (-32767U), (long)0xFFFF7FFFUL);
    CHECK(l0 + (-5U), 0x0000FFFBL);
    CHECK(ul0 - 30U, 0xFFFFFFE2UL);
    CHECKF(f05 - 40000U, -39999.5f);
    /* (100 - 30) / (2 * 100) is 0: 5 less 0 stays 5. */
    v2s -= ((l100 - 30U) / (2 * l100));
    CHECK(v2s, 5);
    /* (40000 - 30) / (1 * 40000) is 0 too. */
    v2s -= ((l40000 - 30U) / (1 * l40000));
    CHECK(v2s, 5);
    group_end();
}

void main(void)
{
    prog_begin("constant_regrouping: constants regrouped in the expression's own type");
    long_constant_beside_a_char();
    narrower_operation_wraps_first();
    constant_negated_in_its_type();
    prog_end();
}

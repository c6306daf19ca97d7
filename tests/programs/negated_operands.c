/* The complement or negation of an unsigned char is a negative int in C, and 0U - x an unsigned
 * int, whatever the consumer's width: a product of ~u keeps the high bits of ~u (7 * ~u is -1638
 * for u = 0E9H, ~u being -234, not 7 * 16H), and 0U - s compared with or added to an unsigned
 * long is the unsigned int 65535 for s = 1, not -1 widened. Each form from variables and from
 * constants; the results worked out by hand from C's rules (int 16 bits, long 32). */
#include "prog.h"

volatile unsigned char ue9 = 0xE9, u3 = 3;
volatile signed char s1 = 1, sm17 = -17;
volatile int i1 = 1, i7 = 7;
volatile unsigned long big = 0xFFFF8004UL, ul0 = 0;

static void complemented_products(void)
{
    group_begin("a product of a complement or negation");
    CHECK(7 * ~ue9, -1638L);                          /* 7 * -234 */
    CHECK(7 * -ue9, -1631L);                          /* 7 * -233 */
    CHECK(~ue9 * 2, -468L);
    CHECK(u3 * ~ue9, -702L);                          /* 3 * -234 */
    CHECK(sm17 * ~ue9, 3978L);                        /* -17 * -234 */
    CHECK(i7 * ~ue9, -1638L);
    CHECK((unsigned int)(7 * ~ue9), 0xF99AU);         /* -1638 mod 2^16 */
    CHECK(7 * ~(unsigned char)0xE9, -1638L);
    CHECK((unsigned char)3 * ~(unsigned char)0xE9, -702L);
    CHECK((i7 * ~(unsigned char)0xE9) <= (signed char)-128, 1);
    CHECK((7 * ~(unsigned char)0xE9) <= (signed char)1, 1);
    group_end();
}

static void unsigned_differences_from_zero(void)
{
    group_begin("an unsigned int difference from zero");
    CHECK(big > (0U - s1), 1);                        /* FFFF8004H > 0FFFFH */
    CHECK(big > (0U - i1), 1);
    CHECK(big > ((5U >> 15) - s1), 1);
    CHECK(ul0 + (0U - s1), 0xFFFFUL);
    CHECK(ul0 + (0U - (unsigned char)s1), 0xFFFFUL);
    CHECK(((big >> 1) - 32767) > ((5U >> 15) - s1), 1); /* 7FFFC002H - 7FFFH > 0FFFFH */
    group_end();
}

void main(void)
{
    prog_begin("negated_operands: a complement, a negation and 0U - x keep C's types");
    complemented_products();
    unsigned_differences_from_zero();
    prog_end();
}

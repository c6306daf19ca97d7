/* Constants that locals hold, which the optimiser puts in their place, keep the types of the
 * operations they meet, as the locals themselves would: a long beside an unsigned int sum that
 * wraps, a quotient of longs assigned to a signed char, a conditional of signed chars under | and
 * ^ with an unsigned int. The results worked out by hand from C's rules (int 16 bits, long 32). */
#include "prog.h"

/* (7 - 30U) / (4660 * 7) is the long -23 / 32620 = 0, and (-70000 - 30U) / (1 * -70000)
 * is 70030 / 70000 = 1; 65535U + (signed char)25 wraps to the unsigned int 24 before the long
 * 128 is subtracted (-104); a signed char -16 chosen by the conditional is the int -16 (FFF0H),
 * | (int)-16 stays FFF0H, and ^ the unsigned int 0FFH + 1 = 100H gives the unsigned int FEF0H. */
static signed char quotient_of_locals(unsigned int a)
{
    long v1 = 7L;
    signed char v2 = 3;
    return v2 -= ((v1 - 30U) / (a * v1));
}

static signed char quotient_of_negative_locals(signed char a)
{
    long v1 = -70000L;
    signed char v2 = 3;
    return v2 -= ((v1 - 30U) / (a * v1));
}

static long wrapped_sum_less_a_long(unsigned int a)
{
    long v0 = 128L;
    return (a + (signed char)25) - v0--;
}

static long char_sum_less_a_long(unsigned char a)
{
    long v0 = 128L;
    return (a + (signed char)25) - v0--;
}

static long conditional_or_then_xor(signed char p0, signed char p1)
{
    signed char v2 = 5;
    unsigned int v0 = 0xFFU;
    return ((p0 ? p1 : v2) | (int)p1) ^ ++v0;
}

static void constants_in_locals(void)
{
    group_begin("constants held in locals");
    CHECK(quotient_of_locals(4660U), 3);
    CHECK(quotient_of_negative_locals(1), 2);
    CHECK(wrapped_sum_less_a_long(65535U), -104L);
    CHECK(char_sum_less_a_long(250), 147L);          /* 275 - 128 */
    CHECK(conditional_or_then_xor(1, -16), 0xFEF0L);
    CHECK(conditional_or_then_xor(0, 2), 0x107L);     /* (5 | 2) ^ 100H */
    group_end();
}

void main(void)
{
    prog_begin("constants_in_locals: constants held in locals keep their operations' types");
    constants_in_locals();
    prog_end();
}

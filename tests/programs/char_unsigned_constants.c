/* A char beside a constant of the other signedness that a byte holds, its value widened: C converts
 * a signed char beside an unsigned int constant to unsigned int, so s ^ 7U is FF9EH for s = -103
 * and p * 100U is E9BCH for p = -57, and a long, an unsigned long or a float takes that unsigned
 * value (0000FF9EH, not the char's sign spread over 32 bits); beside an unsigned long constant the
 * char is an unsigned long, beside a signed constant an int. An unsigned char beside a negative int
 * constant is C's int where it is converted (u | -7 is -7). The operands are globals or parameters,
 * so that the operations are computed at run time; the values were worked out by hand from C's
 * rules (int 16 bits, long 32, a float rounded to 24 bits). RULE(tamsk, c): README's char rule where
 * it keeps another value (the SDCC road checks C's). */
#include "prog.h"

#ifdef __SDCC
#define RULE(tamsk, c) (c)
#else
#define RULE(tamsk, c) (tamsk)
#endif

signed char xdata s = -103; /* 99H: FF99H as an unsigned int */
signed char xdata p = -57;  /* C7H: FFC7H */
unsigned char xdata u0 = 0, ue9 = 0xE9, u255 = 255;
unsigned long xdata m1000 = 1000;
long xdata wl;
unsigned long xdata wu;

static unsigned long xor_returned(signed char c) { return c ^ 7U; }
static float or_as_float(signed char c) { return c | 7U; }

static void bitwise_with_unsigned_int_constant(void)
{
    group_begin("signed char ^ | & an unsigned int constant");
    CHECK((unsigned long)(s ^ 7U) == 0x0000FF9EUL, 1);
    CHECK((long)(s ^ 7U), 0xFF9EL);
    CHECK((long)(s | 1U), 0xFF99L);
    CHECK((long)(s ^ 100U), 0xFFFDL);
    CHECK((long)(s & 7U), 1L);
    CHECK((s ^ 7U) % m1000, 438L);
    CHECK((s ^ 7U) + 0UL == 0xFF9EUL, 1);
    CHECKF((float)(s ^ 7U), 65438.0);
    CHECK((s | 7U) > 60000UL, 1);
    CHECK((long)(s ^ 7U) < 0, 0);
    wl = s ^ 7U;
    CHECK(wl, 0xFF9EL);
    CHECK(xor_returned(-103) == 0xFF9EUL, 1);
    CHECKF(or_as_float(-103), 65439.0);
    group_end();
}

static unsigned long product_returned(signed char c) { return c * 100U; }

static void product_with_unsigned_int_constant(void)
{
    group_begin("signed char * an unsigned int constant");
    wu = p * 100U;
    CHECK(wu == 0xE9BCUL, 1);
    CHECK((unsigned long)(p * 3U) == 0xFF55UL, 1);
    CHECK((100U * p) / 7UL, 8548L);
    CHECK((100U * p) / 7L, 8548L);
    CHECK((long)(p * 100U) < 0, 0);
    CHECK((p * 100U) > 60000UL, 0);
    CHECKF((float)(p * 100U), 59836.0);
    CHECK(product_returned(-57) == 0xE9BCUL, 1);
    CHECK((long)(ue9 * 100U), 23300L);
    group_end();
}

static void with_unsigned_long_constant(void)
{
    group_begin("signed char and an unsigned long constant");
    CHECK((s ^ 7UL) == 0xFFFFFF9EUL, 1);
    CHECK((p * 7UL) == 0xFFFFFE71UL, 1);
    /* FFFFFF9EH and FFFFFE71H rounded to a float's 24 bits. */
    CHECKF((float)(s ^ 7UL), 4294967296.0);
    CHECKF((float)(p * 7UL), 4294966784.0);
    CHECK((s | 7UL) > 60000UL, 1);
    group_end();
}

static void with_signed_constant(void)
{
    group_begin("char and a signed constant");
    CHECK((long)(s ^ 7), -98L);
    CHECK((long)(p * 100), -5700L);
    CHECK((long)(s ^ 7L), -98L);
    CHECK((unsigned long)(s | 7) == 0xFFFFFF9FUL, 1);
    CHECKF((float)(u0 | -7), -7.0);
    CHECKF((float)(ue9 ^ -7), -240.0);
    CHECKF((float)(ue9 & -7), 233.0);
    CHECK((long)(ue9 | -7), -7L);
    /* README: a product of unsigned chars widened keeps its 16 bits unsigned; a constant that the
       unsigned char's range holds is such an operand. */
    CHECK((long)(u255 * 200), RULE(51000L, -14536L));
    group_end();
}

static void other_operators(void)
{
    group_begin("other operators with an unsigned int constant");
    CHECK((long)(s + 5U), 65438L);
    CHECK((long)(s - 1U), 65432L);
    CHECK((long)(s / 7U), 9347L);
    CHECK((long)(s % 7U), 4L);
    CHECK((long)(7U - s), 110L);
    CHECK((long)(s << 1U), -206L);
    CHECK((long)(s >> 1U), -52L);
    CHECK(s < 7U, 0);
    CHECK(s > 200U, 1);
    CHECK(s == 65433U, 1);
    group_end();
}

static void compound_assignments(void)
{
    signed char c;
    group_begin("compound assignments");
    c = -103;
    wl = (c ^= 7U);
    CHECK(wl, -98L);
    c = -57;
    c *= 100U;
    CHECK(c, -68);
    wl = 0x12345678L;
    wl ^= s ^ 7U;
    CHECK(wl, 0x1234A9E6L);
    wu = 1;
    wu += p * 100U;
    CHECK(wu == 59837UL, 1);
    wl = 0;
    wl -= s | 7U;
    CHECK(wl, -65439L);
    /* README: a compound assignment to a char converts the constant to the char first. */
    c = -103;
    c /= 7U;
    CHECK(c, RULE(-14, -125));
    group_end();
}

void main(void)
{
    prog_begin("char_unsigned_constants: a char beside a constant of the other signedness, widened");
    bitwise_with_unsigned_int_constant();
    product_with_unsigned_int_constant();
    with_unsigned_long_constant();
    with_signed_constant();
    other_operators();
    compound_assignments();
    prog_end();
}

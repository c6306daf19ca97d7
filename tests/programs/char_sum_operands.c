/* A char sum, difference or shift (or a &, |, ^ or ~ over one) used as an operand of *, /, %,
 * << or >>, converted to float, or as a switch's selector: C computes the operand as the int it
 * is (u + 1 is 256 for u = 255, u - v is -1 for u = 0, v = 1), so the product, quotient, shifted
 * or converted value is that of the int value, never of the operand's low byte, also where the
 * result is a byte again (an average (a + b) >> 1 returned as unsigned char). The values come
 * from volatile objects; each form is returned, assigned, passed as an argument and used in a
 * condition, and the last group writes the same forms with constants, which the compiler folds
 * to the same values. (An unsigned char difference divided is unsigned, a documented rule of the
 * dialect that dialect_rules.c checks; the quotients here are of signed chars.) */
#include "prog.h"

/* Volatile keeps the compiler from folding the forms below. They take no arguments, so main must
   set these operands before it calls them. */
volatile unsigned char u, v;
volatile signed char k, m;

/* The two parameter types test both conversions at a call: an int argument is passed as it is,
   while a long one must have its sign extended, as with (0 - 1) * 2, which arrives as -2. */
static long pass_int(int x) { return x; }
static long pass_long(long x) { return x; }

/* With u = 255 the operand is 256, whose low byte is 0, so a product made from that byte would be
   0 instead of 512. */
static int sum_times_two(void) { return (u + 1) * 2; }
static int two_times_sum(void) { return 2 * (u + 1); }
static long sum_times_two_long(void) { return (u + 1) * 2; }
static int diff_times_three(void) { return (u - v) * 3; }
/* For k = -128 the operand is -129, one below the signed char range; its low byte is 127 and would
   give 381 instead of -387. */
static int signed_diff_times_three(void) { return (k - 1) * 3; }
static int signed_sum_times(void) { return (k + m) * 5; }
/* Both factors can leave the byte range. For u = 1, v = 2 it is 3 * -1 = -3. The product must fit
   a 16-bit int, which 355 * 155 for u = 255, v = 100 does not. */
static int sum_times_diff(void) { return (u + v) * (u - v); }
static int sum_times_char(void) { return (u + 1) * v; }
/* u = 255 and k = -128 give 256 * -128 = -32768, exactly the lowest 16-bit int. */
static int sum_times_signed(void) { return (u + 1) * k; }
static int shift_times(void) { return (u << 1) * 2; }
static int product_times(void) { return (u * v) * 2; }
static int sum_times_hundred(void) { return (u + 1) * 100; }
static int sum_over_three(void) { return (u + v) / 3; }
/* The difference spans -255 to 255. For k = -128, m = 127 it is -255 and the quotient -85; the low
   byte of -255 is 1, which would give 0. */
static int diff_over_three(void) { return (k - m) / 3; }
static int sum_mod_seven(void) { return (u + v) % 7; }
static int sum_shifted(void) { return (u + 1) << 2; }
static long diff_shifted_long(void) { return (u - v) << 2; }
static long mixed_shifted_long(void) { return (k + u) << 2; }
/* Only the result is narrowed here: 512 becomes 0 for u = 255, and 42 stays 42 for u = 20. */
static unsigned char low_byte(void) { return (u + 1) * 2; }
static long assigned(void)
{
    int x = (u + 1) * 2;
    /* The product is computed as an int and then widened with its sign: k = -128 gives -129 * 4 =
       -516, so the function returns 512 - 516 = -4. */
    long y = (k - 1) * 4;
    return x + y;
}
/* The condition must look at both bytes of the product: 512 is 0200H, and its low byte alone would
   count as false. */
static bit nonzero(void) { return (u + 1) * 2 ? 1 : 0; }

/* Into a byte: returned, assigned, cast, passed. */
unsigned char byte_result;
signed char signed_result;
static unsigned char byte_of(unsigned char x) { return x; }
/* The ninth bit of the sum has to reach the shift: 200 + 100 = 300 gives 150, while the low byte
   44 would give 22. */
static unsigned char average(void) { return (u + v) >> 1; }
static unsigned char halved(void) { return (u + v) / 2; }
static unsigned char third(void) { return (u + v) / 3; }
static unsigned char mod_seven(void) { return (u + v) % 7; }
/* The shift has to bring in the sign of the int. For 100 + 30 the result is 65, though 130 as a
   signed char is -126; for -100 + -100 it is -200 >> 1 = -100. */
static signed char signed_average(void) { return (k + m) >> 1; }
static signed char signed_halved(void) { return (k + m) / 2; }
/* The remainder takes the sign of the int sum: -100 + -31 = -131 leaves -3, whereas its low byte
   125 would leave 5. */
static signed char signed_mod_eight(void) { return (k + m) % 8; }
static unsigned char high_byte(void) { return (u + v) >> 8; }
/* The whole 16-bit product is needed, as the result is its high byte: 200 * 100 = 20000 is 4E20H,
   giving 4EH = 78. */
static unsigned char product_high(void) { return (u * v) >> 8; }
static unsigned char stored_average(void)
{
    byte_result = (u + v) >> 1;
    return byte_result;
}
static unsigned char cast_average(void)
{
    byte_result = (unsigned char)((u + v) >> 1);
    return byte_result;
}
static unsigned char cast_halved(void) { return (unsigned char)((u + v) / 2); }
static signed char signed_cast_average(void)
{
    signed_result = (signed char)((k + m) >> 1);
    return signed_result;
}
/* The cast drops the high byte and the return widens with zeros, so 150 stays 150 and does not
   become -106. */
static int widened_cast(void) { return (unsigned char)((u + v) >> 1); }
static long long_cast(void) { return (long)(unsigned char)((u + v) >> 1); }
/* Here the widening must spread the sign: the byte 9CH comes back as -100, not 156. */
static int signed_widened_cast(void) { return (signed char)((k + m) >> 1); }
/* The cast must really cut the value, though an int is returned: 300 << 1 = 600 is 258H, which
   leaves 58H = 88. */
static int truncated_shift(void) { return (unsigned char)((u + v) << 1); }
/* The cast binds tighter than the shift, so this form does use the low byte: 300 becomes 44 and
   then 22, in contrast to the 150 of cast_average. */
static unsigned char byte_then_shift(void) { return (unsigned char)(u + v) >> 1; }
static unsigned char passed_average(void) { return byte_of((u + v) >> 1); }

/* A &, | or ^ over a char sum or shift keeps its high bits, and ~ of one complements its int. */
static unsigned char joined_shifted(void) { return (u | (v << 8)) >> 4; }
static unsigned int joined_word(void) { return (u | (v << 8)) >> 4; }
/* 92H << 4 is 920H, joined with 34H is 934H, and shifted right by 2 is 24DH, of which 4DH is
   returned. Bits 8 and 9 of the int supply the top two bits of that byte. */
static unsigned char nibbles_shifted(void) { return ((u << 4) | v) >> 2; }
/* 92H + 34H = C6H has the complement FF39H, and shifting that right gives FF9CH, so 9CH. A
   complement of the byte alone, 39H, would give 1CH. */
static unsigned char complement_shifted(void) { return ~(u + v) >> 1; }
static unsigned char joined_third(void) { return ((u << 1) | 1) / 3; }
static unsigned char joined_mod_seven(void) { return ((u << 1) | 1) % 7; }
/* The mask is a signed char and widens to FFFFH, so it keeps the high byte of 920H. Taken as 00FFH
   it would leave 20H and a result of 2. */
static unsigned char masked_shifted(void) { return ((u << 4) & (signed char)-1) >> 4; }
/* The conditional operator binds last, so the whole OR is tested. u = 10H gives 100H, which is
   nonzero only in its high byte. */
static bit joined_nonzero(void) { return (u << 4) | 0 ? 1 : 0; }

/* Converted to float, a char sum is the int's value. */
float float_result;
static float float_sum(void) { return u + v; }
static float float_half(void) { return (u + v) / 2.0f; }
static float float_cast(void) { return (float)(u - v); }
static float float_signed(void) { return k + m; }
static float float_word(void) { return u | (v << 8); }
/* The int sum is converted to float for the product and the result cut back to int: 300 * 1.5 =
   450. */
static int float_back(void) { return (int)((u + v) * 1.5f); }
static float float_stored(void)
{
    float_result = u + v;
    return float_result;
}

/* A char sum as a switch's selector is the int it is. */
static unsigned char selected(void)
{
    /* 44 and 300 share the low byte 2CH, so a selector compared by its low byte alone could not
       tell the two cases apart. */
    switch (u + v) {
    case 44: return 1;
    case 300: return 2;
    case 0: return 3;
    default: return 4;
    }
}
static unsigned char signed_selected(void)
{
    /* -56 and 200 are the same byte, C8H, and differ only in the high byte of the int. */
    switch (k + m) {
    case -56: return 1;
    case 200: return 2;
    default: return 3;
    }
}
static unsigned char difference_selected(void)
{
    /* 0 - 1 must select case -1; as an unsigned byte it would be 255 and select the case above it. */
    switch (u - v) {
    case 255: return 1;
    case -1: return 2;
    default: return 3;
    }
}

/* The same forms of constants, folded by the compiler to the values computed above. */
#define U ((unsigned char)200)
/* U, V, K and M repeat the operands that main sets for the group "into a byte", so the folded
   results can be held against the computed ones there. The casts keep the constants chars, as the
   variables are. */
#define V ((unsigned char)100)
#define K ((signed char)100)
#define M ((signed char)30)
#define N ((signed char)-31)
static unsigned char folded_average(void) { return (U + V) >> 1; }
static unsigned char folded_halved(void) { return (U + V) / 2; }
static unsigned char folded_third(void) { return (U + V) / 3; }
static unsigned char folded_mod_seven(void) { return (U + V) % 7; }
static signed char folded_signed_average(void) { return (K + M) >> 1; }
static signed char folded_signed_mod_eight(void) { return (K + M) % 8; }
/* -100 + -31 = -131 repeats the negative remainder that signed_mod_eight computes for k = -100, m
   = -31. */
static signed char folded_negative_mod_eight(void) { return (-K + N) % 8; }
static unsigned char folded_high_byte(void) { return (U + V) >> 8; }
static unsigned char folded_product_high(void) { return (U * V) >> 8; }
static unsigned char folded_cast_average(void) { return (unsigned char)((U + V) >> 1); }
static int folded_widened_cast(void) { return (unsigned char)((U + V) >> 1); }
static long folded_sum_times_two(void) { return (U + 56) * 2; }
/* Both char constants are promoted before the subtraction, so it folds to -1 and the shift to -4,
   not to 255 << 2 = 1020. */
static long folded_diff_shifted(void) { return ((unsigned char)0 - (unsigned char)1) << 2; }
static int folded_diff_times(void) { return ((unsigned char)0 - V) * 3; }
/* The values of the group "bitwise", written as constants. */
#define W ((unsigned char)0x92)
#define X ((unsigned char)0x34)
static unsigned char folded_joined_shifted(void) { return (W | (X << 8)) >> 4; }
static unsigned int folded_joined_word(void) { return (W | (X << 8)) >> 4; }
static unsigned char folded_complement_shifted(void) { return ~(W + X) >> 1; }
static unsigned char folded_joined_third(void) { return ((W << 1) | 1) / 3; }
static float folded_float_sum(void) { return U + V; }
static float folded_float_difference(void) { return (float)(V - U); }

void main(void)
{
    prog_begin("char_sum_operands: char sums as operands of *, /, % and shifts");
    group_begin("at the byte's end");
    /* Operands at the ends of their ranges: u + 1 and k + m become 256 and -256, both with a low
       byte of 0. */
    u = 255;
    v = 100;
    k = -128;
    m = -128;
    CHECK(sum_times_two(), 512);
    CHECK(two_times_sum(), 512);
    CHECK(sum_times_two_long(), 512);
    CHECK(diff_times_three(), 465);
    CHECK(signed_diff_times_three(), -387);
    CHECK(signed_sum_times(), -1280);
    CHECK(sum_times_char(), 25600);
    CHECK(sum_times_signed(), MIN_INT);
    CHECK(shift_times(), 1020);
    CHECK(sum_times_hundred(), 25600);
    CHECK(sum_over_three(), 118);
    CHECK(diff_over_three(), 0);
    CHECK(sum_mod_seven(), 5);
    CHECK(sum_shifted(), 1024);
    CHECK(low_byte(), 0);
    CHECK(assigned(), 512 - 516);
    CHECK(nonzero(), 1);
    CHECK(pass_int((u + 1) * 2), 512);
    CHECK(pass_long((u + 1) * 2), 512);
    /* Smaller operands, because 255 * 100 * 2 = 51000 would not fit a 16-bit int. */
    u = 100;
    v = 100;
    CHECK(product_times(), 20000);
    CHECK(sum_times_diff(), 0);
    group_end();
    group_begin("below zero");
    u = 0;
    v = 1;
    k = 0;
    m = -1;
    CHECK(diff_times_three(), -3);
    CHECK(signed_diff_times_three(), -3);
    CHECK(signed_sum_times(), -5);
    CHECK(diff_over_three(), 0);
    CHECK(pass_long((u - v) * 2), -2);
    CHECK(diff_shifted_long(), -4);
    CHECK(mixed_shifted_long(), 0);
    k = -128;
    m = 127;
    CHECK(diff_over_three(), -85);
    CHECK(mixed_shifted_long(), -512);
    k = 0;
    u = 1;
    v = 7;
    CHECK(sum_times_two(), 4);
    CHECK(sum_times_signed(), 0);
    u = 1;
    v = 2;
    CHECK(sum_times_diff(), -3);
    group_end();
    group_begin("inside the byte");
    /* The sums, differences and products used as operands here fit a byte, so this group checks
       the plain arithmetic without any carry into the high byte. */
    u = 20;
    v = 3;
    k = -7;
    m = 2;
    CHECK(sum_times_two(), 42);
    CHECK(diff_times_three(), 51);
    CHECK(signed_sum_times(), -25);
    CHECK(sum_times_diff(), 391);
    CHECK(product_times(), 120);
    CHECK(sum_times_char(), 63);
    CHECK(sum_times_signed(), -147);
    CHECK(low_byte(), 42);
    CHECK(assigned(), 42 - 32);
    group_end();
    group_begin("into a byte");
    u = 200;
    v = 100;
    k = 100;
    m = 30;
    CHECK(average(), 150);
    CHECK(halved(), 150);
    CHECK(third(), 100);
    CHECK(mod_seven(), 6);
    CHECK(signed_average(), 65);
    CHECK(signed_halved(), 65);
    CHECK(signed_mod_eight(), 2);
    CHECK(high_byte(), 1);
    CHECK(product_high(), 78);
    CHECK(stored_average(), 150);
    CHECK(cast_average(), 150);
    CHECK(cast_halved(), 150);
    CHECK(signed_cast_average(), 65);
    CHECK(widened_cast(), 150);
    CHECK(long_cast(), 150);
    CHECK(signed_widened_cast(), 65);
    CHECK(truncated_shift(), 88);
    CHECK(byte_then_shift(), 22);
    CHECK(passed_average(), 150);
    k = -100;
    m = -100;
    CHECK(signed_average(), -100);
    CHECK(signed_mod_eight(), 0);
    CHECK(signed_widened_cast(), -100);
    /* k is still -100 from above, so the sum is -131. */
    m = -31;
    CHECK(signed_mod_eight(), -3);
    group_end();
    group_begin("bitwise");
    u = 0x92;
    v = 0x34;
    CHECK(joined_shifted(), 0x49);
    CHECK(joined_word(), 0x349);
    CHECK(nibbles_shifted(), 0x4D);
    CHECK(complement_shifted(), 0x9C);
    CHECK(joined_third(), 97);
    CHECK(joined_mod_seven(), 6);
    CHECK(masked_shifted(), 0x92);
    u = 0x10;
    CHECK(joined_nonzero(), 1);
    group_end();
    group_begin("to float");
    u = 200;
    v = 100;
    k = 100;
    m = 100;
    CHECKF(float_sum(), 300.0f);
    CHECKF(float_half(), 150.0f);
    CHECKF(float_cast(), 100.0f);
    CHECKF(float_signed(), 200.0f);
    CHECKF(float_word(), 25800.0f);
    CHECK(float_back(), 450);
    CHECKF(float_stored(), 300.0f);
    u = 100;
    v = 200;
    CHECKF(float_cast(), -100.0f);
    group_end();
    group_begin("switch");
    u = 200;
    v = 100;
    k = 100;
    m = 100;
    CHECK(selected(), 2);
    CHECK(signed_selected(), 2);
    u = 0;
    v = 0;
    CHECK(selected(), 3);
    v = 1;
    CHECK(difference_selected(), 2);
    /* A true sum of 44, the counterpart of the 300 checked first: it must reach the case that 300
       must not. */
    u = 20;
    v = 24;
    CHECK(selected(), 1);
    k = -28;
    m = -28;
    CHECK(signed_selected(), 1);
    group_end();
    group_begin("folded");
    CHECK(folded_average(), 150);
    CHECK(folded_halved(), 150);
    CHECK(folded_third(), 100);
    CHECK(folded_mod_seven(), 6);
    CHECK(folded_signed_average(), 65);
    CHECK(folded_signed_mod_eight(), 2);
    CHECK(folded_negative_mod_eight(), -3);
    CHECK(folded_high_byte(), 1);
    CHECK(folded_product_high(), 78);
    CHECK(folded_cast_average(), 150);
    CHECK(folded_widened_cast(), 150);
    CHECK(folded_sum_times_two(), 512);
    CHECK(folded_diff_shifted(), -4);
    CHECK(folded_diff_times(), -300);
    CHECK(folded_joined_shifted(), 0x49);
    CHECK(folded_joined_word(), 0x349);
    CHECK(folded_complement_shifted(), 0x9C);
    CHECK(folded_joined_third(), 97);
    CHECKF(folded_float_sum(), 300.0f);
    CHECKF(folded_float_difference(), -100.0f);
    group_end();
    prog_end();
}

/* A char sum, difference or shift used as an operand of *, /, % or << where the result is an int
 * or a long: C computes the operand as the int it is (u + 1 is 256 for u = 255, u - v is -1 for
 * u = 0, v = 1), so the product or quotient is that of the int value, never of the operand's low
 * byte. The values come from volatile objects so that nothing is folded; each form is returned,
 * assigned, passed as an argument and used in a condition. (An unsigned char difference divided
 * is unsigned, a documented rule of the dialect that dialect_rules.c checks; the quotients here
 * are of signed chars.) */
#include "prog.h"

volatile unsigned char u, v;
volatile signed char k, m;

static long pass_int(int x) { return x; }
static long pass_long(long x) { return x; }

static int sum_times_two(void) { return (u + 1) * 2; }
static int two_times_sum(void) { return 2 * (u + 1); }
static long sum_times_two_long(void) { return (u + 1) * 2; }
static int diff_times_three(void) { return (u - v) * 3; }
static int signed_diff_times_three(void) { return (k - 1) * 3; }
static int signed_sum_times(void) { return (k + m) * 5; }
static int sum_times_diff(void) { return (u + v) * (u - v); }
static int sum_times_char(void) { return (u + 1) * v; }
static int sum_times_signed(void) { return (u + 1) * k; }
static int shift_times(void) { return (u << 1) * 2; }
static int product_times(void) { return (u * v) * 2; }
static int sum_times_hundred(void) { return (u + 1) * 100; }
static int sum_over_three(void) { return (u + v) / 3; }
static int diff_over_three(void) { return (k - m) / 3; }
static int sum_mod_seven(void) { return (u + v) % 7; }
static int sum_shifted(void) { return (u + 1) << 2; }
static long diff_shifted_long(void) { return (u - v) << 2; }
static long mixed_shifted_long(void) { return (k + u) << 2; }
static unsigned char low_byte(void) { return (u + 1) * 2; }
static long assigned(void)
{
    int x = (u + 1) * 2;
    long y = (k - 1) * 4;
    return x + y;
}
static bit nonzero(void) { return (u + 1) * 2 ? 1 : 0; }

void main(void)
{
    prog_begin("char_sum_operands: char sums as operands of *, / and <<");
    group_begin("at the byte's end");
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
    prog_end();
}

/* Values that the second operand of `||` makes and that code after it uses again, while the first
 * operand's jump goes to an arm that lies between the two: csmith's safe shifts (the count read
 * in the test and again for the shift) and a product, a quotient or an element's pointer tested
 * and then used. On the way where the first operand decides, the value is never made: the code
 * once pushed it on the other way only and dropped it on both, and the function returned to a
 * wrong address (OPTIMIZE(5) and (6)). The char and int types of the shifted value with int and
 * unsigned int counts, as a conditional and as a chain of `if`s (one_path_long_values.c: long). */
#include "prog.h"
#include "safe_shifts.h"

SIGNED_SHIFTS(s8, i8, 127, 16)
UNSIGNED_SHIFTS(u8, u8, 255, 16)
SIGNED_SHIFTS(s16, int, 32767, 16)
UNSIGNED_SHIFTS(u16, u16, 65535U, 16)

CASE_TYPE(s8, i8);
CASE_TYPE(u8, u8);
CASE_TYPE(s16, int);
CASE_TYPE(u16, u16);

static const struct s8_case code s8_cases[] = {
    {3, 0, 3, 3}, {3, 2, 12, 0}, {3, 6, 3, 0}, {3, 15, 3, 0}, {3, 16, 3, 3}, {3, -1, 3, 3}, {3, 200, 3, 3},
    {42, 0, 42, 42}, {42, 2, 42, 10}, {42, 6, 42, 0}, {42, 15, 42, 0}, {42, 16, 42, 42}, {42, -1, 42, 42},
    {42, 200, 42, 42}, {127, 0, 127, 127}, {127, 2, 127, 31}, {127, 6, 127, 1}, {127, 15, 127, 0},
    {127, 16, 127, 127}, {127, -1, 127, 127}, {127, 200, 127, 127}, {0, 0, 0, 0}, {0, 2, 0, 0}, {0, 6, 0, 0},
    {0, 15, 0, 0}, {0, 16, 0, 0}, {0, -1, 0, 0}, {0, 200, 0, 0}, {-3, 0, -3, -3}, {-3, 2, -3, -3}, {-3, 6, -3, -3},
    {-3, 15, -3, -3}, {-3, 16, -3, -3}, {-3, -1, -3, -3}, {-3, 200, -3, -3}, {-128, 0, -128, -128},
    {-128, 2, -128, -128}, {-128, 6, -128, -128}, {-128, 15, -128, -128}, {-128, 16, -128, -128},
    {-128, -1, -128, -128}, {-128, 200, -128, -128},
};
static const struct u8_case code u8_cases[] = {
    {3, 0, 3, 3}, {3, 2, 12, 0}, {3, 6, 192, 0}, {3, 15, 3, 0}, {3, 16, 3, 3}, {3, -1, 3, 3}, {3, 200, 3, 3},
    {85, 0, 85, 85}, {85, 2, 85, 21}, {85, 6, 85, 1}, {85, 15, 85, 0}, {85, 16, 85, 85}, {85, -1, 85, 85},
    {85, 200, 85, 85}, {255, 0, 255, 255}, {255, 2, 255, 63}, {255, 6, 255, 3}, {255, 15, 255, 0},
    {255, 16, 255, 255}, {255, -1, 255, 255}, {255, 200, 255, 255}, {0, 0, 0, 0}, {0, 2, 0, 0}, {0, 6, 0, 0},
    {0, 15, 0, 0}, {0, 16, 0, 0}, {0, -1, 0, 0}, {0, 200, 0, 0},
};
static const struct s16_case code s16_cases[] = {
    {3, 0, 3, 3}, {3, 2, 12, 0}, {3, 14, 3, 0}, {3, 15, 3, 0}, {3, 16, 3, 3}, {3, -1, 3, 3}, {3, 200, 3, 3},
    {10922, 0, 10922, 10922}, {10922, 2, 10922, 2730}, {10922, 14, 10922, 0}, {10922, 15, 10922, 0},
    {10922, 16, 10922, 10922}, {10922, -1, 10922, 10922}, {10922, 200, 10922, 10922}, {32767, 0, 32767, 32767},
    {32767, 2, 32767, 8191}, {32767, 14, 32767, 1}, {32767, 15, 32767, 0}, {32767, 16, 32767, 32767},
    {32767, -1, 32767, 32767}, {32767, 200, 32767, 32767}, {0, 0, 0, 0}, {0, 2, 0, 0}, {0, 14, 0, 0}, {0, 15, 0, 0},
    {0, 16, 0, 0}, {0, -1, 0, 0}, {0, 200, 0, 0}, {-3, 0, -3, -3}, {-3, 2, -3, -3}, {-3, 14, -3, -3},
    {-3, 15, -3, -3}, {-3, 16, -3, -3}, {-3, -1, -3, -3}, {-3, 200, -3, -3},
    {(-32767 - 1), 0, (-32767 - 1), (-32767 - 1)}, {(-32767 - 1), 2, (-32767 - 1), (-32767 - 1)},
    {(-32767 - 1), 14, (-32767 - 1), (-32767 - 1)}, {(-32767 - 1), 15, (-32767 - 1), (-32767 - 1)},
    {(-32767 - 1), 16, (-32767 - 1), (-32767 - 1)}, {(-32767 - 1), -1, (-32767 - 1), (-32767 - 1)},
    {(-32767 - 1), 200, (-32767 - 1), (-32767 - 1)},
};
static const struct u16_case code u16_cases[] = {
    {3U, 0, 3U, 3U}, {3U, 2, 12U, 0U}, {3U, 14, 49152U, 0U}, {3U, 15, 3U, 0U}, {3U, 16, 3U, 3U}, {3U, -1, 3U, 3U},
    {3U, 200, 3U, 3U}, {21845U, 0, 21845U, 21845U}, {21845U, 2, 21845U, 5461U}, {21845U, 14, 21845U, 1U},
    {21845U, 15, 21845U, 0U}, {21845U, 16, 21845U, 21845U}, {21845U, -1, 21845U, 21845U},
    {21845U, 200, 21845U, 21845U}, {65535U, 0, 65535U, 65535U}, {65535U, 2, 65535U, 16383U}, {65535U, 14, 65535U, 3U},
    {65535U, 15, 65535U, 1U}, {65535U, 16, 65535U, 65535U}, {65535U, -1, 65535U, 65535U},
    {65535U, 200, 65535U, 65535U}, {0U, 0, 0U, 0U}, {0U, 2, 0U, 0U}, {0U, 14, 0U, 0U}, {0U, 15, 0U, 0U},
    {0U, 16, 0U, 0U}, {0U, -1, 0U, 0U}, {0U, 200, 0U, 0U},
};

static long xdata factor = 300;
static int xdata counts[4] = {7, 0, 40, 9};
static char xdata text[4] = {'a', 0, 'c', 'd'};
static char *xdata names[4] = {&text[0], &text[1], &text[2], &text[3]};

/* A product of the test used again in the other arm of an if. */
static long product_kept(u8 skip, long x) {
    long r;
    if (skip || x * factor > 100000L)
        r = -1;
    else
        r = x * factor + 1;
    return r;
}

/* A quotient of the test used again in the conditional's other arm. */
static int quotient_kept(u8 k, int v) { return (k == 0 || v / k > 10) ? v % 7 : v / k; }

/* An element (a generic pointer) read in the test and read through after it. */
static char pointer_kept(u8 i) {
    if (i >= 4 || *names[i] == 0) return '-';
    return *names[i] + 1;
}

/* An int element tested after a bound and used in the sum. */
static int element_kept(u8 i, int add) {
    if (i >= 4 || counts[i] + add > 40) return 0;
    return (counts[i] + add) * 2;
}

void main(void) {
    prog_begin("one_path_values: values of the second operand of || used after the first one's arm");
    group_begin("signed char shifts");
    CHECK_SHIFTS(s8);
    group_end();
    group_begin("unsigned char shifts");
    CHECK_SHIFTS(u8);
    group_end();
    group_begin("int shifts");
    CHECK_SHIFTS(s16);
    group_end();
    group_begin("unsigned int shifts");
    CHECK_SHIFTS(u16);
    group_end();
    group_begin("values kept from the test");
    CHECK(product_kept(0, 10), 3001);
    CHECK(product_kept(1, 10), -1);
    CHECK(product_kept(0, 400), -1);
    CHECK(product_kept(0, -5), -1499);
    CHECK(quotient_kept(0, 50), 1);
    CHECK(quotient_kept(5, 50), 10);
    CHECK(quotient_kept(2, 50), 1);
    CHECK(quotient_kept(3, -40), -13);
    CHECK(quotient_kept(0, -40), -5);
    CHECK(pointer_kept(0), 'b');
    CHECK(pointer_kept(1), '-');
    CHECK(pointer_kept(2), 'd');
    CHECK(pointer_kept(3), 'e');
    CHECK(pointer_kept(4), '-');
    CHECK(element_kept(0, 1), 16);
    CHECK(element_kept(2, 1), 0);
    CHECK(element_kept(2, 0), 80);
    CHECK(element_kept(3, -20), -22);
    CHECK(element_kept(4, 0), 0);
    CHECK(element_kept(1, 5), 10);
    group_end();
    prog_end();
}

/* Long arithmetic: add, subtract, multiply, divide and remainder of long and unsigned long with
 * the edge values, divisors of both signs, constants, and the mixing of int and long operands.
 * Signed results stay in range; wrap-around is checked in unsigned long. Division truncates
 * toward zero. The unsigned table and the division rows marked (host) were computed on the host
 * with 32-bit arithmetic; the rest by hand. */
#include "prog.h"

/* One row feeds both a + b and a - b, so a new row needs operands whose sum and difference both
   fit in a long. */
struct add_case {
    long a, b, sum, diff;
};

/* The rows at 0xFFFF and 0xFFFFFF make a carry run out of two and three full bytes. 0x7F00FF00 +
   0x00FF00FF fills every byte without a carry, while its difference 0x7E01FE01 needs borrows. */
static const struct add_case code add_cases[] = {
    { 0, 0, 0, 0 },
    { 1, -1, 0, 2 },
    { -1, -1, -2, 0 },
    { 2147483647L, 0, 2147483647L, 2147483647L },
    { MIN_LONG, 0, MIN_LONG, MIN_LONG },
    { 2147483646L, 1, 2147483647L, 2147483645L },
    { -2147483647L, 1, -2147483646L, MIN_LONG },
    { -2147483647L, -1, MIN_LONG, -2147483646L },
    { 0xFFFFL, 1, 0x10000L, 0xFFFEL },
    { 0x10000L, -1, 0xFFFFL, 0x10001L },
    { 0xFFFFFFL, 1, 0x1000000L, 0xFFFFFEL },
    { -65536L, 65536L, 0, -131072L },
    { 0x7F00FF00L, 0x00FF00FFL, 0x7FFFFFFFL, 0x7E01FE01L }
};

struct mul_case {
    long a, b, prod;
};

/* The factors 46341 and 46340 sit at the edge of the range: their product is 2147441940, while
   46341 squared would already exceed 2147483647. */
static const struct mul_case code mul_cases[] = {
    { 0, MIN_LONG, 0 },
    { 1, MIN_LONG, MIN_LONG },
    { -1, 2147483647L, -2147483647L },
    { 65535L, 32768L, 2147450880L },
    { -65536L, 32768L, MIN_LONG },
    { 46341L, 46340L, 2147441940L },
    { -46341L, 46340L, -2147441940L },
    { 100000L, -20000L, -2000000000L },
    { -123456L, -17, 2098752L },
    { 65536L, 32767L, 2147418112L }
};

struct div_case {
    long a, b, quot, rem;
};

/* The remainder takes the sign of the dividend, so quot * b + rem gives back a: -142857 * 7 - 1 =
   -1000000, and -142857 * -7 + 1 = 1000000. MIN_LONG with divisor -1 has no row because 2147483648
   does not fit in a long. */
static const struct div_case code div_cases[] = {
    { 0, 1, 0, 0 },
    { 0, -1, 0, 0 },
    { -1, 1, -1, 0 },
    { 1, -1, -1, 0 },
    { -1, -1, 1, 0 },
    { 2147483647L, 1, 2147483647L, 0 },
    { 2147483647L, -1, -2147483647L, 0 },
    { MIN_LONG, 1, MIN_LONG, 0 },
    { MIN_LONG, 2147483647L, -1, -1 },
    { 2147483647L, MIN_LONG, 0, 2147483647L },
    { MIN_LONG, MIN_LONG, 1, 0 },
    { 1000000L, 7, 142857L, 1 },
    { -1000000L, 7, -142857L, -1 },
    { 1000000L, -7, -142857L, 1 },
    { -1000000L, -7, 142857L, -1 },
    { 5, -300000L, 0, 5 },
    { -5, 300000L, 0, -5 },
    { MIN_LONG, 65536L, -32768L, 0 },
    { -2147483647L, 65536L, -32767L, -65535L },
    { 123456789L, 10000, 12345, 6789 },
    { MIN_LONG, -2, 1073741824L, 0 },
    { -100000L, 256, -390, -160 },
    { 100000L, -3, -33333L, 1 }
};

struct unsigned_case {
    unsigned long a, b, sum, diff, prod, quot, rem;
};

/* Sums, differences and products keep only their low 32 bits: 0xFFFF - 0x10001 is -2, stored as
   0xFFFFFFFE, and 0xB2D05E00 * 0x10000 leaves 0x5E000000. */
static const struct unsigned_case code unsigned_cases[] = {
    { 0x00000000UL, 0x00000001UL, 0x00000001UL, 0xFFFFFFFFUL, 0x00000000UL, 0x00000000UL, 0x00000000UL },
    { 0xFFFFFFFFUL, 0x00000001UL, 0x00000000UL, 0xFFFFFFFEUL, 0xFFFFFFFFUL, 0xFFFFFFFFUL, 0x00000000UL },
    { 0xFFFFFFFFUL, 0xFFFFFFFFUL, 0xFFFFFFFEUL, 0x00000000UL, 0x00000001UL, 0x00000001UL, 0x00000000UL },
    { 0x80000000UL, 0x80000000UL, 0x00000000UL, 0x00000000UL, 0x00000000UL, 0x00000001UL, 0x00000000UL },
    { 0x00000001UL, 0xFFFFFFFFUL, 0x00000000UL, 0x00000002UL, 0xFFFFFFFFUL, 0x00000000UL, 0x00000001UL },
    { 0x0000FFFFUL, 0x00010001UL, 0x00020000UL, 0xFFFFFFFEUL, 0xFFFFFFFFUL, 0x00000000UL, 0x0000FFFFUL },
    { 0xB2D05E00UL, 0x00010000UL, 0xB2D15E00UL, 0xB2CF5E00UL, 0x5E000000UL, 0x0000B2D0UL, 0x00005E00UL },
    { 0x075BCD15UL, 0x3ADE68B1UL, 0x423A35C6UL, 0xCC7D6464UL, 0xFBFF5385UL, 0x00000000UL, 0x075BCD15UL },
    { 0x12345678UL, 0x00010000UL, 0x12355678UL, 0x12335678UL, 0x56780000UL, 0x00001234UL, 0x00005678UL },
    { 0xFFFFFFFFUL, 0x0000000AUL, 0x00000009UL, 0xFFFFFFF5UL, 0xFFFFFFF6UL, 0x19999999UL, 0x00000005UL }
};

/* The test functions share these operands. Each function assigns the ones it uses before reading
   them, so none depends on what an earlier one left behind. */
long a, b, c;
unsigned long ua, ub;
int i;
unsigned int u;

/* Works only on a true array; for a pointer, sizeof would give the size of the pointer. */
#define COUNT(table) (sizeof table / sizeof table[0])

static void tables(void)
{
    /* An unsigned char index limits each table to 255 rows: with 256, n would wrap to 0 and the
       loop would never end. */
    unsigned char n;
    group_begin("long + -");
    for (n = 0; n < COUNT(add_cases); ++n) {
        case_begin(n);
        a = add_cases[n].a;
        b = add_cases[n].b;
        CHECK(a + b, add_cases[n].sum);
        CHECK(a - b, add_cases[n].diff);
    }
    group_end();
    group_begin("long *");
    for (n = 0; n < COUNT(mul_cases); ++n) {
        case_begin(n);
        a = mul_cases[n].a;
        b = mul_cases[n].b;
        CHECK(a * b, mul_cases[n].prod);
        /* The swapped order must give the same product, so each pair also runs with its operands
           exchanged. */
        CHECK(b * a, mul_cases[n].prod);
    }
    group_end();
    group_begin("long / %");
    for (n = 0; n < COUNT(div_cases); ++n) {
        case_begin(n);
        a = div_cases[n].a;
        b = div_cases[n].b;
        CHECK(a / b, div_cases[n].quot);
        CHECK(a % b, div_cases[n].rem);
    }
    group_end();
    group_begin("unsigned long + - * / %");
    for (n = 0; n < COUNT(unsigned_cases); ++n) {
        case_begin(n);
        ua = unsigned_cases[n].a;
        ub = unsigned_cases[n].b;
        CHECK(ua + ub, unsigned_cases[n].sum);
        CHECK(ua - ub, unsigned_cases[n].diff);
        CHECK(ua * ub, unsigned_cases[n].prod);
        CHECK(ua / ub, unsigned_cases[n].quot);
        CHECK(ua % ub, unsigned_cases[n].rem);
    }
    group_end();
}

static void constants(void)
{
    group_begin("long with constants");
    a = -7;
    /* An arithmetic right shift of -7 by one would give -4; division has to give -3, which leaves
       the remainder -1. */
    CHECK(a / 2, -3);
    CHECK(a % 2, -1);
    a = MIN_LONG;
    CHECK(a / 65536L, -32768L);
    CHECK(a % 65536L, 0);
    a = -1000000L;
    CHECK(a / 1000, -1000);
    CHECK(a % 1000, 0);
    CHECK(a * 10, -10000000L);
    CHECK(a / 3, -333333L);
    CHECK(a % 3, -1);
    ua = 0xDEADBEEFUL;
    /* The top bit of 0xDEADBEEF is set, so the quotient must be filled with zeros from above, not
       with copies of a sign. */
    CHECK(ua / 256, 0x00DEADBEUL);
    CHECK(ua % 256, 0xEF);
    CHECK(ua / 65536UL, 0xDEAD);
    CHECK(ua % 65536UL, 0xBEEF);
    /* The top digit D is shifted out of the 32 bits. */
    CHECK(ua * 16, 0xEADBEEF0UL);
    /* Unsigned negation is 2^32 - ua, that is, the complement 0x21524110 plus 1. */
    CHECK(-ua, 0x21524111UL);
    a = MIN_LONG;
    /* The 1 is added before negating because -MIN_LONG does not fit in a long; -(-2147483647)
       does. */
    CHECK(-(a + 1), 2147483647L);
    group_end();
}

/* An int operand is widened with its sign, an unsigned int one with zeros. */
static void mixed_widths(void)
{
    group_begin("int and long mixed");
    i = 32767;
    /* The cast applies to the first i and so makes the whole multiplication long. Without it the
       product would be formed in 16-bit int and overflow. */
    CHECK((long)i * i, 1073676289L);
    i = MIN_INT;
    CHECK((long)i * i, 1073741824L);
    CHECK((long)i - 1, -32769L);
    a = 0x10000L;
    i = -1;
    /* 0x10000 + (-1) is 0xFFFF. The next sum adds an unsigned operand with the same 16 bits,
       0xFFFF, and must give 0x1FFFF instead. */
    CHECK(a + i, 0xFFFFL);
    u = 65535u;
    CHECK(a + u, 0x1FFFFL);
    CHECK(a * u, 0xFFFF0000UL);
    CHECK(a / i, -65536L);
    a = 100000L;
    i = -300;
    CHECK(a / i, -333);
    CHECK(a % i, 100);
    u = 300;
    CHECK(a / u, 333);
    group_end();
}

static void compound_assignments(void)
{
    group_begin("long compound assignment");
    /* The steps on a form a chain in which each starts from the previous result, so changing one
       value alters the expected values after it. */
    a = 0xFFFFL;
    ++a;
    CHECK(a, 0x10000L);
    --a;
    CHECK(a, 0xFFFFL);
    a += MIN_LONG;
    CHECK(a, MIN_LONG + 0xFFFFL);
    a -= 0xFFFFL;
    CHECK(a, MIN_LONG);
    /* MIN_LONG / -65536 is 32768, and the multiplication that follows leads back to MIN_LONG
       exactly. */
    a /= -65536L;
    CHECK(a, 32768L);
    a *= -65536L;
    CHECK(a, MIN_LONG);
    a %= 1000000L;
    CHECK(a, -483648L);
    ua = 0xFFFFFFFFUL;
    ++ua;
    CHECK(ua, 0);
    --ua;
    CHECK(ua, 0xFFFFFFFFUL);
    /* a still holds -483648 from the remainder step, as only ua changed since. c receives the
       value from before the increment. */
    c = a++;
    CHECK(c, -483648L);
    CHECK(a, -483647L);
    group_end();
}

void main(void)
{
    prog_begin("arith_long: long + - * / % of both signs");
    tables();
    constants();
    mixed_widths();
    compound_assignments();
    prog_end();
}

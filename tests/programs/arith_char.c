/* Char arithmetic: add, subtract, multiply, divide and remainder of signed and unsigned char with
 * the edge values 0, 1, -1, the minimum and the maximum, divisors of both signs. Division
 * truncates toward zero, so the remainder takes the dividend's sign. The operands are globals so
 * that no compiler folds them. Results wider than a byte are checked through a cast to the type
 * that standard C gives them, so tamsk's unsigned int arithmetic on unsigned chars (same bits)
 * reads the same. */
#include "prog.h"

struct signed_case {
    signed char a, b;
    int sum, diff, prod, quot, rem;
};

/* Worked out by hand in int, as C promotes both operands. SDCC 4.2 is wrong on cases 11, 17, 18,
 * 20 and 21 (a / b): for a zero quotient when exactly one operand is negative or the dividend is
 * 0 and the divisor negative (127 / -128, 5 / -9, -5 / 9, 0 / -1, 0 / -128) it gives -256; C
 * gives 0 (sdcc-known-failures). */
static const struct signed_case code signed_cases[] = {
    { 0, 1, 1, -1, 0, 0, 0 },
    { 1, 1, 2, 0, 1, 1, 0 },
    { -1, 1, 0, -2, -1, -1, 0 },
    { 1, -1, 0, 2, -1, -1, 0 },
    { -1, -1, -2, 0, 1, 1, 0 },
    { 127, 1, 128, 126, 127, 127, 0 },
    { 127, -1, 126, 128, -127, -127, 0 },
    { -128, 1, -127, -129, -128, -128, 0 },
    { -128, -1, -129, -127, 128, 128, 0 },
    { 127, 127, 254, 0, 16129, 1, 0 },
    { -128, -128, -256, 0, 16384, 1, 0 },
    { 127, -128, -1, 255, -16256, 0, 127 },
    { -128, 127, -1, -255, -16256, -1, -1 },
    { 100, 7, 107, 93, 700, 14, 2 },
    { -100, 7, -93, -107, -700, -14, -2 },
    { 100, -7, 93, 107, -700, -14, 2 },
    { -100, -7, -107, -93, 700, 14, -2 },
    { 5, -9, -4, 14, -45, 0, 5 },
    { -5, 9, 4, -14, -45, 0, -5 },
    { -5, -9, -14, 4, 45, 0, -5 },
    { 0, -1, -1, 1, 0, 0, 0 },
    { 0, -128, -128, 128, 0, 0, 0 }
};

struct unsigned_case {
    unsigned char a, b;
    unsigned int sum;
    unsigned char diff8;
    int diff;
    unsigned int prod;
    unsigned char quot, rem;
};

static const struct unsigned_case code unsigned_cases[] = {
    { 0, 1, 1, 0xFF, -1, 0, 0, 0 },
    { 1, 1, 2, 0, 0, 1, 1, 0 },
    { 255, 1, 256, 254, 254, 255, 255, 0 },
    { 255, 255, 510, 0, 0, 65025u, 1, 0 },
    { 0, 255, 255, 1, -255, 0, 0, 0 },
    { 250, 251, 501, 255, -1, 62750u, 0, 250 },
    { 200, 7, 207, 193, 193, 1400, 28, 4 },
    { 7, 200, 207, 63, -193, 1400, 0, 7 },
    { 128, 2, 130, 126, 126, 256, 64, 0 },
    { 1, 255, 256, 2, -254, 255, 0, 1 }
};

signed char a, b, c;
unsigned char ua, ub, uc;

static void signed_table(void)
{
    unsigned char i;
    group_begin("signed char + - * / %");
    for (i = 0; i < sizeof signed_cases / sizeof signed_cases[0]; ++i) {
        case_begin(i);
        a = signed_cases[i].a;
        b = signed_cases[i].b;
        CHECK(a + b, signed_cases[i].sum);
        CHECK(a - b, signed_cases[i].diff);
        CHECK(a * b, signed_cases[i].prod);
        CHECK(a / b, signed_cases[i].quot);
        CHECK(a % b, signed_cases[i].rem);
    }
    group_end();
}

static void unsigned_table(void)
{
    unsigned char i;
    group_begin("unsigned char + - * / %");
    for (i = 0; i < sizeof unsigned_cases / sizeof unsigned_cases[0]; ++i) {
        case_begin(i);
        ua = unsigned_cases[i].a;
        ub = unsigned_cases[i].b;
        CHECK((unsigned int)(ua + ub), unsigned_cases[i].sum);
        CHECK((unsigned char)(ua - ub), unsigned_cases[i].diff8);
        CHECK((int)(ua - ub), unsigned_cases[i].diff);
        CHECK((unsigned int)ua * ub, unsigned_cases[i].prod);
        CHECK(ua / ub, unsigned_cases[i].quot);
        CHECK(ua % ub, unsigned_cases[i].rem);
    }
    group_end();
}

/* Results stored back into a char keep the low 8 bits (two's complement on both compilers). */
static void char_results(void)
{
    group_begin("results in char");
    a = 127;
    b = 1;
    c = a + b;
    CHECK(c, -128);
    a = -128;
    c = a - b;
    CHECK(c, 127);
    b = -1;
    c = a * b;
    CHECK(c, -128);
    c = a / b;
    CHECK(c, -128);
    a = 100;
    b = 3;
    c = a * b;
    CHECK(c, 44);
    ua = 200;
    ub = 100;
    uc = ua + ub;
    CHECK(uc, 44);
    uc = ub - ua;
    CHECK(uc, 156);
    uc = ua * 2;
    CHECK(uc, 144);
    group_end();
}

static void compound_assignments(void)
{
    group_begin("char compound assignment");
    a = -7;
    a += 3;
    CHECK(a, -4);
    a -= 125;
    CHECK(a, 127);
    a *= -1;
    CHECK(a, -127);
    a /= 10;
    CHECK(a, -12);
    a %= 5;
    CHECK(a, -2);
    ua = 250;
    ua += 10;
    CHECK(ua, 4);
    ua -= 5;
    CHECK(ua, 255);
    ua *= 3;
    CHECK(ua, 253);
    ua /= 7;
    CHECK(ua, 36);
    ua %= 7;
    CHECK(ua, 1);
    ++ua;
    CHECK(ua, 2);
    --a;
    CHECK(a, -3);
    a = 127;
    ++a;
    CHECK(a, -128);
    ua = 0;
    --ua;
    CHECK(ua, 255);
    group_end();
}

/* Elements of a local array added up by index into a local, a DATA, an IDATA and an XDATA
 * variable: each element is read at the address computed from the index (1 + 2 + ... + 6 = 21). */
static unsigned char data_sum;
static unsigned char idata idata_sum;
static unsigned char xdata xdata_sum;

static unsigned char sum_of_elements(void)
{
    unsigned char buf[6];
    unsigned char i, s;
    for (i = 0; i < 6; ++i)
        buf[i] = (unsigned char)(i + 1);
    s = 0;
    data_sum = 0;
    idata_sum = 0;
    xdata_sum = 0;
    for (i = 0; i < 6; ++i) {
        s += buf[i];
        data_sum += buf[i];
        idata_sum += buf[i];
        xdata_sum += buf[i];
    }
    return s;
}

static void element_sums(void)
{
    group_begin("char sums of array elements");
    CHECK(sum_of_elements(), 21);
    CHECK(data_sum, 21);
    CHECK(idata_sum, 21);
    CHECK(xdata_sum, 21);
    group_end();
}

/* Negation and the operators with a constant operand, which compilers often do inline. */
static void constant_operands(void)
{
    group_begin("char with constants");
    a = -128;
    CHECK(-a, 128);
    a = 100;
    CHECK(a * 3, 300);
    CHECK(a / -3, -33);
    CHECK(a % -3, 1);
    CHECK(a / 4, 25);
    a = -100;
    CHECK(a / 4, -25);
    CHECK(a % 4, 0);
    a = -99;
    CHECK(a / 4, -24);
    CHECK(a % 4, -3);
    ua = 255;
    CHECK(ua / 16, 15);
    CHECK(ua % 16, 15);
    CHECK((unsigned int)ua * 255, 65025u);
    group_end();
}

/* A quotient or remainder of an unsigned and a signed char is that of their int values, folded from
 * constants as computed from variables: (unsigned char)244 / (signed char)-3 is -81. */
static void mixed_sign_constants(void)
{
    group_begin("mixed-sign char constants divided");
    CHECK((unsigned char)244 / (signed char)-3, -81);
    CHECK((unsigned char)12 / (signed char)-3, -4);
    CHECK((unsigned char)239 % (signed char)-11, 8);
    CHECK((unsigned char)17 % (signed char)-11, 6);
    CHECK((signed char)-100 / (unsigned char)7, -14);
    CHECK((signed char)-100 % (unsigned char)7, -2);
    ua = 244;
    a = -3;
    CHECK(ua / a, -81);
    CHECK(ua % a, 1);
    group_end();
}

static long take_long(long v)
{
    return v;
}

/* A difference cast back to unsigned char is 0..255 wherever it is used next. SDCC 4.2 in SMALL
 * and COMPACT sign-extends (unsigned char)(ua - ub) when it widens the cast to long or adds to it:
 * it passes -5 (0xFFFFFFFB) for 251 and gives -4 for (unsigned char)(ua - ub) + 1 (entries in
 * sdcc-known-failures); C gives 251 and 252. */
static void byte_casts(void)
{
    long l;
    group_begin("unsigned char casts of differences");
    a = 5;
    b = 10;
    ua = 5;
    ub = 10;
    CHECK((unsigned char)(a - b), 251);
    CHECK((unsigned char)(ua - ub) > 200, 1);
    CHECK((unsigned char)(ua - ub) / 2, 125);
    CHECK((unsigned char)(a - b) >> 1, 125);
    CHECK((unsigned char)(a - 10) % 16, 11);
    l = (unsigned char)(ua - ub);
    CHECK(l, 251);
    CHECK((long)(unsigned char)(a - b), 251);
    CHECK(take_long((unsigned char)(ua - ub)), 251);
    CHECK((unsigned char)(ua - ub) + 0L, 251);
    CHECK((unsigned char)(ua - ub) + 1, 252);
    CHECK((unsigned char)(ua - ub) * 256L, 64256L);
    group_end();
}

/* A signed char times an unsigned char whose values the optimiser knows from the assignments just
 * before (copy propagation puts the constants in the variables' places, from OPTIMIZE(5)): the
 * signed one stays signed, so the product is not an unsigned 8 x 8 multiply. */
static signed char psc;
static unsigned char puc;
static int product;

#ifndef __SDCC
#pragma SAVE
#pragma OPTIMIZE(5)
#endif
static void propagated_products(void)
{
    group_begin("products of propagated values at OPTIMIZE(5)");
    psc = -1;
    puc = 0xF7;
    product = psc * puc;
    CHECK(product, -247);
    psc = -2;
    puc = 3;
    product = puc * psc;
    CHECK(product, -6);
    psc = -128;
    puc = 255;
    product = psc * puc;
    CHECK(product, -32640);
    psc = 100;
    puc = 200;
    product = psc * puc;
    CHECK(product, 20000);
    group_end();
}
#ifndef __SDCC
#pragma RESTORE
#endif

/* Char operations returned from a function of a wider type or passed as a wider argument: C
 * computes them in int (these once came back as their low byte, sign- or zero-extended). */
static long long_sum(signed char x, signed char y) { return x + y; }
static long long_difference(unsigned char x, unsigned char y) { return x - y; }
static int int_sum(signed char x, signed char y) { return x + y; }
static long long_complement_difference(unsigned char x, unsigned char y) { return ~x - y; }
static long long_quotient(unsigned char x, signed char y) { return x / y; }
static int passed_int(int v) { return v; }
static int passed_sum(signed char x, signed char y) { return passed_int(x + y); }
static struct {
    unsigned char three : 3;
} small_field;
static unsigned int negated_field(void) { return -small_field.three; }

static void wider_results(void)
{
    group_begin("char operations returned wider");
    a = 100;
    b = 100;
    ua = 250;
    ub = 251;
    CHECK(long_sum(a, b), 200L);
    CHECK(long_difference(ua, ub), -1L);
    CHECK(int_sum(a, b), 200);
    CHECK(long_complement_difference(ua, ub), -502L);
    CHECK(long_quotient(255, -1), -255L);
    CHECK(passed_sum(a, b), 200);
    small_field.three = 3;
    CHECK(negated_field(), 0xFFFDu);
    group_end();
}

void main(void)
{
    prog_begin("arith_char: char + - * / % of both signs");
    signed_table();
    unsigned_table();
    char_results();
    compound_assignments();
    element_sums();
    constant_operands();
    mixed_sign_constants();
    byte_casts();
    propagated_products();
    wider_results();
    prog_end();
}

/* Int arithmetic: add, subtract, multiply, divide and remainder of int and unsigned int with the
 * edge values, divisors of both signs, and the constant operands that compilers do inline. Signed
 * results stay in range (overflow of int is undefined in C); wrap-around is checked in unsigned
 * int. Division truncates toward zero. Values of the unsigned table marked (host) were computed on
 * the host in 16-bit unsigned arithmetic; the rest by hand. */
#include "prog.h"

struct add_case {
    int a, b, sum, diff;
};

static const struct add_case code add_cases[] = {
    { 0, 0, 0, 0 },
    { 1, -1, 0, 2 },
    { -1, -1, -2, 0 },
    { 32767, 0, 32767, 32767 },
    { MIN_INT, 0, MIN_INT, MIN_INT },
    { 32766, 1, 32767, 32765 },
    { -32767, 1, -32766, MIN_INT },
    { -32767, -1, MIN_INT, -32766 },
    { 16384, 16383, 32767, 1 },
    { -16384, 16384, 0, MIN_INT },
    { 255, 1, 256, 254 },
    { 256, -1, 255, 257 },
    { -256, 1, -255, -257 },
    { 0x7F00, 0x00FF, 0x7FFF, 0x7E01 }
};

struct mul_case {
    int a, b, prod;
};

static const struct mul_case code mul_cases[] = {
    { 0, MIN_INT, 0 },
    { 1, MIN_INT, MIN_INT },
    { -1, 32767, -32767 },
    { -1, -32767, 32767 },
    { 181, 181, 32761 },
    { -181, 181, -32761 },
    { 255, 128, 32640 },
    { -256, 128, MIN_INT },
    { 300, -100, -30000 },
    { -300, -100, 30000 },
    { 127, 258, 32766 }
};

struct div_case {
    int a, b, quot, rem;
};

static const struct div_case code div_cases[] = {
    { 0, 1, 0, 0 },
    { 0, -1, 0, 0 },
    { 1, 1, 1, 0 },
    { -1, 1, -1, 0 },
    { 1, -1, -1, 0 },
    { -1, -1, 1, 0 },
    { 32767, 1, 32767, 0 },
    { 32767, -1, -32767, 0 },
    { MIN_INT, 1, MIN_INT, 0 },
    { MIN_INT, 32767, -1, -1 },
    { 32767, MIN_INT, 0, 32767 },
    { MIN_INT, MIN_INT, 1, 0 },
    { 32767, 32767, 1, 0 },
    { 1000, 7, 142, 6 },
    { -1000, 7, -142, -6 },
    { 1000, -7, -142, 6 },
    { -1000, -7, 142, -6 },
    { 5, -300, 0, 5 },
    { -5, 300, 0, -5 },
    { MIN_INT, 256, -128, 0 },
    { -32767, 256, -127, -255 },
    { 12345, 123, 100, 45 },
    { MIN_INT, 2, -16384, 0 },
    { MIN_INT, -2, 16384, 0 }
};

struct unsigned_case {
    unsigned int a, b, sum, diff, prod, quot, rem;
};

static const struct unsigned_case code unsigned_cases[] = {
    { 0u, 1u, 1u, 65535u, 0u, 0u, 0u },
    { 65535u, 1u, 0u, 65534u, 65535u, 65535u, 0u },
    { 65535u, 65535u, 65534u, 0u, 1u, 1u, 0u },
    { 32768u, 32768u, 0u, 0u, 0u, 1u, 0u },
    { 1u, 65535u, 0u, 2u, 65535u, 0u, 1u },
    { 40000u, 300u, 40300u, 39700u, 6912u, 133u, 100u },  /* (host) */
    { 65535u, 256u, 255u, 65279u, 65280u, 255u, 255u },
    { 12345u, 54321u, 1130u, 23560u, 28393u, 0u, 12345u }, /* (host) */
    { 256u, 255u, 511u, 1u, 65280u, 1u, 1u }
};

int a, b, c;
unsigned int ua, ub;

#define COUNT(table) (sizeof table / sizeof table[0])

static void tables(void)
{
    unsigned char i;
    group_begin("int + -");
    for (i = 0; i < COUNT(add_cases); ++i) {
        case_begin(i);
        a = add_cases[i].a;
        b = add_cases[i].b;
        CHECK(a + b, add_cases[i].sum);
        CHECK(a - b, add_cases[i].diff);
    }
    group_end();
    group_begin("int *");
    for (i = 0; i < COUNT(mul_cases); ++i) {
        case_begin(i);
        a = mul_cases[i].a;
        b = mul_cases[i].b;
        CHECK(a * b, mul_cases[i].prod);
        CHECK(b * a, mul_cases[i].prod);
    }
    group_end();
    group_begin("int / %");
    for (i = 0; i < COUNT(div_cases); ++i) {
        case_begin(i);
        a = div_cases[i].a;
        b = div_cases[i].b;
        CHECK(a / b, div_cases[i].quot);
        CHECK(a % b, div_cases[i].rem);
    }
    group_end();
    group_begin("unsigned int + - * / %");
    for (i = 0; i < COUNT(unsigned_cases); ++i) {
        case_begin(i);
        ua = unsigned_cases[i].a;
        ub = unsigned_cases[i].b;
        CHECK(ua + ub, unsigned_cases[i].sum);
        CHECK(ua - ub, unsigned_cases[i].diff);
        CHECK(ua * ub, unsigned_cases[i].prod);
        CHECK(ua / ub, unsigned_cases[i].quot);
        CHECK(ua % ub, unsigned_cases[i].rem);
    }
    group_end();
}

/* Constant operands: powers of two (where a shift would round the wrong way for negative
 * dividends), small factors and byte-sized constants. */
static void constants(void)
{
    group_begin("int with constants");
    a = -7;
    CHECK(a / 2, -3);
    CHECK(a % 2, -1);
    CHECK(a / 8, 0);
    CHECK(a % 8, -7);
    a = MIN_INT;
    CHECK(a / 256, -128);
    CHECK(a % 256, 0);
    CHECK(a / 16384, -2);
    a = -32767;
    CHECK(a / 16384, -1);
    CHECK(a % 16384, -16383);
    a = 1234;
    CHECK(a * 10, 12340);
    CHECK(a * -10, -12340);
    CHECK(a / 10, 123);
    CHECK(a % 10, 4);
    CHECK(a / -10, -123);
    CHECK(a % -10, 4);
    a = -123;
    CHECK(a * 256, -31488);
    ua = 0xABCDu;
    CHECK(ua / 256, 0xAB);
    CHECK(ua % 256, 0xCD);
    CHECK(ua * 16, 0xBCD0u);
    CHECK(ua / 10, 4398);
    CHECK(ua % 10, 1);
    CHECK(-ua, 0x5433u);
    a = MIN_INT;
    CHECK(-(a + 1), 32767);
    group_end();
}

static void compound_assignments(void)
{
    group_begin("int compound assignment");
    a = 1000;
    a += -1001;
    CHECK(a, -1);
    a -= 32766;
    CHECK(a, -32767);
    a *= -1;
    CHECK(a, 32767);
    a /= -100;
    CHECK(a, -327);
    a %= 100;
    CHECK(a, -27);
    ua = 65535u;
    ++ua;
    CHECK(ua, 0);
    --ua;
    CHECK(ua, 65535u);
    ua *= 2;
    CHECK(ua, 65534u);
    ua /= 3;
    CHECK(ua, 21844u);
    ua %= 1000;
    CHECK(ua, 844);
    a = 255;
    ++a;
    CHECK(a, 256);
    a = 0;
    --a;
    CHECK(a, -1);
    c = a++;
    CHECK(c, -1);
    CHECK(a, 0);
    c = --a;
    CHECK(c, -1);
    group_end();
}

/* Elements of a local array added up by index into a local and into a DATA, IDATA and XDATA
 * variable: each element is read at the address computed from the index (the elements are
 * 300 * i + 1 for i = 0..5, whose sum 4506 carries from the low byte). */
static int data_sum;
static int idata idata_sum;
static int xdata xdata_sum;

static int sum_of_elements(void)
{
    int buf[6];
    unsigned char i;
    int s;
    for (i = 0; i < 6; ++i)
        buf[i] = 300 * i + 1;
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
    group_begin("int sums of array elements");
    CHECK(sum_of_elements(), 4506);
    CHECK(data_sum, 4506);
    CHECK(idata_sum, 4506);
    CHECK(xdata_sum, 4506);
    group_end();
}

void main(void)
{
    prog_begin("arith_int: int + - * / % of both signs");
    tables();
    constants();
    compound_assignments();
    element_sums();
    prog_end();
}

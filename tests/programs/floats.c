/* Floats (32-bit IEEE single): add, subtract, multiply, divide with exact and rounded results,
 * every relation, and conversions to and from char, int and long of both signs. Results that
 * are not exact are given by their bits, computed on the host in single precision with
 * round-to-nearest-even. Conversions to integers truncate toward zero. x++, x--, ++x and --x of
 * a float step it by 1.0 in every memory space and through pointers. An integer operation converted
 * to float is done in its integer type first.
 * SDCC 4.2 gets 1 - 0.9f wrong: the difference of two floats within a factor of two of each other
 * is exact (0.10000002384185791, bits 3DCCCCD0), SDCC gives 3DCCCCCD, 3 units in the last place
 * off: it drops the low bits of the smaller operand before subtracting (sdcc-known-failures). */
#include "prog.h"

float a, b;
signed char c;
unsigned char uc;
int i;
unsigned int u;
long l;
unsigned long ul;

float xdata fx;
float pdata fp;
struct tagged {
    char tag;
    float v;
};
struct tagged xdata tx;
/* Pointers kept outside DATA, which SMALL needs for the other locals. */
float *xdata g;
struct tagged *xdata t;

static union {
    unsigned long bits;
    float f;
} idata pattern;

static float from_bits(unsigned long bits)
{
    pattern.bits = bits;
    return pattern.f;
}

static void arithmetic(void)
{
    group_begin("float + - * /");
    a = 1.5;
    b = 2.25;
    CHECKF(a + b, 3.75);
    CHECKF(b - a, 0.75);
    CHECKF(a * b, 3.375);
    CHECKF(b / a, 1.5);
    a = 0.1f;
    b = 0.2f;
    CHECKF(a + b, from_bits(0x3E99999AUL));
    CHECKF(a * 3, from_bits(0x3E99999AUL));
    a = 1;
    b = 0.9f;
    CHECKF(a - b, from_bits(0x3DCCCCD0UL));
    CHECKF(a / 3, from_bits(0x3EAAAAABUL));
    a = 2;
    CHECKF(a / 3, from_bits(0x3F2AAAABUL));
    a = 1.1f;
    CHECKF(a * a, from_bits(0x3F9AE148UL));
    a = 100000.0f;
    CHECKF(a / 3, from_bits(0x47023555UL));
    a = 1e10f;
    CHECKF(a + 1, a);
    a = 16777216.0f;
    CHECKF(a + 1, 16777216.0f);
    CHECKF(a + 2, 16777218.0f);
    a = -1.5;
    CHECKF(a + 1.5, 0);
    CHECKF(-a, 1.5);
    a = 65536.0f;
    CHECKF(a * a, 4294967296.0f);
    a = -7.5;
    b = 2.5;
    CHECKF(a / b, -3);
    CHECKF(a * b, -18.75);
    a = 1;
    CHECKF(a / 1024, 0.0009765625);
    a = 0;
    CHECKF(a * -5, 0);
    group_end();
}

#define ORDER(x, y) ((x) < (y) ? -1 : (x) > (y) ? 1 : 0)

/* tamsk compares floats under its default FLOATFUZZY(3): without the lowest three mantissa bits,
 * so 16777216 and 16777218 (one unit in the last place apart) are equal; SDCC compares exactly
 * and orders them. 16777216 and 16777232 (eight units apart) are ordered by both. */
#ifdef __SDCC
#define ORDER_IN_LAST_BITS -1
#else
#define ORDER_IN_LAST_BITS 0
#endif

static void relations(void)
{
    group_begin("float relations");
    a = -1.5;
    b = 2;
    CHECK(a < b, 1);
    CHECK(a <= b, 1);
    CHECK(a > b, 0);
    CHECK(a >= b, 0);
    CHECK(a == b, 0);
    CHECK(a != b, 1);
    a = 2;
    CHECK(a == b, 1);
    CHECK(a <= b, 1);
    CHECK(a >= b, 1);
    CHECK(a < b, 0);
    a = -3;
    b = -2;
    CHECK(ORDER(a, b), -1);
    CHECK(ORDER(b, a), 1);
    a = 0;
    b = -a;
    CHECK(a == b, 1);
    b = 1e-30f;
    CHECK(b > a, 1);
    CHECK(-b < a, 1);
    a = 16777216.0f;
    b = 16777232.0f;
    CHECK(ORDER(a, b), -1);
    b = 16777218.0f;
    CHECK(ORDER(a, b), ORDER_IN_LAST_BITS);
    CHECK(!a, 0);
    a = 0;
    CHECK(!a, 1);
    group_end();
}

static void conversions(void)
{
    group_begin("float conversions");
    a = 3.99f;
    CHECK((int)a, 3);
    a = -3.99f;
    CHECK((int)a, -3);
    CHECK((long)a, -3);
    CHECK((signed char)a, -3);
    a = 1e9f;
    CHECK((long)a, 1000000000L);
    a = -2147483648.0f;
    CHECK((long)a, MIN_LONG);
    a = 3e9f;
    CHECK((unsigned long)a, 3000000000UL);
    a = 65535.9f;
    CHECK((unsigned int)a, 65535u);
    a = 200.7f;
    CHECK((unsigned char)a, 200);
    a = -32768.0f;
    CHECK((int)a, MIN_INT);
    l = 16777217L;
    CHECKF((float)l, 16777216.0f);
    l = 16777219L;
    CHECKF((float)l, 16777220.0f);
    l = -1;
    CHECKF((float)l, -1);
    l = MIN_LONG;
    CHECKF((float)l, -2147483648.0f);
    ul = 0xFFFFFFFFUL;
    CHECKF((float)ul, 4294967296.0f);
    ul = 0x80000001UL;
    CHECKF((float)ul, 2147483648.0f);
    i = MIN_INT;
    CHECKF(i, -32768.0f);
    u = 65535u;
    CHECKF(u, 65535.0f);
    c = -128;
    CHECKF(c, -128.0f);
    uc = 200;
    CHECKF(uc, 200.0f);
    i = -7;
    a = i / 2;
    CHECKF(a, -3);
    a = i / 2.0f;
    CHECKF(a, -3.5);
    group_end();
}

static void steps(void)
{
    group_begin("float steps");
    a = 1.5;
    b = a++;
    CHECKF(b, 1.5);
    CHECKF(a, 2.5);
    b = --a;
    CHECKF(b, 1.5);
    pattern.f = -0.5;
    b = pattern.f++;
    CHECKF(b, -0.5);
    CHECKF(pattern.f, 0.5);
    b = ++pattern.f;
    CHECKF(b, 1.5);
    fx = 10;
    b = fx--;
    CHECKF(b, 10);
    CHECKF(fx, 9);
    fp = 100;
    b = fp++;
    CHECKF(b, 100);
    b = --fp;
    CHECKF(fp, 100);
    g = &fx;
    b = (*g)++;
    CHECKF(b, 9);
    b = --(*g);
    CHECKF(fx, 9);
    tx.v = 7;
    t = &tx;
    b = t->v++;
    CHECKF(b, 7);
    b = --t->v;
    CHECKF(b, 7);
    group_end();
}

/* An integer operation converted to float is done in its integer type first: the mask of a
 * 24-bit ADC reading, a sum that wraps in 32 bits, bitwise operations of two longs. */
static float volts(unsigned long d) { return ((float)(d & 0xFFFFFF) / (1l << 24)) * 2.5; }
static float masked_sum(unsigned long d) { return (float)(d + 1); }

static void integer_operations(void)
{
    group_begin("integer operations converted to float");
    ul = 0x12800000UL;
    CHECKF(volts(ul), 1.25);
    CHECKF(masked_sum(0xFFFFFFFFUL), 0.0);
    ul = 0x0F0F0F0FUL;
    l = 0x00FF00FFL;
    CHECKF((float)(ul & l), 983055.0);
    CHECKF((float)(ul ^ 5), 252645136.0);
    a = ul | 1;
    CHECKF(a, 252645136.0);
    group_end();
}

/* Zero times, divided by or minus a float is computed, not folded: a * 0.0 and 0.0 / a are -0.0
 * for a negative a, 0.0 - a is +0.0 for a = +0.0 (-a would be -0.0). */
static unsigned long to_bits(float f)
{
    pattern.f = f;
    return pattern.bits;
}
static float times_zero(float x) { return x * 0.0; }
static float zero_times(float x) { return 0.0 * x; }
static float zero_divided(float x) { return 0.0 / x; }
static float zero_minus(float x) { return 0.0 - x; }

static void signed_zeros(void)
{
    group_begin("signed zeros of constant identities");
    a = -2;
    CHECK(to_bits(times_zero(a)), 0x80000000UL);
    CHECK(to_bits(zero_times(a)), 0x80000000UL);
    CHECK(to_bits(zero_divided(a)), 0x80000000UL);
    CHECK(to_bits(zero_minus(a)), to_bits(2));
    a = 0;
    CHECK(to_bits(zero_minus(a)), 0UL);
    CHECK(to_bits(times_zero(a)), 0UL);
    group_end();
}

void main(void)
{
    prog_begin("floats: + - * /, relations and conversions");
    arithmetic();
    relations();
    conversions();
    steps();
    integer_operations();
    signed_zeros();
    prog_end();
}

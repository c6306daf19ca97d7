/* A long compared with 0 before a jump: from OPTIMIZE(7) the long is tested where it lies (its
 * four bytes ORed together, or its sign bit) and never loaded into registers for the test. Signed
 * and unsigned longs in DATA and XDATA, a long parameter and a volatile long; == 0, != 0, < 0 and
 * >= 0, each over values with one byte set at each place, -1, the most negative and the largest
 * long. The answers are written out per value, not computed by another compare. */
#include "prog.h"

long dl;
unsigned long dul;
long xdata xl;
volatile long vl;

static unsigned char data_eq(void)
{
    if (dl == 0)
        return 1;
    return 2;
}

static unsigned char data_ne(void)
{
    if (dl != 0)
        return 3;
    return 4;
}

static unsigned char data_lt(void)
{
    if (dl < 0)
        return 5;
    return 6;
}

static unsigned char data_ge(void)
{
    if (dl >= 0)
        return 7;
    return 8;
}

static unsigned char unsigned_eq(void)
{
    if (dul == 0)
        return 1;
    return 2;
}

static unsigned char xdata_ne(void)
{
    if (xl != 0)
        return 3;
    return 4;
}

static unsigned char xdata_lt(void)
{
    if (xl < 0)
        return 5;
    return 6;
}

static unsigned char param_eq(long p)
{
    if (p == 0)
        return 1;
    return 2;
}

static unsigned char param_lt(long p)
{
    if (p < 0)
        return 5;
    return 6;
}

static unsigned char volatile_eq(void)
{
    if (vl == 0)
        return 1;
    return 2;
}

#define VALUES 8
static const long code values[VALUES] = {0, 1, 0x100L, 0x10000L, 0x1000000L, -1L, -2147483647L - 1, 0x7FFFFFFFL};
/* Per value: is it 0 (1 for == 0, else 2), and is it negative (5 for < 0, else 6). */
static const unsigned char code zero[VALUES] = {1, 2, 2, 2, 2, 2, 2, 2};
static const unsigned char code negative[VALUES] = {6, 6, 6, 6, 6, 5, 5, 6};

void main(void)
{
    unsigned char i;
    prog_begin("long tests against 0: in place from OPTIMIZE(7)");
    group_begin("long zero");
    for (i = 0; i < VALUES; i++) {
        case_begin(i);
        dl = values[i];
        dul = (unsigned long)values[i];
        xl = values[i];
        vl = values[i];
        CHECK(data_eq(), zero[i]);
        CHECK(data_ne(), zero[i] == 1 ? 4 : 3);
        CHECK(data_lt(), negative[i]);
        CHECK(data_ge(), negative[i] == 5 ? 8 : 7);
        CHECK(unsigned_eq(), zero[i]);
        CHECK(xdata_ne(), zero[i] == 1 ? 4 : 3);
        CHECK(xdata_lt(), negative[i]);
        CHECK(param_eq(values[i]), zero[i]);
        CHECK(param_lt(values[i]), negative[i]);
        CHECK(volatile_eq(), zero[i]);
    }
    group_end();
    prog_end();
}

/* Long products of values that fit in an int: chars and ints widened to long, and int-sized
 * constants, at the edges of both signs; unsigned long products of unsigned chars, unsigned ints
 * and constants below 10000H, up to the largest 65535 * 65535. The products were computed by
 * hand. */
#include "prog.h"

int a, m;
char c;
unsigned char u;
long r;
unsigned int ua, ub;
unsigned long ur;

/* The operands come from a call, so that no optimiser level knows their values. */
static void set_unsigned(unsigned int x, unsigned int y, unsigned char z)
{
    ua = x;
    ub = y;
    u = z;
}

static void int_by_int(void)
{
    group_begin("int by int");
    a = -1;
    m = -1;
    r = (long)a * m;
    CHECK(r, 1L);
    a = 32767;
    m = 32767;
    r = (long)a * m;
    CHECK(r, 1073676289L);
    a = -32768;
    m = 32767;
    r = (long)a * m;
    CHECK(r, -1073709056L);
    a = -32768;
    m = -32768;
    r = (long)a * m;
    CHECK(r, 1073741824L);
    a = 1234;
    m = -2;
    r = (long)a * (long)m;
    CHECK(r, -2468L);
    group_end();
}

static void with_chars_and_constants(void)
{
    group_begin("chars and constants");
    a = -300;
    r = (long)a * 1000;
    CHECK(r, -300000L);
    r = (long)a * -32768;
    CHECK(r, 9830400L);
    c = -5;
    u = 200;
    r = (long)c * u;
    CHECK(r, -1000L);
    a = 1234;
    c = -100;
    r = (long)a * (long)c;
    CHECK(r, -123400L);
    u = 255;
    r = (long)u * (long)u;
    CHECK(r, 65025L);
    group_end();
}

static void unsigned_words(void)
{
    group_begin("unsigned words");
    set_unsigned(65535, 65535, 200);
    ur = (unsigned long)ua * ub;
    CHECK(ur, 0xFFFE0001UL);
    ur = (unsigned long)u * ua;
    CHECK(ur, 13107000UL);
    set_unsigned(40000, 2, 255);
    ur = (unsigned long)ua * 50000u;
    CHECK(ur, 2000000000UL);
    ur = ua * 60000UL;
    CHECK(ur, 2400000000UL);
    ur = (unsigned long)u * 65535u;
    CHECK(ur, 16711425UL);
    ur = 3UL * ub;
    CHECK(ur, 6UL);
    ur = (unsigned long)u * u;
    CHECK(ur, 65025UL);
    group_end();
}

static unsigned int xdata words[4];
static unsigned char xdata k;

/* An array element is read where the product uses it (through DPTR), not in registers. */
static void elements(void)
{
    group_begin("elements read in place");
    words[1] = 40000;
    words[2] = 65535;
    k = 1;
    set_unsigned(3, 65535, 7);
    ur = (unsigned long)words[k & 3] * (unsigned long)ub;
    CHECK(ur, 2621400000UL);
    ur = (unsigned long)words[(k + 1) & 3] * (unsigned long)ua;
    CHECK(ur, 196605UL);
    group_end();
}

void main(void)
{
    prog_begin("long_products: long products of int-sized values");
    int_by_int();
    with_chars_and_constants();
    unsigned_words();
    elements();
    prog_end();
}

/* Long products of values that fit in an int: chars and ints widened to long, and int-sized
 * constants, at the edges of both signs; unsigned long products of unsigned chars, unsigned ints
 * and constants below 10000H, up to the largest 65535 * 65535, also of elements read from XDATA;
 * an int widened to a long passed beside one XDATA element given twice. The products were computed
 * by hand. */
#include "prog.h"

int a, b;
char c;
unsigned char u;
long r;
unsigned int ua, ub;
unsigned long ur;
unsigned int xdata xw[4];
unsigned char xdata xb[4];
unsigned int xdata *xp;
unsigned char k;
int w;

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
    b = -1;
    r = (long)a * b;
    CHECK(r, 1L);
    a = 32767;
    b = 32767;
    r = (long)a * b;
    CHECK(r, 1073676289L);
    a = -32768;
    b = 32767;
    r = (long)a * b;
    CHECK(r, -1073709056L);
    a = -32768;
    b = -32768;
    r = (long)a * b;
    CHECK(r, 1073741824L);
    a = 1234;
    b = -2;
    r = (long)a * (long)b;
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

/* A word or byte read through DPTR from an indexed XDATA element is moved into the routine's
 * registers through A (MOVX). */
static void xdata_operands(void)
{
    group_begin("xdata operands");
    set_unsigned(40000, 2, 3);
    xw[1] = 65535;
    xb[1] = 250;
    xp = &xw[1];
    k = u - 2;
    ur = (unsigned long)*xp * (unsigned long)ub;
    CHECK(ur, 131070UL);
    ur = (unsigned long)ua * *xp;
    CHECK(ur, 2621400000UL);
    ur = (unsigned long)xb[k] * ua;
    CHECK(ur, 10000000UL);
    group_end();
}

static long mixed(long x, unsigned int a, unsigned long b) { return x - a + (long)(b << 8); }

/* An int widened to a long beside an XDATA element passed twice, as an unsigned int and an
 * unsigned long (the element's address is made once). */
static void one_element_twice(void)
{
    group_begin("one xdata element twice");
    w = -300;
    k = 6;
    xb[2] = 0xC8;
    CHECK(mixed(w, xb[k & 3], xb[k & 3]), -300L - 200 + 51200);
    group_end();
}

void main(void)
{
    prog_begin("long_products: long products of int-sized values");
    int_by_int();
    with_chars_and_constants();
    unsigned_words();
    xdata_operands();
    one_element_twice();
    prog_end();
}

/* Conversions between char, int and long, signed and unsigned: widening keeps the value (sign
 * extension for signed sources, zeros for unsigned ones), narrowing keeps the low bits (two's
 * complement on both compilers), by casts, assignments, parameters and return values. */
#include "prog.h"

signed char c;
unsigned char uc;
int i;
unsigned int u;
long l;
unsigned long ul;

static long widen_char(signed char v)
{
    return v;
}

static unsigned long widen_uint(unsigned int v)
{
    return v;
}

static signed char narrow_long(long v)
{
    return (signed char)v;
}

static unsigned int narrow_to_uint(long v)
{
    return (unsigned int)v;
}

static void widening(void)
{
    group_begin("widening");
    c = -1;
    i = c;
    CHECK(i, -1);
    u = c;
    CHECK(u, 0xFFFFu);
    l = c;
    CHECK(l, -1);
    ul = c;
    CHECK(ul, 0xFFFFFFFFUL);
    c = -128;
    CHECK((int)c, -128);
    CHECK((long)c, -128);
    CHECK((unsigned long)c, 0xFFFFFF80UL);
    c = 127;
    CHECK((unsigned int)c, 127);
    uc = 0xFF;
    i = uc;
    CHECK(i, 255);
    l = uc;
    CHECK(l, 255);
    ul = uc;
    CHECK(ul, 255);
    uc = 0x80;
    CHECK((int)uc, 128);
    i = -2;
    l = i;
    CHECK(l, -2);
    ul = i;
    CHECK(ul, 0xFFFFFFFEUL);
    i = MIN_INT;
    CHECK((long)i, -32768L);
    u = 0xFFFF;
    l = u;
    CHECK(l, 65535L);
    u = 0x8000;
    CHECK((long)u, 32768L);
    CHECK((unsigned long)u, 0x8000UL);
    group_end();
}

static void narrowing(void)
{
    group_begin("narrowing");
    i = 0x1280;
    c = i;
    CHECK(c, -128);
    uc = i;
    CHECK(uc, 0x80);
    i = -129;
    c = (signed char)i;
    CHECK(c, 127);
    i = 255;
    CHECK((signed char)i, -1);
    l = 0x12345678L;
    i = (int)l;
    CHECK(i, 0x5678);
    c = (signed char)l;
    CHECK(c, 0x78);
    uc = (unsigned char)(l >> 8);
    CHECK(uc, 0x56);
    l = 0x0001FFFFL;
    CHECK((int)l, -1);
    CHECK((unsigned int)l, 0xFFFFu);
    l = -65536L;
    CHECK((int)l, 0);
    ul = 0xFFFF8000UL;
    i = (int)ul;
    CHECK(i, MIN_INT);
    CHECK((unsigned char)ul, 0);
    u = 0xFF7F;
    CHECK((signed char)u, 127);
    CHECK((unsigned char)(u >> 8), 0xFF);
    group_end();
}

static void signedness(void)
{
    group_begin("signedness");
    c = -56;
    uc = (unsigned char)c;
    CHECK(uc, 200);
    c = (signed char)uc;
    CHECK(c, -56);
    i = -1000;
    u = (unsigned int)i;
    CHECK(u, 64536u);
    i = (int)u;
    CHECK(i, -1000);
    l = MIN_LONG;
    ul = (unsigned long)l;
    CHECK(ul, 0x80000000UL);
    l = (long)ul;
    CHECK(l, MIN_LONG);
    /* In an operation the int converts to unsigned int: -1 is 65535. */
    i = -1;
    u = 1;
    CHECK(i < u, 0);
    CHECK(i + u, 0);
    /* An unsigned int converts to long with its value. */
    u = 65535u;
    l = -1;
    CHECK(u > l, 1);
    group_end();
}

static void calls(void)
{
    group_begin("conversions at calls");
    CHECK(widen_char(-7), -7);
    c = -128;
    CHECK(widen_char(c), -128);
    CHECK(widen_uint(0xFFFF), 0xFFFFL);
    CHECK(narrow_long(0x7FFFFF80L), -128);
    CHECK(narrow_long(-1), -1);
    CHECK(narrow_to_uint(-1), 0xFFFFu);
    CHECK(narrow_to_uint(0x12345678L), 0x5678);
    uc = 200;
    CHECK(widen_char((signed char)uc), -56);
    CHECK(widen_uint(uc), 200);
    group_end();
}

/* An operation with an unsigned constant that leaves the value as it is (| 0U, + 0U, * 1U, / 1U)
 * still converts a signed operand to unsigned: -1 becomes 65535. */
static void unsigned_identities(void)
{
    group_begin("identities with unsigned constants");
    i = -1;
    CHECK((long)(i | 0U), 65535L);
    CHECK((long)(i ^ 0U), 65535L);
    CHECK((long)(i + 0U), 65535L);
    CHECK((long)(0U + i), 65535L);
    CHECK((long)(i - 0U), 65535L);
    CHECK((long)(i * 1U), 65535L);
    CHECK((long)(i / 1U), 65535L);
    CHECK((long)(i + 1U - 1U), 65535L);
    CHECK((i | 0U) >= 1, 1);
    CHECK((i + 0U) / 2, 32767);
    CHECK((long)(i << 0U), -1L);
    CHECK((long)(i | 0), -1L);
    group_end();
}

/* A floating value converted to a bit is 1 unless it compares equal to 0. */
static bit flag;
static float half = 0.5f;

static void floats_to_bits(void)
{
    group_begin("floating values to bits");
    flag = 0.5;
    CHECK(flag, 1);
    flag = 0.0;
    CHECK(flag, 0);
    flag = -0.25;
    CHECK(flag, 1);
    flag = 1e-20;
    CHECK(flag, 1);
    flag = 0;
    flag = half;
    CHECK(flag, 1);
    group_end();
}

void main(void)
{
    prog_begin("conversions: char, int and long of both signs");
    widening();
    narrowing();
    signedness();
    calls();
    unsigned_identities();
    floats_to_bits();
    prog_end();
}

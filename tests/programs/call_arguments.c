/* Where arguments reach their parameters: a char in R7, R5 and R3, an int or a two-byte pointer in
 * R6/R7, R4/R5 and R2/R3, a one-byte pointer as a char, a long in R4..R7, a generic pointer in
 * R1..R3; the parameters that go to the function's parameter block (the fourth and later, one
 * whose registers an earlier one holds, and every one after it), with constants and globals as
 * arguments (passed_arguments.c passes parameters and results of calls). Each callee notes what
 * arrived in seen[], a pointer the byte it points at; the values were worked out by hand. The
 * globals lie in IDATA and XDATA (at OPTIMIZE(0), where no function's data is overlaid, the
 * parameters fill DATA in SMALL and the PDATA page beside the reentrant stack in COMPACT), but
 * for a generic pointer in DATA, which is read again from there when its registers are taken. */
#include "prog.h"

static unsigned long xdata seen[4];

static const unsigned char code cbytes[4] = { 0xC0, 0xC1, 0xC2, 0xC3 };
static unsigned char xdata xbytes[4] = { 0xA0, 0xA1, 0xA2, 0xA3 };
static unsigned char pdata pbytes[4] = { 0x50, 0x51, 0x52, 0x53 };
static unsigned char idata ibytes[4] = { 0x90, 0x91, 0x92, 0x93 };
static unsigned char data dbytes[4] = { 0xD0, 0xD1, 0xD2, 0xD3 };

static unsigned char idata gc = 0x3C;
static int idata gi = -1234;
static unsigned int xdata gu = 600;
static long xdata gl = -100000L;
static const unsigned char *data gp = cbytes + 3;
static const unsigned char *xdata gq = xbytes + 2;

/* What a callee notes of its parameters, and the checks of it. */
#define NOTE2(a, b) \
    seen[0] = (a); \
    seen[1] = (b)
#define NOTE3(a, b, c) \
    NOTE2(a, b); \
    seen[2] = (c)
#define SEEN2(a, b) \
    CHECK(seen[0], a); \
    CHECK(seen[1], b)
#define SEEN3(a, b, c) \
    SEEN2(a, b); \
    CHECK(seen[2], c)

/* Three parameters in registers each. */
static void chars3(unsigned char a, unsigned char b, unsigned char c)
{
    NOTE3(a, b, c);
}

static void ints3(int a, int b, int c)
{
    NOTE3(a, b, c);
}

static void char_int_char(unsigned char a, int b, unsigned char c)
{
    NOTE3(a, b, c);
}

static void char_ptr(unsigned char a, const unsigned char *p)
{
    NOTE2(a, *p);
}

static void spaces3(const unsigned char xdata *p, const unsigned char code *q, const unsigned char idata *r)
{
    NOTE3(*p, *q, *r);
}

static void bytes3(const unsigned char idata *p, const unsigned char pdata *q, const unsigned char data *r)
{
    NOTE3(*p, *q, *r);
}

/* A parameter whose registers an earlier one holds goes to the parameter block, and so does every
 * one after it. */
static void long_char_int(long a, unsigned char b, int c)
{
    NOTE3(a, b, c);
}

static void char_long(unsigned char a, long b)
{
    NOTE2(a, b);
}

static void int_int_long(int a, int b, long c)
{
    NOTE3(a, b, c);
}

static void ptr_char_int(const unsigned char *p, unsigned char b, int c)
{
    NOTE3(*p, b, c);
}

static void ptr_ptr(const unsigned char *p, const unsigned char *q)
{
    NOTE2(*p, *q);
}

static void ptrs3(const unsigned char *p, const unsigned char *q, const unsigned char *r)
{
    NOTE3(*p, *q, *r);
}

/* The fourth parameter goes to the block. */
static void chars4(unsigned char a, unsigned char b, unsigned char c, signed char d)
{
    NOTE3(a, b, c);
    seen[3] = d;
}

static void register_placements(void)
{
    group_begin("three parameters in registers");
    chars3(0x81, 0x42, gc);
    SEEN3(0x81, 0x42, 0x3C);
    ints3(-2, gi, 0x7FFF);
    SEEN3(-2, -1234, 0x7FFF);
    char_int_char(gc, (int)gu, 0xFE);
    SEEN3(0x3C, 600, 0xFE);
    char_ptr(9, gp);
    SEEN2(9, 0xC3);
    spaces3(xbytes + 3, cbytes, ibytes + 1);
    SEEN3(0xA3, 0xC0, 0x91);
    bytes3(ibytes + 2, pbytes + 1, dbytes + 3);
    SEEN3(0x92, 0x51, 0xD3);
    group_end();
}

static void parameter_blocks(void)
{
    group_begin("parameters in the parameter block");
    long_char_int(0x12345678L, 0x9A, -2);
    SEEN3(0x12345678L, 0x9A, -2);
    long_char_int(gl, gc, gi);
    SEEN3(-100000L, 0x3C, -1234);
    char_long(0x55, -70000L);
    SEEN2(0x55, -70000L);
    int_int_long(1, gi, gl);
    SEEN3(1, -1234, -100000L);
    ptr_char_int(xbytes + 1, 0x66, 0x4321);
    SEEN3(0xA1, 0x66, 0x4321);
    ptr_ptr(xbytes, ibytes);
    SEEN2(0xA0, 0x90);
    ptr_ptr(gp, gq);
    SEEN2(0xC3, 0xA2);
    ptr_ptr(gq, gp);
    SEEN2(0xA2, 0xC3);
    ptrs3(dbytes, cbytes + 1, pbytes + 2);
    SEEN3(0xD0, 0xC1, 0x52);
    chars4(1, 2, gc, -4);
    SEEN3(1, 2, 0x3C);
    CHECK(seen[3], -4);
    group_end();
}

void main(void)
{
    prog_begin("call_arguments: arguments in registers and parameter blocks");
    register_placements();
    parameter_blocks();
    prog_end();
}

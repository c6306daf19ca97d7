/* Results of byte and word arithmetic and logic stored right away into variables in IDATA, PDATA
 * and XDATA: operands from parameters, read through pointers into XDATA and PDATA (also as the
 * right operand of an operation that may take its operands the other way round), a carry and a
 * borrow running from the low into the high byte, and bytes a mask clears or keeps. */
#include "prog.h"

unsigned char xdata xc;
unsigned char idata ic;
unsigned char pdata pc;
int xdata xi;
int idata ii;
int pdata pi;

unsigned char xdata x_byte;
unsigned char pdata p_byte;
int xdata x_word;
unsigned char xdata *cp;
unsigned char pdata *pp;
int xdata *wp;

static void bytes(unsigned char a, unsigned char b)
{
    xc = a + b;
    ic = a - b;
    pc = a ^ b;
}

/* The right operand is read through DPTR or R0/R1 into A. */
static void bytes_through_pointers(unsigned char a)
{
    xc = a + *cp;
    ic = a | *cp;
    pc = a & *pp;
}

static void words(int a, int b)
{
    xi = a + b;
    ii = a - b;
    pi = a & 0xFF00;
}

/* The word read through DPTR is an operand while the result goes into IDATA, XDATA or PDATA. */
static void words_through_pointer(int a)
{
    ii = a + *wp;
    xi = a + *wp;
    pi = a - *wp;
}

/* Words read through an XDATA or CODE pointer and added into a local (in PDATA in COMPACT, in
 * DATA or XDATA otherwise) and into an IDATA and a PDATA variable: the addend is read first, as
 * ADD reaches no MOVX or MOVC operand and the variable's address takes R0. */
static int code cwords[3] = {1000, -3, 7};
static int xdata xwords[3] = {-500, 20, 32000};
static int sum_xdata(int xdata *p)
{
    int s = 0;
    s += *p++;
    s += *p++;
    return s;
}
static int sum_code(int code *p)
{
    int s = 0;
    s += *p++;
    s += *p++;
    return s;
}

static void words_added_from_pointers(void)
{
    int xdata *xp = xwords + 1;
    int code *cq = cwords;
    group_begin("words added from XDATA and CODE");
    CHECK(sum_xdata(xwords), -480);
    CHECK(sum_code(cwords), 997);
    ii = 5;
    ii += *xp;
    CHECK(ii, 25);
    pi = 1;
    pi += *cq;
    CHECK(pi, 1001);
    group_end();
}

void main(void)
{
    prog_begin("variable_stores: results stored straight into variables");
    cp = &x_byte;
    pp = &p_byte;
    wp = &x_word;
    x_byte = 0x5A;
    p_byte = 0x0F;
    x_word = 0x1234;
    group_begin("bytes");
    bytes(200, 100);
    CHECK(xc, 44);
    CHECK(ic, 100);
    CHECK(pc, 0xAC);
    bytes_through_pointers(0x83);
    CHECK(xc, 0xDD);
    CHECK(ic, 0xDB);
    CHECK(pc, 0x03);
    group_end();
    group_begin("words");
    words(1000, -300);
    CHECK(xi, 700);
    CHECK(ii, 1300);
    CHECK(pi, 0x0300);
    words(255, -1);
    CHECK(xi, 254);
    CHECK(ii, 256);
    CHECK(pi, 0);
    words_through_pointer(-2);
    CHECK(ii, 0x1232);
    CHECK(xi, 0x1232);
    CHECK(pi, -0x1236);
    group_end();
    words_added_from_pointers();
    prog_end();
}

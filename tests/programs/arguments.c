/* How values reach a function and a variable: bytes of a CODE table passed as register and memory
 * parameters, a function of another module with a memory parameter block (progio.c's out_hex,
 * reached through its ?_OUT_HEX?BYTE block), pointer variables of every space stepped while they
 * are read (*p++, *++p, *p--), longs read from each space into both register groups, and the
 * special function registers read and written (the serial port of every check does that too). */
#include "prog.h"

SFR(TH0, 0x8C);

static const char code letters[] = "tamsk";
static const unsigned char code squares[] = { 0, 1, 4, 9, 16, 25, 36, 49 };

unsigned char text[4];
unsigned char idata itext[4];
unsigned char xdata xtext[4];
unsigned char pdata ptext[4];
long idata ilong;
long xdata xlong;
long pdata plong;

static unsigned char second_of(unsigned char a, unsigned char b) { return a == 0xFF ? 0 : b; }

/* The arguments after the third go through the memory parameter block. */
static long weigh(long w, unsigned char x, unsigned char y, unsigned char z, unsigned char v)
{
    return w + x + (y << 1) + (z << 2) + (v << 3);
}

static unsigned int sum_up(const unsigned char *p, unsigned char n)
{
    unsigned int s = 0;
    while (n--)
        s += *p++;
    return s;
}

/* A reentrant function's arguments go into places made on its stack: in LARGE each place is made
 * on the XDATA stack through DPTR, after the CODE element read through DPTR for it. */
static const int code offsets[] = { 0, -1, 300 };
static long shifted(long v, unsigned char n) reentrant { return v << n; }
static int offset_by(int v, unsigned char k) reentrant { return v + k; }

static void code_bytes_reentrant(void)
{
    unsigned char i;
    group_begin("CODE elements as reentrant arguments");
    for (i = 0; i < 4; ++i) {
        case_begin(i);
        CHECK(shifted(1L, squares[i]), 1L << (i * i));
    }
    for (i = 0; i < 3; ++i) {
        case_begin(i);
        CHECK(offset_by(offsets[i], i), offsets[i] + i);
    }
    group_end();
}

static void code_bytes(void)
{
    unsigned char i;
    group_begin("CODE bytes as arguments");
    for (i = 0; i < 8; ++i) {
        case_begin(i);
        CHECK(second_of(i, squares[i & 7]), i * i);
    }
    group_end();
    group_begin("calls with a parameter block");
    CHECK(weigh(1000, squares[1], squares[2], squares[3], squares[4]), 1000 + 1 + 8 + 36 + 128);
    CHECK(sum_up(squares, 8), 140);
    CHECK(letters[3], 's');
    group_end();
}

static void stepped_pointers(void)
{
    unsigned char *p;
    unsigned char idata *ip = itext;
    unsigned char xdata *xp = xtext;
    unsigned char pdata *pp = ptext;
    unsigned char k;
    group_begin("stepped pointers");
    for (k = 0; k < 4; ++k) {
        text[k] = k + 1;
        itext[k] = k + 11;
        xtext[k] = k + 21;
        ptext[k] = k + 31;
    }
    p = text;
    CHECK(*p++, 1);
    CHECK(*p++, 2);
    CHECK(*++p, 4);
    CHECK(*p--, 4);
    CHECK(*p, 3);
    CHECK(*ip++, 11);
    CHECK(*++ip, 13);
    CHECK(*xp++, 21);
    CHECK(*++xp, 23);
    CHECK(*pp++, 31);
    CHECK(*++pp, 33);
    p = xtext;
    CHECK(*p++, 21);
    CHECK(sum_up(itext, 4), 11 + 12 + 13 + 14);
    CHECK(sum_up(ptext, 4), 31 + 32 + 33 + 34);
    group_end();
}

static void longs_in_spaces(void)
{
    group_begin("longs in every space");
    ilong = 0x12345678L;
    xlong = -0x789ABCL;
    plong = 0x7FFFFFFFL;
    CHECK(ilong - xlong, 0x12345678L + 0x789ABCL);
    CHECK(plong - ilong, 0x7FFFFFFFL - 0x12345678L);
    CHECK(xlong + plong, 0x7FFFFFFFL - 0x789ABCL);
    CHECK(ilong == xlong, 0);
    group_end();
}

static void special_registers(void)
{
    group_begin("special function registers");
    TH0 = 0x5A;
    CHECK(TH0, 0x5A);
    TH0 = TH0 ^ 0xFF;
    CHECK(TH0, 0xA5);
    group_end();
}

static unsigned long taken_long[2];
static char taken_first[2];
static int taken_int[2];
static unsigned char taken_calls;
static unsigned long five_long = 5;

/* A long and a pointer take the argument registers, so the int goes to the parameter's memory. */
static void take_three(unsigned long v, const char *s, int n)
{
    taken_long[taken_calls] = v;
    taken_first[taken_calls] = s[0];
    taken_int[taken_calls] = n;
    ++taken_calls;
}

/* The int argument is a local that is read again for the second call: it must reach the
 * parameter's memory as its value, whatever register holds it in between. */
static void int_after_long_and_pointer(void)
{
    int zero = 0;
    group_begin("int argument after a long and a pointer");
    take_three(five_long, "g", zero);
    take_three(five_long, "h", zero - 7);
    CHECK(taken_long[0], 5);
    CHECK(taken_first[0], 'g');
    CHECK(taken_int[0], 0);
    CHECK(taken_long[1], 5);
    CHECK(taken_first[1], 'h');
    CHECK(taken_int[1], -7);
    group_end();
}

void main(void)
{
    prog_begin("arguments: parameters, stepped pointers, longs in every space");
    code_bytes();
    code_bytes_reentrant();
    stepped_pointers();
    longs_in_spaces();
    special_registers();
    int_after_long_and_pointer();
    out_str("out_hex of another module: ");
    out_hex(0xC0FFEE42L, 8);
    out_newline();
    prog_end();
}

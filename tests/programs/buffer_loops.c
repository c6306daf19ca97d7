/* Loops over buffers as firmware writes them, through pointers into one memory space: CRCs whose
 * bit step is a conditional expression, sums through pointers stepped by *p++, a rotate-and-xor
 * hash, and functions whose locals take every register. Each function is compiled at the level
 * where its counters, pointers and sums become register variables (#pragma OPTIMIZE), whatever
 * the level of the run. The CRC values are the published check values over "123456789"; the
 * other expected values are worked out in the comments. */
#include "prog.h"

static const unsigned char code c_text[] = "123456789";
static unsigned char xdata x_text[9];
static unsigned char idata i_text[9];
static unsigned char data d_bytes[4];
static unsigned char pdata p_bytes[4];
static const unsigned char code c_bytes[4] = { 0x11, 0x22, 0x44, 0x88 };

static char g;

#ifndef __SDCC
#pragma OPTIMIZE(4)
#endif
/* CRC-16/MODBUS: the conditional's value of one arm waits in the join's registers while the
 * other arm is made, beside the sum, the pointer and both counters in registers. */
static unsigned int crc16_modbus(const unsigned char code *p, unsigned char n)
{
    unsigned int c = 0xFFFF;
    unsigned char i;
    while (n--) {
        c ^= *p++;
        for (i = 0; i < 8; i++)
            c = (c & 1) ? (c >> 1) ^ 0xA001 : c >> 1;
    }
    return c;
}

/* CRC-8 (polynomial 07H) through a code, an xdata and an idata pointer that live in registers
 * and are stepped there. */
static unsigned char crc8_code(const unsigned char code *p, unsigned char n)
{
    unsigned char c = 0, i;
    while (n--) {
        c ^= *p++;
        for (i = 0; i < 8; i++)
            c = (c & 0x80) ? (unsigned char)((c << 1) ^ 0x07) : (unsigned char)(c << 1);
    }
    return c;
}

static unsigned char crc8_xdata(const unsigned char xdata *p, unsigned char n)
{
    unsigned char c = 0, i;
    while (n--) {
        c ^= *p++;
        for (i = 0; i < 8; i++)
            c = (c & 0x80) ? (unsigned char)((c << 1) ^ 0x07) : (unsigned char)(c << 1);
    }
    return c;
}

static unsigned char crc8_idata(const unsigned char idata *p, unsigned char n)
{
    unsigned char c = 0, i;
    while (n--) {
        c ^= *p++;
        for (i = 0; i < 8; i++)
            c = (c & 0x80) ? (unsigned char)((c << 1) ^ 0x07) : (unsigned char)(c << 1);
    }
    return c;
}

/* Sums through pointers of every space kept in registers: stepped by *p++, by p += 2 and set
 * from another pointer. */
static unsigned int sum_code(const unsigned char code *p, unsigned char n)
{
    unsigned int s = 0;
    while (n--)
        s += *p++;
    return s;
}

static unsigned int sum_pdata(const unsigned char pdata *p, unsigned char n)
{
    unsigned int s = 0;
    while (n--)
        s += *p++;
    return s;
}

static unsigned int sum_data_even(const unsigned char data *p, unsigned char n)
{
    unsigned int s = 0;
    const unsigned char data *q;
    while (n--) {
        q = p;
        s = s * 2 + *q;
        p += 2;
    }
    return s;
}

/* A rotate-and-xor hash: c << 9 is pushed while c >> 7 is shifted in R6/R7, and must come back
 * into a register pair beside the hash, the pointer and the counter in registers. */
static unsigned int rotate_hash(const unsigned char idata *p, unsigned char n)
{
    unsigned int c = 0x2DEB;
    unsigned char b;
    while (n--) {
        b = *p++;
        c = (unsigned int)((c << 9) | (c >> 7));
        c ^= b;
    }
    return c;
}

/* Seven bytes in registers (the parameter arrives in R7) and a quotient stored into one of them:
 * it is made in the variable's own register, as no other register is left. */
static void every_register(char c7)
{
    char c1, c2, c3, c4, c5, c6, c8;
    c1 = g;
    c2 = g;
    c3 = g;
    c4 = g;
    c5 = g;
    c6 = g;
    c7 /= g;
    c8 = g;
    g = c1;
    g = c2;
    g = c3;
    g = c4;
    g = c5;
    g = c6;
    g = c8;
    g = c7;
}

#ifndef __SDCC
#pragma OPTIMIZE(7)
#endif
static unsigned long checked;

/* A call whose third argument goes to the parameter block (in XDATA in LARGE) while R1..R7 hold
 * the first two: the int read for it, which found no free register pair, was given DPTR, and the
 * store into the block points DPTR at it first. */
static void take(unsigned long v, const char *name, int flag)
{
    checked = v + (unsigned char)name[0] + flag;
}

static int flag_word;
static unsigned long xdata values[2];

static void pass_three(void)
{
    unsigned char k;
    for (k = 0; k < 2; k++)
        take(values[k], "ab", flag_word);
}

#ifndef __SDCC
#pragma OPTIMIZE(9)
#endif
/* A checksum folded by calls that pass a long, a name and an int flag (the flag to the parameter
 * block in LARGE), as generated test programs end: at OPTIMIZE(9) the argument set-up that the
 * calls share becomes common code, where the flag was stored as the block's address. */
static unsigned long folded;
static unsigned int named;

static void fold(unsigned long v, const char *name, int flag)
{
    folded += v;
    if (flag)
        named += (unsigned char)name[0];
}

static long f_longs[3] = { 0x11223344L, -2L, 0x7F000001L };
static int f_ints[2][2] = { { 1, -1 }, { 300, -300 } };
static unsigned char f_byte = 0xC3;

static void fold_all(int verbose)
{
    unsigned char i, j;
    for (i = 0; i < 3; i++)
        fold(f_longs[i], "alpha", verbose);
    for (i = 0; i < 2; i++)
        for (j = 0; j < 2; j++)
            fold(f_ints[i][j], "beta", verbose);
    fold(f_byte, "gamma", verbose);
}

#ifndef __SDCC
#pragma OPTIMIZE(4)
#endif
void main(void)
{
    unsigned char k;
    prog_begin("buffer_loops: CRCs, sums and hashes through pointers in registers");

    group_begin("CRC with a conditional value at OPTIMIZE(4)");
    for (k = 0; k < 9; k++) {
        x_text[k] = c_text[k];
        i_text[k] = c_text[k];
    }
    CHECK(crc16_modbus(c_text, 9), 0x4B37);
    CHECK(crc8_code(c_text, 9), 0xF4);
    CHECK(crc8_xdata(x_text, 9), 0xF4);
    CHECK(crc8_idata(i_text, 9), 0xF4);
    /* CRC-8 of "1": 31H shifted through the polynomial eight times gives 97H. */
    CHECK(crc8_code(c_text, 1), 0x97);
    CHECK(crc8_code(c_text, 0), 0);
    group_end();

    group_begin("pointers stepped in registers at OPTIMIZE(4)");
    for (k = 0; k < 4; k++) {
        d_bytes[k] = (unsigned char)(k + 1);
        p_bytes[k] = (unsigned char)(0xF0 + k);
    }
    /* 11H + 22H + 44H + 88H = 0FFH; 0F0H + 0F1H + 0F2H + 0F3H = 3C6H. */
    CHECK(sum_code(c_bytes, 4), 0xFF);
    CHECK(sum_pdata(p_bytes, 4), 0x3C6);
    /* d_bytes[0] and [2]: (0 * 2 + 1) * 2 + 3 = 5. */
    CHECK(sum_data_even(d_bytes, 2), 5);
    group_end();

    group_begin("rotation pushed beside register variables at OPTIMIZE(4)");
    /* 2DEBH rotated left by 9 is 0D65BH (2DEBH << 9 = 0D600H, 2DEBH >> 7 = 5BH), ^ 31H = 0D66AH;
     * rotated again: 0D400H | 1ACH = 0D5ACH, ^ 32H = 0D59EH. */
    CHECK(rotate_hash(i_text, 1), 0xD66A);
    CHECK(rotate_hash(i_text, 2), 0xD59E);
    CHECK(rotate_hash(i_text, 0), 0x2DEB);
    group_end();

    group_begin("every register a variable at OPTIMIZE(4)");
    g = 7;
    every_register(100);
    CHECK(g, 14);
    g = -7;
    every_register(100);
    CHECK(g, -14);
    group_end();

    group_begin("word argument into the parameter block at OPTIMIZE(7)");
    values[0] = 0x10000UL;
    values[1] = 0x20000UL;
    flag_word = 0x1234;
    pass_three();
    /* 20000H + 'a' (61H) + 1234H. */
    CHECK(checked, 0x21295UL);
    flag_word = 0;
    pass_three();
    CHECK(checked, 0x20061UL);
    group_end();

    group_begin("calls from common code at OPTIMIZE(9)");
    /* 11223344H + 0FFFFFFFEH + 7F000001H = 90223343H (mod 2^32); the ints add up to 0; + 0C3H. */
    folded = 0;
    named = 0;
    fold_all(0);
    CHECK(folded, 0x90223406UL);
    CHECK(named, 0);
    /* 3 * 'a' (61H) + 4 * 'b' (62H) + 'g' (67H) = 123H + 188H + 67H = 312H. */
    fold_all(1);
    CHECK(named, 0x312);
    group_end();

    prog_end();
}

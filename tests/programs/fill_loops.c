/* Counting loops that store one constant into consecutive array elements: from OPTIMIZE(4) each
 * becomes one block fill (a byte stored count times from the array's address), in every memory
 * space, with counts of 256 bytes and more, a start above 0 and the loop variable's final value
 * read after the loop. The elements around each filled range keep their values. */
#include "prog.h"

static unsigned char data dbytes[12];
static unsigned char idata ibytes[12];
static unsigned char pdata pbytes[12];
static unsigned char xdata xbytes[302];
static int xdata xwords[202];
static long xdata xlongs[6];

static void mark(unsigned char xdata *p, unsigned int n)
{
    unsigned int k;
    for (k = 0; k < n; ++k)
        p[k] = 0x5A;
}

/* The bytes from..to-1 of p hold value, the others 5AH: the number of bytes that do not. */
static unsigned int wrong_bytes(const unsigned char *p, unsigned int n, unsigned int from, unsigned int to,
                                unsigned char value)
{
    unsigned int k, wrong = 0;
    for (k = 0; k < n; ++k)
        if (p[k] != (k >= from && k < to ? value : 0x5A))
            ++wrong;
    return wrong;
}

/* Each loop in a function of its own, so that its variable lives in a register (none is
 * called during the loop); the function returns the variable's final value. */
static unsigned char fill_data(void)
{
    unsigned char i;
    for (i = 1; i < 11; i++)
        dbytes[i] = 7;
    return i;
}

static unsigned char fill_idata(void)
{
    unsigned char i;
    for (i = 0; i < 12; i++)
        ibytes[i] = 0xFF;
    return i;
}

static unsigned char fill_pdata(void)
{
    unsigned char i;
    for (i = 2; i <= 9; i++)
        pbytes[i] = 0;
    return i;
}

static unsigned int fill_300_bytes(void)
{
    unsigned int k;
    for (k = 1; k < 301; k++)
        xbytes[k] = 0xA5;
    return k;
}

static unsigned char fill_200_words(void)
{
    unsigned char i;
    for (i = 1; i < 201; i++)
        xwords[i] = 0x0101;
    return i;
}

static void fill_longs(void)
{
    unsigned char i;
    for (i = 1; i < 5; i++)
        xlongs[i] = 0;
}

static void store_differing_bytes(void)
{
    unsigned char i;
    for (i = 0; i < 3; i++)
        xwords[i] = 0x0102;
}

/* Values that live across a fill keep their registers: the fill destroys A, its address register
 * and its count, nothing else (a parameter kept in its register made the register assignment
 * fail in every round: CANNOT OPTIMIZE FUNCTION from OPTIMIZE(4)). */
static unsigned char across_byte(unsigned char b)
{
    unsigned char i;
    for (i = 0; i < 4; i++)
        xbytes[i] = 0x33;
    return b;
}

static unsigned int across_word(unsigned int w, unsigned char b)
{
    unsigned char i;
    for (i = 0; i < 6; i++)
        dbytes[i] = 0x44;
    return w + b;
}

static long across_long(long v)
{
    unsigned char i;
    for (i = 1; i < 3; i++)
        ibytes[i] = 0x55;
    return v + 1;
}

/* A fill in the then arm of an if/else: the loop's exit is the end of the if, past the else arm
 * (the fill jumped back to the loop's head instead, and the program never stopped). */
static unsigned char fill_in_arm(unsigned char which)
{
    unsigned char i;
    if (which) {
        for (i = 1; i < 4; i++)
            xbytes[i] = 0xEE;
    } else {
        xbytes[0] = 0x11;
    }
    return xbytes[0];
}

static void values_across(void)
{
    group_begin("values kept across a fill");
    mark(xbytes, 6);
    CHECK(across_byte(0x9C), 0x9C);
    CHECK(wrong_bytes(xbytes, 6, 0, 4, 0x33), 0);
    CHECK(across_word(0x1234, 0x21), 0x1255);
    CHECK(dbytes[5], 0x44);
    CHECK(across_long(0x12345678L), 0x12345679L);
    CHECK(ibytes[2], 0x55);
    group_end();
    group_begin("fill in one arm of an if");
    mark(xbytes, 6);
    CHECK(fill_in_arm(1), 0x5A);
    CHECK(wrong_bytes(xbytes, 6, 1, 4, 0xEE), 0);
    CHECK(fill_in_arm(0), 0x11);
    CHECK(xbytes[4], 0x5A);
    group_end();
}

static void internal_spaces(void)
{
    unsigned char i;
    group_begin("bytes in DATA, IDATA and PDATA");
    for (i = 0; i < 12; ++i) {
        dbytes[i] = 0x5A;
        ibytes[i] = 0x5A;
        pbytes[i] = 0x5A;
    }
    /* The final value: the bound for i < 11, the bound + 1 for i <= 9. */
    CHECK(fill_data(), 11);
    CHECK(wrong_bytes(dbytes, 12, 1, 11, 7), 0);
    CHECK(fill_idata(), 12);
    CHECK(wrong_bytes(ibytes, 12, 0, 12, 0xFF), 0);
    CHECK(fill_pdata(), 10);
    CHECK(wrong_bytes(pbytes, 12, 2, 10, 0), 0);
    group_end();
}

static void external_space(void)
{
    group_begin("bytes, words and longs in XDATA");
    mark(xbytes, sizeof xbytes);
    CHECK(fill_300_bytes(), 301);
    CHECK(wrong_bytes(xbytes, sizeof xbytes, 1, 301, 0xA5), 0);
    /* 200 words, 400 bytes, counted by a char variable. */
    mark((unsigned char xdata *)xwords, sizeof xwords);
    CHECK(fill_200_words(), 201);
    CHECK(wrong_bytes((unsigned char xdata *)xwords, sizeof xwords, 2, 402, 1), 0);
    mark((unsigned char xdata *)xlongs, sizeof xlongs);
    fill_longs();
    CHECK(wrong_bytes((unsigned char xdata *)xlongs, sizeof xlongs, 4, 20, 0), 0);
    /* Bytes that differ: stored element by element. */
    mark((unsigned char xdata *)xwords, 8);
    store_differing_bytes();
    CHECK(xwords[0], 0x0102);
    CHECK(xwords[2], 0x0102);
    CHECK(xwords[3], 0x5A5A);
    group_end();
}

void main(void)
{
    prog_begin("fill_loops: loops storing one constant into consecutive elements");
    internal_spaces();
    external_space();
    values_across();
    prog_end();
}

/* Values the register rounds keep in registers across code that needs those registers, found by
 * random programs in LARGE at OPTIMIZE(8). */
#include "prog.h"

static signed char xdata sc0, sc1;
static int xdata word;
static long xdata wide;
static unsigned long xdata sunk;

static void sink(unsigned long v)
{
    sunk = v;
}

/* The int read for the sum is kept in R4R5 for the call after the store of a long constant into
 * XDATA, whose routine reads the constant into R4..R7. */
static long across_long_constant_store(void)
{
    signed char v;
    v = (signed char)((int)sc1 + ((int)word & (int)sc0));
    wide = 255L;
    sink((unsigned long)word);
    return (long)v;
}

static signed char xdata bytes[8];
static int xdata words[4];
static unsigned char xdata sel;
static unsigned int xdata idx;
static unsigned int xdata mask;
static signed char xdata mixed;

/* Three int pairs and R3 are held when the sum of the two reads needs a pair: after the global
 * stages it took DPTR, which it had not held before them, and the register rounds refused that in
 * every round ("CANNOT OPTIMIZE FUNCTION"). */
static void many_words(unsigned char p0, signed char p1)
{
    int v;
    v = 3;
    mixed = (signed char)((int)((int)((unsigned int)(int)bytes[sel & 7] >> 14) ^ (int)((int)p1 ^ (int)p0)) -
                          (int)((int)(~(int)1) + (int)((int)words[idx & 3] & (int)sel)));
    idx = (unsigned int)((unsigned int)((unsigned int)(~(unsigned int)p1) ^ (unsigned int)((unsigned int)v | (unsigned int)mask)) << 9);
}

static signed char xdata small_byte;
static unsigned int xdata low_word;
static int xdata index_word;
static unsigned char xdata elements[8];

/* With R0..R7 held, the word read for the OR takes DPTR, through which it is read. */
static unsigned long word_into_dptr(void)
{
    return (3UL - ((unsigned long)elements[(unsigned char)low_word & 7] - (unsigned long)small_byte)) ^
           ((unsigned long)low_word | (unsigned long)elements[(unsigned char)index_word & 7]);
}

static int xdata ints[8];
static unsigned char xdata at;

/* The element, read through DPTR into registers of its own for its two uses, holds them while the
 * constant of the first product is placed. */
static int element_used_twice(void)
{
    return (int)(ints[at & 7] * (int)((unsigned int)(ints[at & 7] * 7) % 255U));
}

static unsigned int xdata zero_word;
static signed char xdata chars[4];

/* chars[v & 3] is read through DPTR where it is used; the read of v for the OR takes DPTR first,
 * so the element is read into registers of its own. */
static unsigned int element_across_dptr(unsigned long p0, long p1)
{
    signed char v;
    v = (signed char)((unsigned int)((unsigned int)p0 << 1) >> 14);
    return (unsigned int)(((zero_word ^ zero_word) ^ ((unsigned int)v | (unsigned int)chars[(unsigned char)v & 3])) *
                          ((unsigned int)chars[(unsigned char)v & 3] -
                           (unsigned int)((unsigned int)chars[(unsigned char)p1 & 3] == (unsigned int)p0)));
}

void main(void)
{
    prog_begin("clobbers: values kept across code that needs their registers");
    group_begin("long constant stored");
    sc0 = 2;
    sc1 = 2;
    word = 128;
    CHECK(across_long_constant_store(), 2);
    CHECK(sunk, 128);
    CHECK(wide, 255);
    word = -3;
    CHECK(across_long_constant_store(), 2 + (-3 & 2));
    CHECK(sunk, 0xFFFFFFFDUL);
    group_end();

    group_begin("int pairs all held");
    bytes[5] = -100;
    words[2] = 0x1234;
    sel = 0x85;
    idx = 2;
    mask = 0x0100;
    many_words(0x90, -3);
    CHECK(mixed, 108);
    CHECK(idx, 0x0200);
    bytes[2] = 9;
    words[1] = -1;
    sel = 2;
    idx = 1;
    mask = 0xF0F0;
    many_words(7, 5);
    CHECK(mixed, 2);
    CHECK(idx, 0x1200);
    group_end();

    group_begin("word loaded into DPTR");
    small_byte = 3;
    low_word = 0x1202;
    index_word = 127;
    elements[2] = 0x80;
    elements[7] = 0x41;
    CHECK(word_into_dptr(), 0xFFFFFF86UL ^ 0x1243UL);
    group_end();

    group_begin("element read once for two uses");
    ints[2] = 10;
    at = 2;
    CHECK(element_used_twice(), 700);
    ints[5] = -3;
    at = 5;
    CHECK(element_used_twice(), -3 * (int)(65515u % 255u));
    group_end();

    group_begin("element read again after DPTR moved");
    zero_word = 0x1234;
    chars[0] = -1;
    CHECK(element_across_dptr(0, 0), 1);
    chars[2] = 5;
    chars[3] = 7;
    CHECK(element_across_dptr(0x4000, 3), 35);
    group_end();
    prog_end();
}

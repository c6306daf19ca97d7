/* Counting loops that store one constant into consecutive array elements (from OPTIMIZE(4) on one
 * block fill): elements of one, two and four bytes, in XDATA, IDATA, DATA and PDATA, a count above
 * 255 bytes, a loop that starts above 0 or runs up to its bound inclusive, and a loop variable read
 * after the loop. The elements next to each filled run keep their values. The results were
 * computed by hand. */
#include "prog.h"

unsigned char xdata xb[302];
unsigned int xdata xw[11];
long xdata xl[6];
unsigned char idata ib[7];
unsigned char db[5];
unsigned char pdata pb[6];

static void mark_ends(void)
{
    xb[0] = 1;
    xb[301] = 2;
    xw[1] = 3;
    xw[10] = 4;
    xl[5] = 5;
    ib[6] = 6;
    db[4] = 7;
    pb[5] = 8;
}

static unsigned char fill_all(void)
{
    unsigned char i;
    unsigned int k;
    for (k = 1; k < 301; k++)
        xb[k] = 0x5A;
    for (i = 2; i < 10; i++)
        xw[i] = 0x3333;
    for (i = 0; i < 5; i++)
        xl[i] = -1L;
    for (i = 0; i < 6; i++)
        ib[i] = 0x77;
    for (i = 0; i < 4; i++)
        db[i] = 0x99;
    for (i = 0; i <= 4; i++)
        pb[i] = 0x11;
    return i;
}

static void fills(void)
{
    group_begin("block fills");
    mark_ends();
    CHECK(fill_all(), 5);
    CHECK(xb[0], 1);
    CHECK(xb[1], 0x5A);
    CHECK(xb[256], 0x5A);
    CHECK(xb[300], 0x5A);
    CHECK(xb[301], 2);
    CHECK(xw[1], 3);
    CHECK(xw[2], 0x3333);
    CHECK(xw[9], 0x3333);
    CHECK(xw[10], 4);
    CHECK(xl[0], -1L);
    CHECK(xl[4], -1L);
    CHECK(xl[5], 5);
    CHECK(ib[0], 0x77);
    CHECK(ib[5], 0x77);
    CHECK(ib[6], 6);
    CHECK(db[0], 0x99);
    CHECK(db[3], 0x99);
    CHECK(db[4], 7);
    CHECK(pb[0], 0x11);
    CHECK(pb[4], 0x11);
    CHECK(pb[5], 8);
    group_end();
}

void main(void)
{
    prog_begin("block_fills: counting loops that fill arrays");
    fills();
    prog_end();
}

/* Longs stored through computed addresses while other values wait in registers: a run-time
 * routine stores them (a constant is read from the bytes behind its call into R4..R7), and the
 * index of an element computed before such a store is used again after it. The results were
 * computed by hand. */
#include "prog.h"

signed char si;
unsigned char ui;
unsigned int wi;
unsigned long xdata xl[4];

/* The indexes come from a call, so that no optimiser level knows their values. */
static void set_indexes(signed char s, unsigned char u, unsigned int w)
{
    si = s;
    ui = u;
    wi = w;
}

static void constant_stores(void)
{
    unsigned char k;
    group_begin("constant stores into XDATA");
    for (k = 0; k < 4; ++k)
        xl[k] = 0x11111111UL * k;
    set_indexes(4, 8, 12);
    /* si & 3 is computed once, kept across the store routine and used again. */
    xl[si & 3] = 3150515127UL;
    xl[ui & 3] = xl[wi & 3] & (xl[si & 3] - xl[ui & 3]);
    CHECK(xl[0], 0UL);
    set_indexes(5, 9, 14);
    xl[ui & 3] = 255UL;
    xl[ui & 3] = 1UL;
    CHECK(xl[1], 1UL);
    xl[si & 3] = 0x80000000UL;
    xl[si & 3] += xl[wi & 3];
    CHECK(xl[1], 0xA2222222UL);
    CHECK(xl[2], 0x22222222UL);
    group_end();
}

void main(void)
{
    prog_begin("long_stores: longs stored through computed addresses");
    constant_stores();
    prog_end();
}

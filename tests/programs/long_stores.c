/* Longs stored through computed addresses while other values wait in registers: a run-time
 * routine stores them (a constant is read from the bytes behind its call into R4..R7), and the
 * index of an element computed before such a store is used again after it. Longs stored into a
 * long parameter that stays in its registers. Longs stepped inside an expression whose value
 * the compiler finds unused. Compound assignments to longs passed as arguments. The results
 * were computed by hand. */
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

/* The parameter lives in R4..R7, where the constant goes straight. */
static long replaced(long p) {
    p = 5;
    return p;
}

static long replaced_unused(long p) {
    p = 0x12345678L;
    return -1;
}

static void into_register_parameters(void) {
    group_begin("into register parameters");
    CHECK(replaced(-1), 5);
    CHECK(replaced_unused(7), -1);
    group_end();
}

/* Both steps are made although the product is known to be 0. */
static long xdata x_count;
static long idata i_count;

static void unused_steps(void)
{
    group_begin("steps whose value is unused");
    x_count = 0x1FFFF;
    i_count = -1;
    ui = (unsigned char)((x_count++ - i_count--) * 0);
    CHECK(ui, 0);
    CHECK(x_count, 0x20000L);
    CHECK(i_count, -2);
    ui = (unsigned char)((++x_count + --i_count) * 0);
    CHECK(x_count, 0x20001L);
    CHECK(i_count, -3);
    group_end();
}

/* A compound assignment's value as a first argument waits on the stack while the next argument
 * is read into the same registers: the stored value must be what comes back for the call. */
static long got_first, got_second;
static long xdata later[2] = {0x01020304L, 0x05060708L};

static void take_two(long first, long second)
{
    got_first = first;
    got_second = second;
}

static void stored_arguments(void)
{
    long l = 0x14FFD814L, m = 0x0F0F00FFL;
    signed char c = -1;
    group_begin("compound assignments as arguments");
    take_two((l |= c), later[1]);
    CHECK(got_first, -1);
    CHECK(got_second, 0x05060708L);
    CHECK(l, -1);
    l = 0x12345678L;
    take_two((l &= m), later[0]);
    CHECK(got_first, 0x02040078L);
    CHECK(got_second, 0x01020304L);
    l = 0x12345678L;
    take_two((l ^= m), later[1]);
    CHECK(got_first, 0x1D3B5687L);
    l = 0x12345678L;
    take_two((l += m), later[0]);
    CHECK(got_first, 0x21435777L);
    CHECK(l, 0x21435777L);
    l = 0x12345678L;
    take_two((l -= m), later[1]);
    CHECK(got_first, 0x03255579L);
    CHECK(got_second, 0x05060708L);
    group_end();
}

void main(void)
{
    prog_begin("long_stores: longs stored through computed addresses");
    constant_stores();
    into_register_parameters();
    unused_steps();
    stored_arguments();
    prog_end();
}

/* An int or long element assigned through a pointer indexed by a variable, the assignment's
 * value returned or stored again (return p[i] = v; x = p[i] = v;). The element's address is
 * computed into registers; the value must be kept apart from it while the store goes through
 * DPTR, R0 or a run-time routine (once an int assignment gave the address as its value and a long
 * went to the address its own low bytes made). Through XDATA, PDATA and IDATA pointers, and
 * through a generic pointer for comparison; a CODE element cannot be assigned. */
#include "prog.h"

int xdata x_ints[4];
int pdata p_ints[3];
int idata i_ints[3];
int xdata g_ints[4];
long xdata x_longs[4];
long pdata p_longs[3];
long idata i_longs[3];
long xdata g_longs[4];
int xdata int_copy;
long xdata long_copy;

static int int_to_xdata(int xdata *p, unsigned char i, int v) { return p[i] = v; }
static int int_to_pdata(int pdata *p, unsigned char i, int v) { return p[i] = v; }
static int int_to_idata(int idata *p, unsigned char i, int v) { return p[i] = v; }
static int int_to_generic(int *p, unsigned char i, int v) { return p[i] = v; }
static long long_to_xdata(long xdata *p, unsigned char i, long v) { return p[i] = v; }
static long long_to_pdata(long pdata *p, unsigned char i, long v) { return p[i] = v; }
static long long_to_idata(long idata *p, unsigned char i, long v) { return p[i] = v; }
static long long_to_generic(long *p, unsigned char i, long v) { return p[i] = v; }

static void ints(unsigned char i, int w)
{
    CHECK(int_to_xdata(x_ints, i, w), 0x1234);
    CHECK(x_ints[2], 0x1234);
    CHECK(int_to_pdata(p_ints, i, w + 1), 0x1235);
    CHECK(p_ints[2], 0x1235);
    CHECK(int_to_idata(i_ints, i, w + 2), 0x1236);
    CHECK(i_ints[2], 0x1236);
    CHECK(int_to_generic(g_ints, i, -w), -0x1234);
    CHECK(g_ints[2], -0x1234);
    CHECK(int_to_xdata(x_ints, i + 1, -1), -1);
    CHECK(x_ints[3], -1);
    CHECK(x_ints[1], 0);
}

static void longs(unsigned char i, long l)
{
    CHECK(long_to_xdata(x_longs, i, l), 0x12345678L);
    CHECK(x_longs[2], 0x12345678L);
    CHECK(long_to_pdata(p_longs, i, l + 1), 0x12345679L);
    CHECK(p_longs[2], 0x12345679L);
    CHECK(long_to_idata(i_longs, i, l + 2), 0x1234567AL);
    CHECK(i_longs[2], 0x1234567AL);
    CHECK(long_to_generic(g_longs, i, -l), -0x12345678L);
    CHECK(g_longs[2], -0x12345678L);
    CHECK(long_to_xdata(x_longs, i + 1, -2), -2);
    CHECK(x_longs[3], -2);
    CHECK(x_longs[1], 0);
}

/* The value stored again (x = p[i] = v) through each pointer kind. */
static void chains(unsigned char i, int w, long l)
{
    int xdata *xi = x_ints;
    int pdata *pi = p_ints;
    int idata *ii = i_ints;
    long xdata *xl = x_longs;
    long pdata *pl = p_longs;
    long idata *il = i_longs;
    int_copy = xi[i - 1] = w - 1;
    CHECK(int_copy, 0x1233);
    CHECK(x_ints[1], 0x1233);
    int_copy = pi[i - 1] = w - 2;
    CHECK(int_copy, 0x1232);
    CHECK(p_ints[1], 0x1232);
    int_copy = ii[i - 1] = w - 3;
    CHECK(int_copy, 0x1231);
    CHECK(i_ints[1], 0x1231);
    long_copy = xl[i - 1] = l - 1;
    CHECK(long_copy, 0x12345677L);
    CHECK(x_longs[1], 0x12345677L);
    long_copy = pl[i - 1] = l - 2;
    CHECK(long_copy, 0x12345676L);
    CHECK(p_longs[1], 0x12345676L);
    long_copy = il[i - 1] = l - 3;
    CHECK(long_copy, 0x12345675L);
    CHECK(i_longs[1], 0x12345675L);
}

void main(void)
{
    prog_begin("element_assignment_values: elements assigned through indexed pointers, value used");
    group_begin("ints");
    ints(2, 0x1234);
    group_end();
    group_begin("longs");
    longs(2, 0x12345678L);
    group_end();
    group_begin("chains");
    chains(2, 0x1234, 0x12345678L);
    group_end();
    prog_end();
}

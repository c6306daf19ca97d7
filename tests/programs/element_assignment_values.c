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
/* The arguments and the pointers of the chains lie in XDATA: a SMALL program below OPTIMIZE(2)
 * gives every function's parameters and locals DATA bytes of their own. */
unsigned char xdata index = 2;
int xdata word = 0x1234;
long xdata lword = 0x12345678L;
int xdata *xdata xi;
int pdata *xdata pi;
int idata *xdata ii;
long xdata *xdata xl;
long pdata *xdata pl;
long idata *xdata il;
long xdata long_copy;

static int int_to_xdata(int xdata *p, unsigned char i, int v) { return p[i] = v; }
static int int_to_pdata(int pdata *p, unsigned char i, int v) { return p[i] = v; }
static int int_to_idata(int idata *p, unsigned char i, int v) { return p[i] = v; }
static int int_to_generic(int *p, unsigned char i, int v) { return p[i] = v; }
static long long_to_xdata(long xdata *p, unsigned char i, long v) { return p[i] = v; }
static long long_to_pdata(long pdata *p, unsigned char i, long v) { return p[i] = v; }
static long long_to_idata(long idata *p, unsigned char i, long v) { return p[i] = v; }
static long long_to_generic(long *p, unsigned char i, long v) { return p[i] = v; }

static void ints(void)
{
    CHECK(int_to_xdata(x_ints, index, word), 0x1234);
    CHECK(x_ints[2], 0x1234);
    CHECK(int_to_pdata(p_ints, index, word + 1), 0x1235);
    CHECK(p_ints[2], 0x1235);
    CHECK(int_to_idata(i_ints, index, word + 2), 0x1236);
    CHECK(i_ints[2], 0x1236);
    CHECK(int_to_generic(g_ints, index, -word), -0x1234);
    CHECK(g_ints[2], -0x1234);
    CHECK(int_to_xdata(x_ints, index + 1, -1), -1);
    CHECK(x_ints[3], -1);
    CHECK(x_ints[1], 0);
}

static void longs(void)
{
    CHECK(long_to_xdata(x_longs, index, lword), 0x12345678L);
    CHECK(x_longs[2], 0x12345678L);
    CHECK(long_to_pdata(p_longs, index, lword + 1), 0x12345679L);
    CHECK(p_longs[2], 0x12345679L);
    CHECK(long_to_idata(i_longs, index, lword + 2), 0x1234567AL);
    CHECK(i_longs[2], 0x1234567AL);
    CHECK(long_to_generic(g_longs, index, -lword), -0x12345678L);
    CHECK(g_longs[2], -0x12345678L);
    CHECK(long_to_xdata(x_longs, index + 1, -2), -2);
    CHECK(x_longs[3], -2);
    CHECK(x_longs[1], 0);
}

/* The value stored again (x = p[i] = v) through each pointer kind. */
static void chains(void)
{
    xi = x_ints;
    pi = p_ints;
    ii = i_ints;
    xl = x_longs;
    pl = p_longs;
    il = i_longs;
    int_copy = xi[index - 1] = word - 1;
    CHECK(int_copy, 0x1233);
    CHECK(x_ints[1], 0x1233);
    int_copy = pi[index - 1] = word - 2;
    CHECK(int_copy, 0x1232);
    CHECK(p_ints[1], 0x1232);
    int_copy = ii[index - 1] = word - 3;
    CHECK(int_copy, 0x1231);
    CHECK(i_ints[1], 0x1231);
    long_copy = xl[index - 1] = lword - 1;
    CHECK(long_copy, 0x12345677L);
    CHECK(x_longs[1], 0x12345677L);
    long_copy = pl[index - 1] = lword - 2;
    CHECK(long_copy, 0x12345676L);
    CHECK(p_longs[1], 0x12345676L);
    long_copy = il[index - 1] = lword - 3;
    CHECK(long_copy, 0x12345675L);
    CHECK(i_longs[1], 0x12345675L);
}

/* The value kept in a loop (last = p[i] = v + i), and a generic pointer stored as an element
 * (its value moved into R1..R3 before the address is set up). */
long xdata filled[6];
char *xdata pointers[4];
char xdata letters[] = "ab";

static long fill(long xdata *p, unsigned char n, long v)
{
    long last = 0;
    unsigned char i;
    for (i = 0; i < n; ++i)
        last = p[i] = v + i;
    return last;
}

static char *pointer_to_xdata(char *xdata *p, unsigned char i, char *q) { return p[i] = q; }

static void loops_and_pointers(void)
{
    CHECK(fill(filled, 5, 0x10203040L), 0x10203044L);
    CHECK(filled[0], 0x10203040L);
    CHECK(filled[4], 0x10203044L);
    CHECK(filled[5], 0);
    CHECK(*pointer_to_xdata(pointers, 2, letters + 1), 'b');
    CHECK(*pointers[2], 'b');
}

void main(void)
{
    prog_begin("element_assignment_values: elements assigned through indexed pointers, value used");
    group_begin("ints");
    ints();
    group_end();
    group_begin("longs");
    longs();
    group_end();
    group_begin("chains");
    chains();
    group_end();
    group_begin("loops and pointers");
    loops_and_pointers();
    group_end();
    prog_end();
}

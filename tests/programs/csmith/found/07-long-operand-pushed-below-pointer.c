/* Found by csmith (seeds 16, 19, 23 and a third of the programs in LARGE): a compound assignment
 * of a long through a volatile generic pointer, `*p |= v` with v an int or a char, as csmith
 * writes `(*g_34) &= l_33;`. C converts v to long, reads p, reads *p, combines and stores. v's
 * long waits in R4..R7 while *p is read into R4..R7 by the routine, so it is pushed; p, still
 * needed by the store, holds R1..R3, and v had no register group to come back into: "CANNOT
 * OPTIMIZE FUNCTION" at every level, SMALL (p in XDATA) and LARGE. */
#include "prog.h"

static long target = 0x12340000L;
static long *volatile xdata target_ptr = &target;

static void or_int(int v)
{
    *target_ptr |= v;
}

static void and_int(int v)
{
    *target_ptr &= v;
}

static void xor_char(unsigned char v)
{
    *target_ptr ^= v;
}

void main(void)
{
    prog_begin("long operand pushed below a pointer");
    group_begin("compound assignment through a volatile pointer");
    or_int(0x00F0);
    CHECK(target, 0x123400F0L);
    and_int(-256);
    CHECK(target, 0x12340000L);
    xor_char(0x81);
    CHECK(target, 0x12340081L);
    group_end();
    prog_end();
}

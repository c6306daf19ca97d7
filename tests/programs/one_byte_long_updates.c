/* A long's compound assignment through a one-byte pointer (IDATA, PDATA) set from &a[i], with a
 * constant offset (*(p + 1) -= v, p[2] -= v): the subtraction's operand, the pointer and the
 * element's address wait on the stack while the element is read, and the operand comes off from
 * under two bytes still needed (an internal error once). A program of its own: one_byte_pointers
 * and one_byte_updates fill the DATA and PDATA that SMALL and COMPACT below OPTIMIZE(2) have.
 * The indexes come as parameters, so that no level folds them; the expected values are worked out
 * by hand from the initial contents. */
#include "prog.h"

typedef unsigned char u8;

static long idata l_i[3] = { 100000L, -5L, 70000L };
static long pdata l_p[4];

static long sub_idata_long(u8 i, long v)
{
    long idata *p = &l_i[i];
    *(p + 1) -= v;
    return *p;
}
static long sub_pdata_long(u8 i, long v)
{
    long pdata *p = &l_p[i];
    p[2] -= v;
    return *p;
}

void main(void)
{
    prog_begin("one_byte_long_updates: a long's -= through a one-byte pointer with an offset");
    l_p[0] = 1;
    l_p[1] = 2;
    l_p[2] = 0x12345678L;
    l_p[3] = 0;
    group_begin("long updates through one-byte pointers");
    CHECK(sub_idata_long(0, 100005L), 100000L);
    CHECK(l_i[1], -100010L);
    CHECK(sub_idata_long(1, -0x10000L), -100010L);
    CHECK(l_i[2], 135536L);
    CHECK(sub_pdata_long(0, 0x12345679L), 1);
    CHECK(l_p[2], -1L);
    CHECK(sub_pdata_long(1, -1L), 2);
    CHECK(l_p[3], 1);
    group_end();
    prog_end();
}

/* An element's address in a one-byte pointer register held from the read of a compound assignment
 * to its write across code that destroys registers:
 * - a long's -= through a one-byte pointer (IDATA, PDATA) set from &a[i], with a constant offset
 *   (*(p + 1) -= v, p[2] -= v): the subtraction's operand, the pointer and the element's address
 *   wait on the stack while the element is read, and the operand comes off from under two bytes
 *   still needed (an internal error once);
 * - <<= by a variable count through a pointer to rows (the shift counts in R0, through which the
 *   element was read) and an int's *= (the multiply routine counts in R0 too), the value used:
 *   both once wrote through the destroyed R0.
 * A program of its own: one_byte_pointers and one_byte_updates fill the DATA and PDATA that SMALL
 * and COMPACT below OPTIMIZE(2) have. The indexes come as parameters, so that no level folds
 * them; the expected values are worked out by hand from the initial contents. */
#include "prog.h"

typedef unsigned char u8;
typedef u8 row_u8[4];
typedef int row_int[4];
typedef unsigned int row_uint[4];

/* ---- long updates through one-byte pointers with a constant offset ---- */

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

static void long_updates(void)
{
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
}

/* ---- updates through pointers to rows across code that counts in R0 ---- */

static u8 data r_d[2][4] = { { 3, 251, 127, 128 }, { 200, 255, 17, 64 } };
static int idata r_i[2][4] = { { 1, 2, 3, 4 }, { 5, -6, 7, 8 } };
static unsigned int pdata r_p[2][4];

static u8 shl_rows(u8 j, u8 v)
{
    row_u8 data *p = r_d;
    return p[1][j] <<= v;
}
static int mul_rows(row_int idata *p, u8 i, int v) { return p[i][2] *= v; }
static unsigned int mul_first_row(u8 j, unsigned int v)
{
    row_uint pdata *p = r_p;
    return (*p)[j] *= v;
}

static void row_updates(void)
{
    u8 k;
    for (k = 0; k < 4; ++k) r_p[0][k] = 1000u * (k + 1);
    group_begin("updates through pointers to rows across code that counts in R0");
    CHECK(shl_rows(2, 3), 136);
    CHECK(r_d[1][2], 136);
    CHECK(shl_rows(0, 1), 144);
    CHECK(r_d[1][0], 144);
    CHECK(r_d[0][2], 127);
    CHECK(mul_rows(r_i, 1, -300), -2100);
    CHECK(r_i[1][2], -2100);
    CHECK(mul_rows(r_i, 0, 1000), 3000);
    CHECK(r_i[0][2], 3000);
    CHECK(r_i[1][1], -6);
    CHECK(mul_first_row(3, 70), 17856);
    CHECK(r_p[0][3], 17856);
    CHECK(r_p[1][3], 0);
    group_end();
}

void main(void)
{
    prog_begin("one_byte_held_addresses: updates whose address is held across destroying code");
    long_updates();
    row_updates();
    prog_end();
}

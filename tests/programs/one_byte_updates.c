/* Updates through one-byte pointers (DATA, IDATA, PDATA) beside the two-byte and generic ones:
 * - member stores through a one-byte structure pointer after a store through a generic pointer
 *   (ps->c[1] = ps->a once wrote offset 0), the pointer a local, a global and a parameter;
 * - compound assignments to an element through a pointer to rows (R pdata *px = m; px[i][j] ^= v)
 *   of each space and element width, with an operand that waits on the stack while the element
 *   address is computed (a division in the row index), the pointer a local, a global and a
 *   parameter.
 * The indexes come as parameters, so that no level folds them; the expected values are worked
 * out by hand from the initial contents. */
#include "prog.h"

typedef unsigned char u8;
typedef signed char s8;

/* ---- member stores through one-byte structure pointers ---- */

struct q {
    unsigned int a;
    unsigned long b;
    u8 c[4];
};
static struct q idata q_i[3];
static struct q pdata q_p[2];
static struct q data q_d;
static struct q idata *g_qs;

static void members_idata(u8 i, int v)
{
    u8 *pc = &q_i[i + 1].c[v & 3];
    struct q idata *ps = &q_i[i + 2];
    pc[0] ^= (u8)v;
    ps->c[1] = (u8)ps->a;
    ps->b += ps->c[1];
}
static void members_pdata(u8 i, int v)
{
    u8 *pc = &q_p[i].c[v & 3];
    struct q pdata *ps = &q_p[i + 1];
    pc[0] += (u8)v;
    ps->c[2] = (u8)(ps->a >> 8);
    ps->b |= ps->c[2];
    ps->c[3] = ps->c[2];
}
static void members_data(u8 v)
{
    u8 *pc = &q_d.c[v & 3];
    struct q data *ps = &q_d;
    pc[0] = v;
    ps->c[3] = (u8)ps->a;
    ps->a -= v;
}
static void members_global(u8 i, u8 v)
{
    g_qs = &q_i[i];
    g_qs->c[2] = v;
    g_qs->b = g_qs->c[2] + 1;
}
static void members_parameter(struct q idata *ps, u8 v)
{
    ps->c[1] = v;
    ps->a += v;
    ps->c[0] |= ps->c[1];
}

static void member_stores(void)
{
    q_i[2].a = 0x1234;
    q_i[2].c[1] = 0x35;
    q_p[1].a = 0xAB12;
    q_d.a = 0x0102;
    group_begin("member stores through one-byte structure pointers");
    members_idata(0, 1);
    CHECK(q_i[2].c[1], 0x34);
    CHECK(q_i[2].b, 0x34);
    CHECK(q_i[2].a, 0x1234);
    CHECK(q_i[1].c[1], 1);
    members_pdata(0, 6);
    CHECK(q_p[0].c[2], 6);
    CHECK(q_p[1].c[2], 0xAB);
    CHECK(q_p[1].c[3], 0xAB);
    CHECK(q_p[1].b, 0xAB);
    CHECK(q_p[1].a, 0xAB12);
    members_data(2);
    CHECK(q_d.c[2], 2);
    CHECK(q_d.c[3], 2);
    CHECK(q_d.a, 0x0100);
    members_global(0, 0x7F);
    CHECK(q_i[0].c[2], 0x7F);
    CHECK(q_i[0].b, 0x80);
    CHECK(q_i[0].a, 0);
    members_parameter(&q_i[1], 0x50);
    CHECK(q_i[1].c[1], 0x50);
    CHECK(q_i[1].c[0], 0x50);
    CHECK(q_i[1].a, 0x50);
    group_end();
}

/* ---- compound assignments through pointers to rows ---- */

typedef s8 row4[4];
typedef unsigned int row3[3];
typedef u8 byte3[3];
typedef long long2[2];

static s8 pdata m4[2][4] = { { 1, 2, 3, 4 }, { 5, 6, 7, 8 } };
static unsigned int idata w3[3][3] = { { 140, 62, 28 }, { 90, 77, 70 }, { 130, 140, 166 } };
static u8 data d3[2][3] = { { 1, 2, 3 }, { 4, 5, 6 } };
static long xdata l2[2][2] = { { 1L, 2L }, { 100000L, -3L } };
static row4 pdata *g_rows;

static s8 rows_pdata(u8 i, u8 j, s8 v)
{
    row4 pdata *px = m4;
    px[i][j] ^= v;
    return m4[1][0];
}
static void rows_idata_spilled(u8 i, u8 j, int v)
{
    row3 *pr = w3;
    row3 idata *px = w3;
    pr[i][j] += v;
    px[(i + 1) % 3][j] ^= (unsigned int)v;
}
static void rows_idata_twice(u8 i, u8 j, unsigned int v)
{
    row3 idata *px = w3;
    px[i][j] += v;
    px[i][j + 1] -= v;
}
static void rows_data(u8 i, u8 j, u8 v)
{
    byte3 data *px = d3;
    px[i][j] |= v;
    px[i][2] &= v;
}
static void rows_xdata_long(u8 i, u8 j, long v)
{
    long2 xdata *px = l2;
    px[i][j] += v;
}
static void rows_global(u8 i, u8 j, s8 v)
{
    g_rows = m4;
    g_rows[i][j] -= v;
}
static void rows_parameter(row3 idata *px, u8 i, u8 j, unsigned int v) { px[i][j] |= v; }

static void row_pointers(void)
{
    group_begin("compound assignments through pointers to rows");
    CHECK(rows_pdata(1, 0, 3), 6);
    CHECK(m4[0][0], 1);
    CHECK(rows_pdata(0, 3, -1), 6);
    CHECK(m4[0][3], ~4);
    rows_idata_spilled(1, 1, 64);
    CHECK(w3[1][1], 141);
    CHECK(w3[2][1], 140 ^ 64);
    CHECK(w3[0][1], 62);
    rows_idata_spilled(2, 0, 1000);
    CHECK(w3[2][0], 1130);
    CHECK(w3[0][0], 140 ^ 1000);
    rows_idata_twice(0, 1, 2);
    CHECK(w3[0][1], 64);
    CHECK(w3[0][2], 26);
    rows_data(1, 0, 0x0C);
    CHECK(d3[1][0], 0x0C);
    CHECK(d3[1][2], 6 & 0x0C);
    CHECK(d3[1][1], 5);
    rows_xdata_long(1, 0, 70000L);
    CHECK(l2[1][0], 170000L);
    rows_xdata_long(1, 1, -1L);
    CHECK(l2[1][1], -4L);
    CHECK(l2[0][1], 2L);
    rows_global(1, 2, 10);
    CHECK(m4[1][2], -3);
    rows_parameter(w3, 1, 2, 0x100);
    CHECK(w3[1][2], 0x146);
    group_end();
}

void main(void)
{
    prog_begin("one_byte_updates: member stores and row updates through one-byte pointers");
    member_stores();
    row_pointers();
    prog_end();
}

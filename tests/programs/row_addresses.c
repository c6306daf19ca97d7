/* The address of a row's first element, &m[r][0] (and &m[r][c] with a constant c, m[r],
 * m[r] + 0), stored into a pointer of each kind (DATA, IDATA, PDATA, XDATA and generic; global,
 * local, parameter, returned), for char, int and long elements, a plane of three dimensions and
 * a structure's two-dimensional member: it is the element's address in the pointer's own form (a
 * one-byte pointer once received the memory-type byte of a generic address). The indexes come
 * as parameters or from XDATA variables, so that no level folds them; the expected values are
 * worked out by hand from the initial contents. */
#include "prog.h"

typedef unsigned char u8;
typedef signed char s8;

static u8 xdata ui;

/* ---- row addresses into pointers of each kind ---- */

static s8 data d_m[2][3] = { { 1, 2, 3 }, { 4, 5, 6 } };
static s8 idata i_m[2][3] = { { 11, 12, 13 }, { 14, 15, 16 } };
static u8 pdata p_m[2][3];
static u8 xdata x_m[2][3] = { { 31, 32, 33 }, { 34, 35, 36 } };
static int idata i_w[2][3] = { { 100, 200, 300 }, { 400, 500, 600 } };
static long pdata p_l[2][2];

static s8 data *d_pe;
static s8 idata *i_pe;
static u8 pdata *p_pe;
static u8 xdata *x_pe;
static s8 *g_pe;

struct grid {
    u8 id;
    u8 m[2][3];
};
static u8 idata i_m3[2][2][3] = { { { 1, 2, 3 }, { 4, 5, 6 } }, { { 7, 8, 9 }, { 10, 11, 12 } } };
static struct grid idata i_grid = { 9, { { 41, 42, 43 }, { 44, 45, 46 } } };
static struct grid pdata p_grid;

static s8 idata *idata_row(u8 r) { return &i_m[r][0]; }
static u8 plane_byte(u8 r) { u8 idata *q = &i_m3[r][0][0]; return q[4]; }
static u8 member_row(struct grid idata *g, u8 r) { u8 idata *q = &g->m[r][0]; return q[1]; }
static u8 pdata_member_row(u8 r)
{
    u8 pdata *q = &p_grid.m[r][0];
    return q[2];
}
static s8 second_of(s8 idata *p) { return p[1]; }
static int local_int_row(u8 r)
{
    int idata *q = &i_w[r][0];
    return q[2];
}
static long local_long_row(u8 r)
{
    long pdata *q = &p_l[r][0];
    return *q;
}

static void row_addresses(void)
{
    u8 k;
    for (k = 0; k < 3; ++k)
        p_m[0][k] = (u8)(21 + k), p_m[1][k] = (u8)(24 + k);
    p_l[0][0] = 70000L;
    p_l[1][0] = 90000L;
    p_l[1][1] = -5L;
    ui = 1;
    group_begin("row addresses into pointers of each kind");
    d_pe = &d_m[ui][0];
    CHECK(*d_pe, 4);
    i_pe = &i_m[ui][0];
    CHECK(*i_pe, 14);
    CHECK((u8)i_pe - (u8)&i_m[0][0], 3);
    i_pe = &i_m[ui][2];
    CHECK(*i_pe, 16);
    i_pe = i_m[ui];
    CHECK(*i_pe, 14);
    i_pe = i_m[ui] + 0;
    CHECK(i_pe[1], 15);
    p_pe = &p_m[ui][0];
    CHECK(*p_pe, 24);
    p_pe = &p_m[ui][1];
    CHECK(*p_pe, 25);
    x_pe = &x_m[ui][0];
    CHECK(*x_pe, 34);
    g_pe = &i_m[ui][0];
    CHECK(*g_pe, 14);
    CHECK(*idata_row(ui), 14);
    CHECK(idata_row(ui) == i_m[ui], 1);
    CHECK(second_of(&i_m[ui][0]), 15);
    CHECK(local_int_row(ui), 600);
    CHECK(local_int_row(0), 300);
    CHECK(local_long_row(ui), 90000L);
    CHECK(plane_byte(ui), 11);
    CHECK(member_row(&i_grid, ui), 45);
    p_grid.m[1][2] = 77;
    CHECK(pdata_member_row(ui), 77);
    *(&i_m[ui][0] + 1) = 99;
    CHECK(i_m[1][1], 99);
    CHECK(i_m[1][0], 14);
    group_end();
}

void main(void)
{
    prog_begin("row_addresses: row addresses into one-byte and other pointers");
    row_addresses();
    prog_end();
}

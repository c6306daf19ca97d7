/* One-byte pointers (DATA, IDATA, PDATA) set from &a[i], the element at a constant offset from
 * them updated by each compound operator (*(p + 1) |= v read and wrote a[i] once the address was
 * shared; a shift that counts in R0 between the read and the write once stored through a stale
 * R0). row_addresses.c has the addresses of rows stored into pointers of each kind. The indexes
 * come as parameters, so that no level folds them; the expected values are worked out by hand
 * from the initial contents. one_byte_updates.c goes on with members and rows (two programs: a
 * SMALL program below OPTIMIZE(2) gives every function's parameters DATA bytes of their own). */
#include "prog.h"

typedef unsigned char u8;
typedef signed char s8;

/* ---- constant offsets from one-byte pointers ---- */

static s8 idata c_i[6] = { 0, -46, -37, -24, 5, 6 };
static u8 pdata c_p[6];
static u8 data c_d[6] = { 10, 20, 30, 40, 50, 60 };
static int idata w_i[4] = { 1000, 2000, 3000, 4000 };
static unsigned int pdata w_p[4];
static s8 idata *g_ip;

static void or_idata(s8 v, u8 i)
{
    s8 idata *p = &c_i[i];
    *(p + 1) |= v;
}
static void add_pdata(u8 v, u8 i)
{
    u8 pdata *p = &c_p[i];
    *(p + 2) += v;
}
static void xor_data(u8 v, u8 i)
{
    u8 data *p = &c_d[i];
    p[1] ^= v;
    p[3] -= v;
}
static void sub_idata_int(int v, u8 i)
{
    int idata *p = &w_i[i];
    *(p + 1) -= v;
}
static void and_pdata_uint(unsigned int v, u8 i)
{
    unsigned int pdata *p = &w_p[i];
    p[2] &= v;
}
static void shift_global(u8 i)
{
    g_ip = &c_i[i];
    *(g_ip + 2) <<= 1;
}
/* Shifts that count in R0 (a variable count, an arithmetic right shift by 3) between the read
 * and the write: the address is kept elsewhere meanwhile. */
static void shift_counted(u8 i, u8 n)
{
    g_ip = &c_i[i];
    *(g_ip + 1) <<= n;
    *(g_ip + 2) >>= 3;
}
static void step_parameter(u8 pdata *p, u8 v)
{
    *(p + 1) += v;
    p[2] -= v;
}

static void constant_offsets(void)
{
    u8 k;
    for (k = 0; k < 6; ++k) c_p[k] = (u8)(k + 1);
    for (k = 0; k < 4; ++k) w_p[k] = 0x1111u * (k + 1);
    group_begin("constant offsets from one-byte pointers");
    or_idata(-1, 2);
    CHECK(c_i[2], -37);
    CHECK(c_i[3], -1);
    or_idata(0x20, 0);
    CHECK(c_i[0], 0);
    CHECK(c_i[1], -46 | 0x20);
    add_pdata(10, 1);
    CHECK(c_p[1], 2);
    CHECK(c_p[3], 14);
    xor_data(0xFF, 2);
    CHECK(c_d[2], 30);
    CHECK(c_d[3], 40 ^ 0xFF);
    CHECK(c_d[5], 60 - 0xFF + 256);
    sub_idata_int(-500, 1);
    CHECK(w_i[1], 2000);
    CHECK(w_i[2], 3500);
    and_pdata_uint(0x0F0F, 0);
    CHECK(w_p[0], 0x1111);
    CHECK(w_p[2], 0x0303);
    shift_global(3);
    CHECK(c_i[3], -1);
    CHECK(c_i[5], 12);
    shift_counted(1, 3);
    CHECK(c_i[1], -46 | 0x20);
    CHECK(c_i[2], -40);
    CHECK(c_i[3], -1);
    shift_counted(3, 1);
    CHECK(c_i[3], -1);
    CHECK(c_i[4], 10);
    CHECK(c_i[5], 1);
    step_parameter(&c_p[2], 7);
    CHECK(c_p[2], 3);
    CHECK(c_p[3], 21);
    CHECK(c_p[4], 5 - 7 + 256);
    group_end();
}

void main(void)
{
    prog_begin("one_byte_pointers: constant offsets through one-byte pointers");
    constant_offsets();
    prog_end();
}

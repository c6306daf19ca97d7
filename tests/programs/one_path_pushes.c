/* A value made in the second test of || or && and used again in one arm of the ?: or if that the
 * test chooses (csmith's safe shifts: (n >= 16 || x > (255 >> n)) ? x : x << n). From OPTIMIZE(5)
 * the optimiser keeps the value from the test to the arm; where its register is wanted in between
 * it is pushed when made and popped in the arm, so the first test's jump, which comes before the
 * push, reaches code that drops or pops what it never pushed (once RET took a wrong address and
 * the program started again). Shifts of every width, a division and a remainder, a product, with
 * ||, && and if/else; each function is called on the way that skips the second test, on the way
 * that chooses the arm and on the way between. */
#include "prog.h"

typedef unsigned char u8;
typedef unsigned int u16;

static u8 shl_u8(u8 left, u16 right)
{
    return ((right >= 16) || (left > (255 >> right))) ? left : (left << right);
}
static int shl_int(int left, u8 right)
{
    return ((left < 0) || (right >= 16) || (left > (32767 >> right))) ? left : (left << right);
}
static long shl_long(long left, u16 right)
{
    return ((right >= 32) || (left > (0x7FFFFFFFL >> right))) ? left : (left << right);
}
static u16 shr_u16(u16 left, int right)
{
    return ((right < 0) || (right >= 16)) ? left : ((left >> right) > 0x100 ? left >> right : left);
}
static u16 div_u16(u16 a, u16 b)
{
    return (b == 0 || a / b > 100) ? a : a / b + a % b;
}
static int mod_int(int a, int b)
{
    return (b != 0 && a % b != 0) ? a % b : a;
}
static u16 mul_u16(u16 a, u8 k)
{
    if (k > 100 || a * k > 1000)
        return a;
    return a * k;
}
static u8 shr_if(u8 v, u8 n)
{
    u8 r;
    if (n < 8 && (v >> n) > 3)
        r = v >> n;
    else
        r = v;
    return r;
}

static void shifts(void)
{
    group_begin("shift counts");
    CHECK(shl_u8(1, 3), 8);
    CHECK(shl_u8(1, 16), 1);
    CHECK(shl_u8(200, 1), 200);
    CHECK(shl_int(-5, 2), -5);
    CHECK(shl_int(3, 20), 3);
    CHECK(shl_int(0x1000, 4), 0x1000);
    CHECK(shl_int(0x0123, 4), 0x1230);
    CHECK(shl_long(5, 40), 5);
    CHECK(shl_long(0x40000000L, 2), 0x40000000L);
    CHECK(shl_long(0x12345L, 8), 0x1234500L);
    CHECK(shr_u16(0x8000, -1), 0x8000);
    CHECK(shr_u16(0x8000, 16), 0x8000);
    CHECK(shr_u16(0x8000, 4), 0x0800);
    CHECK(shr_u16(0x0800, 4), 0x0800);
    CHECK(shr_if(200, 9), 200);
    CHECK(shr_if(200, 2), 50);
    CHECK(shr_if(12, 2), 12);
    group_end();
}

static void divisions_and_products(void)
{
    group_begin("quotients, remainders and products");
    CHECK(div_u16(700, 0), 700);
    CHECK(div_u16(50000u, 7), 50000u);
    CHECK(div_u16(700, 9), 77 + 7);
    CHECK(mod_int(17, 0), 17);
    CHECK(mod_int(18, 6), 18);
    CHECK(mod_int(-17, 5), -2);
    CHECK(mul_u16(7, 200), 7);
    CHECK(mul_u16(300, 4), 300);
    CHECK(mul_u16(30, 4), 120);
    group_end();
}

void main(void)
{
    prog_begin("one_path_pushes: values made on one way of a test and used in one arm");
    shifts();
    divisions_and_products();
    prog_end();
}

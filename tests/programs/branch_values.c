/* A value made before an if/else and used again in one arm only (from OPTIMIZE(5) on it is kept
 * in a register instead of being made twice): while the other arm calls a run-time routine that
 * destroys registers, it stays in a register that the routine leaves alone, since a push before
 * the branch would be popped on one way only; when none is free it is pushed, popped in its arm
 * and dropped on the ways that jump past it (a conditional jump's and a switch's through a stub).
 * The results were computed by hand. */
#include "prog.h"

int g0;
unsigned int g1;
int g2;
unsigned int xdata a0[4];

static unsigned long arms(signed char p0)
{
    int v;
    v = (int)p0;
    a0[(unsigned char)g2 & 3] = 1U;
    v = (int)((unsigned int)(g0 * ((int)g1 >= (int)p0)) << 4);
    if (~(int)a0[(unsigned char)p0 & 3]) {
        v = (int)(((unsigned int)~g2 << 8) - ((unsigned int)(3 * (int)p0) << 14));
        v = ~(p0 <= (127 ^ p0));
        g2 = (int)p0;
    } else {
        g0 = ((int)p0 - (v & (int)a0[(unsigned char)g1 & 3])) ^ (int)a0[(unsigned char)p0 & 3];
        p0 = (signed char)g0;
    }
    return ~((unsigned long)g2 + 255UL) & (unsigned long)p0;
}

/* d4 & 3 is the index of the test's element and of the then arm's (from OPTIMIZE(5) made once):
 * with every register taken over the arm's element reads and the else arm's fill it is pushed
 * before the test, popped in the then arm and dropped on the jump to the else arm (it stayed on
 * the stack there, and the function returned into it). */
signed char d0;
int d3;
int d4;
int xdata da0[4];
int xdata da1[4];

static int pushed_for_one_arm(unsigned int p0, signed char p1)
{
    unsigned int v;
    unsigned char k;
    unsigned int w0 = (unsigned int)da0[(unsigned char)p0 & 3];
    v = (unsigned int)((unsigned int)(unsigned int)((unsigned int)(unsigned int)0U | (unsigned int)(unsigned int)d4) == (unsigned int)(unsigned int)127U);
    p1 = (signed char)(-(int)(int)((int)(int)d3 & (int)(int)((int)(int)da0[(unsigned char)d4 & 3] - (int)(int)v)));
    if ((int)p1) {
        d4 = (int)((int)(int)1 == (int)(int)((int)(int)((int)(int)(-26250) - (int)(int)da1[(unsigned char)d4 & 3]) ^ (int)(int)((int)(int)2 + (int)(int)3)));
        d0 = (signed char)((int)(int)0 - (int)(int)((int)(int)d3 - (int)(int)da1[(unsigned char)w0 & 3]));
    } else {
        for (k = 1; k < 3; k++)
            da1[k] = 0;
    }
    return (int)da0[(unsigned char)w0 & 3];
}

/* v's low byte is the switch's selector and is read again in case 1 and 2 only: pushed before the
 * switch, popped there and dropped on the switch's ways to the other cases. */
unsigned char e0, e2;
int e1;
unsigned int e3;
unsigned char xdata ea0[4];
signed char xdata ea1[8];

static signed char pushed_for_one_case(void)
{
    unsigned int v;
    unsigned char k;
    v = (unsigned int)((unsigned int)(unsigned int)((unsigned int)(unsigned int)e1 - (unsigned int)(unsigned int)1U) & (unsigned int)(unsigned int)e1);
    for (k = 0; k < 6; k++) {
        switch ((unsigned char)(unsigned char)((unsigned int)(unsigned int)v | (unsigned int)(unsigned int)e3) & 3) {
        case 0:
            e3 = (unsigned int)((unsigned int)(unsigned int)((unsigned int)(unsigned int)((unsigned int)(unsigned int)128U % 10U) <= (unsigned int)(unsigned int)((unsigned int)(unsigned int)e1 < (unsigned int)(unsigned int)ea0[(unsigned char)e0 & 3])) << 9);
            break;
        case 1:
        case 2:
            v = (unsigned int)((unsigned int)(unsigned int)((unsigned int)(unsigned int)k & (unsigned int)(unsigned int)ea1[(unsigned char)v & 7]) < (unsigned int)(unsigned int)v);
            break;
        default:
            e0 = (unsigned char)((unsigned int)(unsigned int)255U * (unsigned int)(unsigned int)((unsigned int)(unsigned int)e2 / 1U));
            break;
        }
        ea1[(unsigned char)k & 7] = (signed char)ea0[(unsigned char)e2 & 3];
    }
    return (signed char)((unsigned int)(int)((int)(int)v + (int)(int)((int)(int)e0 & (int)(int)ea1[(unsigned char)v & 7])) << 9);
}

static void one_arm_use(void)
{
    group_begin("kept for one arm");
    g0 = 5;
    g1 = 0;
    g2 = 1;
    a0[0] = 0;
    a0[2] = 7;
    CHECK(arms(-70), 0xFFFFFF02UL);
    CHECK(g2, -70);
    g2 = 1;
    a0[2] = 0xFFFF;
    CHECK(arms(-70), 69);
    CHECK(g0, 69);
    group_end();
}

static void pushed_over_test(void)
{
    unsigned char i;
    group_begin("pushed for one arm");
    for (i = 0; i < 4; i++) {
        da0[i] = 0x101 * i + 1;
        da1[i] = 10 * i + 3;
    }
    d3 = 0;
    d4 = 2;
    /* w0 = da0[1] = 102H; v = 0; p1 = -(0 & da0[2]) = 0: the else arm clears da1[1] and da1[2];
     * da0[102H & 3] = da0[2] = 203H. */
    CHECK(pushed_for_one_arm(1, 0), 0x203);
    CHECK(da1[2], 0);
    d3 = 3;
    /* w0 = da0[2] = 203H; p1 = -(3 & 203H) = -3: the then arm, d4 = (1 == ((-26250 - 0) ^ 5)) = 0,
     * d0 = -(3 - da1[3]) = 30; da0[3] = 304H. */
    CHECK(pushed_for_one_arm(2, 0), 0x304);
    CHECK(d4, 0);
    CHECK(d0, 30);
    group_end();
}

static void pushed_over_switch(void)
{
    unsigned char i;
    group_begin("pushed for one case");
    for (i = 0; i < 4; i++)
        ea0[i] = i + 1;
    for (i = 0; i < 8; i++)
        ea1[i] = 3;
    e0 = 91;
    e1 = 255;
    e2 = 1;
    e3 = 127;
    /* v = 254 & 255 = 0FEH; (0FEH | 7FH) & 3 = 3 every time: the default case, e0 = 255 * 1 = 0FFH,
     * ea1[0..5] = ea0[1] = 2; (0FEH + (0FFH & ea1[6])) << 9 = 101H << 9, whose low byte is 0. */
    CHECK(pushed_for_one_case(), 0);
    CHECK(e0, 0xFF);
    CHECK(ea1[5], 2);
    CHECK(ea1[6], 3);
    e0 = 0x10;
    e1 = 1;
    e2 = 2;
    e3 = 1;
    /* v = 0 & 1 = 0; (0 | 1) & 3 = 1: case 1, v = ((k & ea1[0]) < 0) = 0 every time; ea1[0..5] =
     * ea0[2] = 3; (0 + (10H & 3)) << 9 = 0. */
    CHECK(pushed_for_one_case(), 0);
    CHECK(e0, 0x10);
    CHECK(e3, 1);
    CHECK(ea1[5], 3);
    group_end();
}

void main(void)
{
    prog_begin("branch_values: values kept across an if and else");
    one_arm_use();
    pushed_over_test();
    pushed_over_switch();
    prog_end();
}

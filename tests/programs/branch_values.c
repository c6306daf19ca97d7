/* A value made before an if/else and used again in one arm only (from OPTIMIZE(5) on it is kept
 * in a register instead of being made twice): while the other arm calls a run-time routine that
 * destroys registers, it stays in a register that the routine leaves alone, since a push before
 * the branch would be popped on one way only. The results were computed by hand. */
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

void main(void)
{
    prog_begin("branch_values: values kept across an if and else");
    one_arm_use();
    pushed_over_test();
    prog_end();
}

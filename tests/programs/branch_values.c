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

void main(void)
{
    prog_begin("branch_values: values kept across an if and else");
    one_arm_use();
    prog_end();
}

/* Found by csmith (seed 41, SMALL; its file-scope variables in XDATA): the result of comparing the
 * addresses of two pointer variables in different memory spaces (one in XDATA, one in DATA), as
 * in (&g_30 != &l_75), converted to long. C gives 1 for != (two objects) and 0 for ==. tamsk warns
 * C185 "different memory space" and ends in error 253 "SCLASS - BAD OPERAND", in SMALL at every
 * level; stored in a char or an int, or in LARGE, it compiles (and runs right). SDCC refuses the
 * comparison (incompatible types), so this program runs on the tamsk road only. */
#include "prog.h"

static int g;
static int * xdata g_xp = &g;
static int *g_dp = &g;
static long g_r;

void main(void)
{
    int * const l_cp = &g;
    prog_begin("addresses in two memory spaces compared, as a long");
    group_begin("pointer variables in XDATA and DATA");
    g_r = (&g_xp != &g_dp);
    CHECK(g_r, 1);
    g_r = (&g_xp == &l_cp);
    CHECK(g_r, 0);
    group_end();
    prog_end();
}

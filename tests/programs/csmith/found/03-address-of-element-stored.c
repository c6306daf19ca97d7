/* Found by csmith (a seed of the run without comma operators and 2-D arrays): the address of an
 * element of a one-dimensional array with a variable index, stored in a pointer variable or
 * through a pointer to a pointer. tamsk drops the address computation: store_direct stores
 * whatever R1..R3 hold; storing through g_pp pushes only DPH and DPL of the address (no memory
 * type) for ?C?PSTPTR, which removes three bytes, so the stack loses a byte and the program runs
 * away (COMPACT, LARGE) or reads a wrong element (SMALL). Every model and level. The same area as
 * programs/10 of the outside code beside the repository (return &a[i][j]), whose note says that
 * a one-dimensional &b[i] stored in a variable is right. */
#include "prog.h"

static int g_a[4] = {10, 11, 12, 13};
static int *g_p;
static int **g_pp = &g_p;

static void store_direct(int i)
{
    g_p = &g_a[i];
}

static void store_through(unsigned long i)
{
    *g_pp = &g_a[i];
}

void main(void)
{
    prog_begin("address of an array element stored");
    group_begin("in a pointer variable");
    store_direct(2);
    CHECK(*g_p, 12);
    CHECK(g_p == &g_a[2], 1);
    group_end();
    group_begin("through a pointer to a pointer");
    g_p = 0;
    store_through(3);
    CHECK(*g_p, 13);
    CHECK(g_p == &g_a[3], 1);
    group_end();
    prog_end();
}

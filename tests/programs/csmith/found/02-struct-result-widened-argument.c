/* Found by csmith (seed 16 and others): a function that returns a structure, called with an
 * argument that its prototype widens (int or char to a long parameter), the structure assigned.
 * tamsk stops with error 253 "INTERNAL ERROR (ASMGEN - TRIPLE=...[30060000])" for an int
 * argument, "(SCLASS - BAD OPERAND)" for a signed char one, in every model and at every level;
 * with the argument cast to long, or an int parameter, it compiles. */
#include "prog.h"

struct pair {
    int a;
    long b;
};

static struct pair g;
static struct pair *p = &g;
static int i = -300;
static signed char c = -5;

static struct pair make(long x)
{
    struct pair s;
    s.a = (int)x + 1;
    s.b = x;
    return s;
}

void main(void)
{
    prog_begin("structure result of a call with a widened argument");
    group_begin("int to long");
    g = make(i);
    CHECK(g.a, -299);
    CHECK(g.b, -300L);
    group_end();
    group_begin("signed char to long through a pointer");
    *p = make(c);
    CHECK(g.a, -4);
    CHECK(g.b, -5L);
    group_end();
    prog_end();
}

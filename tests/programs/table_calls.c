/* Calls through tables of function pointers in DATA, IDATA, PDATA, XDATA and CODE, indexed by an
 * expression of a parameter: two such calls compared and added, then a call through a structure
 * member with another member of the same element as its argument, while the comparison's value
 * waits. In COMPACT and LARGE from the default level the second call's two register arguments
 * (an int and an unsigned int, pushed while the index was made) lay above the parameter that the
 * index was made of, and could not both wait in B and A while it came off the stack: error 253.
 * tamsk passes the arguments in registers; SDCC only the first, so for SDCC the functions are
 * reentrant (BY_POINTER); in SMALL it finds no room in internal RAM (sdcc-known-failures). The
 * values were worked out by hand. */
#include "prog.h"

#ifdef __SDCC
#define BY_POINTER reentrant
#else
#define BY_POINTER
#endif

typedef int (*pair_fn)(int, unsigned int) BY_POINTER;

static int added(int x, unsigned int y) BY_POINTER { return x + (int)y; }
static int taken(int x, unsigned int y) BY_POINTER { return x - (int)y; }

static pair_fn data dtab[2] = { added, taken };
static pair_fn idata itab[2] = { added, taken };
static pair_fn pdata ptab[2] = { added, taken };
static pair_fn xdata xtab[2] = { added, taken };
static pair_fn const code ctab[2] = { added, taken };

struct entry {
    unsigned char tag;
    pair_fn f;
    unsigned int w;
};
/* In the model's default space. */
static struct entry entries[2] = { { 1, added, 4U }, { 2, taken, 7U } };

/* (p2 + the comparison) + the member call + the tag. */
#define COMPARED_THEN_MEMBER(table)                                                       \
    unsigned long r = p2;                                                                 \
    r += (unsigned long)(table[p2 & 1](p0, p1) > table[(p2 + 1) & 1](p0, p1));            \
    r += (unsigned long)entries[p2 & 1].f(p0, entries[p2 & 1].w) + entries[p2 & 1].tag; \
    return r

static unsigned long through_data(int p0, unsigned int p1, unsigned char p2) { COMPARED_THEN_MEMBER(dtab); }
static unsigned long through_idata(int p0, unsigned int p1, unsigned char p2) { COMPARED_THEN_MEMBER(itab); }
static unsigned long through_pdata(int p0, unsigned int p1, unsigned char p2) { COMPARED_THEN_MEMBER(ptab); }
static unsigned long through_xdata(int p0, unsigned int p1, unsigned char p2) { COMPARED_THEN_MEMBER(xtab); }
static unsigned long through_code(int p0, unsigned int p1, unsigned char p2) { COMPARED_THEN_MEMBER(ctab); }

/* Two calls through the PDATA table added, each beside a member read of the other element. */
static long added_pair(int p0, unsigned int p1, unsigned char k)
{
    return (long)ptab[k & 1](p0, entries[(k + 1) & 1].w) + ptab[(k + 1) & 1](p0 + 1, p1) - entries[k & 1].tag;
}

void main(void)
{
    prog_begin("table_calls: calls through tables of function pointers");
    group_begin("compared, then through a member");
    /* k = 1: taken(3, 4) = -1 > added(3, 4) = 7 is 0; taken(3, 7) = -4 is 0xFFFFFFFC as a long,
       + 2 + 1: 0xFFFFFFFF. k = 0: added(50, 4) = 54 > taken(50, 4) = 46 is 1; added(50, 4) = 54,
       + 1 + 0 + 1: 56. */
    CHECK(through_data(3, 4U, 1), 0xFFFFFFFFL);
    CHECK(through_data(50, 4U, 0), 56L);
    CHECK(through_idata(3, 4U, 1), 0xFFFFFFFFL);
    CHECK(through_idata(50, 4U, 0), 56L);
    CHECK(through_pdata(3, 4U, 1), 0xFFFFFFFFL);
    CHECK(through_pdata(50, 4U, 0), 56L);
    CHECK(through_xdata(3, 4U, 1), 0xFFFFFFFFL);
    CHECK(through_xdata(50, 4U, 0), 56L);
    CHECK(through_code(3, 4U, 1), 0xFFFFFFFFL);
    CHECK(through_code(50, 4U, 0), 56L);
    group_end();
    group_begin("added");
    /* k = 0: added(10, 7) = 17 + taken(11, 5) = 6 - 1: 22. k = 1: taken(10, 4) = 6 +
       added(11, 5) = 16 - 2: 20. */
    CHECK(added_pair(10, 5U, 0), 22L);
    CHECK(added_pair(10, 5U, 1), 20L);
    group_end();
    prog_end();
}

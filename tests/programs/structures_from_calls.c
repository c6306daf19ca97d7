/* Calls with two or more structure arguments that are calls themselves, between other arguments
 * and calls. Each structure lies in the data of the function that returned it until it is copied;
 * the callee's parameter area and the data of every function that the caller calls may share a
 * place, as the linker overlays them. The first structure, once copied into the parameter area,
 * was overwritten there by the next structure's function (from OPTIMIZE(2), where the data is
 * overlaid). The values were worked out by hand. SDCC 4.2 cannot pass or return a structure: the
 * sdcc road skips this program. */
#include "prog.h"

struct rec {
    unsigned char b;
    long c;
};

struct pair {
    int a;
    int b;
};

static struct rec made_from(unsigned char k)
{
    struct rec r;
    r.b = k;
    r.c = k * 1000L;
    return r;
}

static struct pair paired(int k)
{
    struct pair p;
    p.a = k;
    p.b = -2 * k;
    return p;
}

static struct rec made_r(unsigned char k) reentrant
{
    struct rec r;
    r.b = k;
    r.c = k * 100L;
    return r;
}

static unsigned char twice(unsigned char k) { return (unsigned char)(k + k); }

static long two(struct rec v, struct rec w) { return v.c - w.c + v.b * 10 + w.b; }
static long two_r(struct rec v, struct rec w) reentrant { return v.c - w.c + v.b * 10 + w.b; }
static long split(struct rec v, int k, struct rec w) { return v.c - w.c + k; }
static long four(struct pair p, struct rec v, struct pair q, struct rec w)
{
    return p.a + p.b * 10L + v.c + v.b + q.a * 100L + q.b * 1000L + w.c * 3 + w.b;
}

/* Its first structure with the second's long added. */
static struct rec joined(struct rec v, struct rec w)
{
    v.c += w.c;
    return v;
}

static long two_in_reentrant(unsigned char k) reentrant { return two(made_from(k), made_from(k + 1)); }

void main(void)
{
    prog_begin("structures_from_calls: structure arguments that are calls");
    group_begin("two or more");
    /* 3000 - 4000 + 30 + 4 */
    CHECK(two(made_from(3), made_from(4)), -966L);
    /* 5000 - 2000 + 7 */
    CHECK(split(made_from(5), 7, made_from(2)), 3007L);
    /* 1 - 20 + 2000 + 2 + 300 - 6000 + 12000 + 4 */
    CHECK(four(paired(1), made_from(2), paired(3), made_from(4)), 8287L);
    group_end();
    group_begin("beside other calls");
    /* the int a call too: 6000 - 2000 + 6 */
    CHECK(split(made_from(twice(3)), twice(3), made_from(twice(1))), 4006L);
    /* a structure argument that is a call with structure arguments from calls: joined gives
       b 2 and c 2000 + 3000; 1000 - 5000 + 10 + 2 */
    CHECK(two(made_from(1), joined(made_from(2), made_from(3))), -3988L);
    group_end();
    group_begin("reentrant functions");
    /* from a reentrant function: 300 - 400 + 30 + 4 */
    CHECK(two(made_r(3), made_r(4)), -66L);
    /* to a reentrant callee: 7000 - 8000 + 70 + 8 */
    CHECK(two_r(made_from(7), made_from(8)), -922L);
    /* in a reentrant caller: 9000 - 10000 + 90 + 10 */
    CHECK(two_in_reentrant(9), -900L);
    group_end();
    prog_end();
}

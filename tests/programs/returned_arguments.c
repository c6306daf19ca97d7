/* Structures that calls return, passed on by value at once: the callee's parameter area and the
 * data of the function that returned the structure (where it lies until it is copied) belong to
 * two functions called by the same caller, which the linker may overlay. Where the parameter area
 * lies a few bytes above the returned structure (another caller of the callee, with data of its
 * own, places the area higher), the copy once overwrote the structure's last bytes with its first
 * ones before reading them (a layout-dependent checksum of the census at OPTIMIZE(3)); and the
 * arguments stored into the parameter area before the call that returned the structure, and the
 * structure copied there before another argument's call, were overwritten by that call's data. Also beside arguments that are calls of their own, in every
 * position, to an ordinary and to a reentrant callee. The values were worked out by hand.
 * SDCC 4.2 cannot pass or return a structure: the sdcc road skips this program. */
#include "prog.h"

struct rec {
    unsigned char b;
    long c;
};

static struct rec xdata spare = { 9, 90L };
static unsigned char volatile xdata lift = 1;

static struct rec made(void)
{
    struct rec r;
    r.b = lift + 1;
    r.c = 0x01020304L;
    return r;
}

static struct rec made_from(unsigned char k)
{
    struct rec r;
    r.b = k;
    r.c = k * 1000L;
    return r;
}

static long weigh(struct rec v, unsigned char k) { return v.c - v.b - k; }
static long weigh_last(unsigned char a, unsigned char b, unsigned char c, unsigned char d, struct rec v)
{
    return v.c + v.b + a + b * 2 + c * 3 + d * 4;
}
/* Called from one function only: its parameter area lies where the structure's function's data does. */
static long weigh_four(unsigned char a, unsigned char b, unsigned char c, unsigned char d, struct rec v)
{
    return v.c + v.b + a + b * 2 + c * 3 + d * 4;
}
static long weigh_r(struct rec v, unsigned char k) reentrant { return v.c - v.b - k; }
static unsigned char twice(unsigned char k) { return (unsigned char)(k + k); }

/* Callers of the callees with data of their own below the parameter area, so that it lies one to
 * four bytes above the returned structure (whose function has no other data) in the other
 * callers: each width overlaps the structure from above. */
static long lifted1(void)
{
    unsigned char pad[1];
    pad[0] = lift;
    return weigh(spare, pad[lift - 1]);
}
static long lifted2(void)
{
    unsigned char pad[2];
    pad[1] = lift;
    return weigh(spare, pad[lift]);
}
static long lifted3(void)
{
    unsigned char pad[3];
    pad[2] = lift;
    return weigh_last(pad[2], 0, 0, 0, spare);
}
static long lifted4(void)
{
    unsigned char pad[4];
    pad[3] = lift;
    return weigh_last(pad[3], 0, 0, 0, spare);
}

static long passed(void) { return weigh(made(), 3); }
static long passed_last(unsigned char k) { return weigh_last(k, 2, 3, k + 1, made_from(k)); }
static long stored_first(unsigned char k) { return weigh_four(k, 2, 3, k + 1, made_from(k)); }
static long beside_call(unsigned char k) { return weigh(made_from(k), twice(k)); }
static long beside_calls(unsigned char k) { return weigh_last(twice(k), k, twice(1), 4, made_from(twice(k))); }
static long passed_reentrant(unsigned char k) { return weigh_r(made_from(k), twice(k)); }

void main(void)
{
    prog_begin("returned_arguments: structures that calls return passed on");
    group_begin("over the parameter area");
    /* The other callers: 90 - 9 - 1 and 90 + 9 + 1. */
    CHECK(lifted1(), 80L);
    CHECK(lifted2(), 80L);
    CHECK(lifted3(), 100L);
    CHECK(lifted4(), 100L);
    /* 0x01020304 - 2 - 3 */
    CHECK(passed(), 0x010202FFL);
    /* 5000 + 5 + 5 + 2 * 2 + 3 * 3 + 6 * 4 */
    CHECK(passed_last(5), 5047L);
    /* 4000 + 4 + 4 + 2 * 2 + 3 * 3 + 5 * 4: the fourth argument stored before the call */
    CHECK(stored_first(4), 4041L);
    group_end();
    group_begin("beside other calls");
    /* 7000 - 7 - 14 */
    CHECK(beside_call(7), 6979L);
    /* 6000 + 6 + 6 + 3 * 2 + 2 * 3 + 4 * 4 */
    CHECK(beside_calls(3), 6040L);
    /* 200000 - 200 - 144 (twice(200) is 144) */
    CHECK(passed_reentrant(200), 199656L);
    group_end();
    prog_end();
}

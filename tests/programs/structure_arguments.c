/* Structures passed by value, read from every memory space: a global of each space, a local, an
 * object reached through a pointer of each kind (one byte, two bytes, generic), an element of an
 * array at an index chosen at run time, a member of another structure; passed to an ordinary and
 * to a reentrant function. A structure read through a one- or two-byte pointer was once refused
 * with error 253 as an argument. structure_results.c returns them (two programs: below
 * OPTIMIZE(2) every function's parameters need room of their own in SMALL and COMPACT).
 * SDCC 4.2 cannot pass a structure by value: the sdcc road skips this program. */
#include "prog.h"

struct pair {
    int k;
    unsigned char t;
    long v;
};

struct holder {
    unsigned char tag;
    struct pair in;
};

static struct pair data d_obj = { -300, 7, 100000L };
static struct pair idata i_obj = { 1200, 200, -5L };
static struct pair pdata p_obj;
static struct pair xdata x_obj = { 32000, 255, -100000L };
static const struct pair code c_obj = { 42, 9, 123456L };
static struct pair xdata x_arr[3] = { { 10, 1, 1000L }, { 20, 2, 2000L }, { 30, 3, 3000L } };
static const struct pair code c_arr[3] = { { -10, 11, -1000L }, { -20, 22, -2000L }, { -30, 33, -3000L } };
static struct pair idata i_arr[2] = { { 5, 50, 500L }, { 6, 60, 600L } };
static struct holder xdata x_hold = { 0xAA, { 77, 88, 99999L } };
static const struct holder code c_hold = { 0x55, { -77, 66, -99999L } };

/* The weight of a structure: v - k + t. The callee then changes its own copy, which must leave
 * the caller's structure as it was. */
static long weigh(struct pair s)
{
    long w = s.v - s.k + s.t;
    s.k = 0;
    s.v = 0;
    return w;
}

/* The same in a reentrant function, plus the extra amount before it. */
static long weigh_r(unsigned char extra, struct pair s) reentrant
{
    long w = s.v - s.k + s.t + extra;
    s.t = 0;
    return w;
}

/* The weight of a structure read through a pointer of each kind, by the ordinary callee (r = 0)
 * or by the reentrant one with 1 added (r = 1). */
static long arg_data(struct pair data *p, unsigned char r) { return r ? weigh_r(1, *p) : weigh(*p); }
static long arg_idata(struct pair idata *p, unsigned char r) { return r ? weigh_r(1, *p) : weigh(*p); }
static long arg_pdata(struct pair pdata *p, unsigned char r) { return r ? weigh_r(1, *p) : weigh(*p); }
static long arg_xdata(struct pair xdata *p, unsigned char r) { return r ? weigh_r(1, *p) : weigh(*p); }
static long arg_code(const struct pair code *p, unsigned char r) { return r ? weigh_r(1, *p) : weigh(*p); }
static long arg_generic(const struct pair *p, unsigned char r) { return r ? weigh_r(1, *p) : weigh(*p); }

/* Elements and members reached through pointers: p[i], h->in. */
static long arg_xdata_at(struct pair xdata *p, unsigned char i, unsigned char r)
{
    return r ? weigh_r(1, p[i]) : weigh(p[i]);
}
static long arg_code_at(const struct pair code *p, unsigned char i, unsigned char r)
{
    return r ? weigh_r(1, p[i]) : weigh(p[i]);
}
static long arg_idata_at(struct pair idata *p, unsigned char i, unsigned char r)
{
    return r ? weigh_r(1, p[i]) : weigh(p[i]);
}
static long arg_member(struct holder xdata *h, unsigned char r) { return r ? weigh_r(1, h->in) : weigh(h->in); }
static long arg_code_member(const struct holder code *h, unsigned char r)
{
    return r ? weigh_r(1, h->in) : weigh(h->in);
}

/* Elements of global arrays at a computed index, globals and a local, named directly. */
static long arg_elements(unsigned char i, unsigned char r)
{
    if (r) return weigh_r(1, x_arr[i]) + weigh_r(1, c_arr[i]) + weigh_r(1, i_arr[i & 1]);
    return weigh(x_arr[i]) + weigh(c_arr[i]) + weigh(i_arr[i & 1]);
}

static void arguments_through_pointers(void)
{
    unsigned char r;
    group_begin("structure arguments through pointers");
    for (r = 0; r < 2; ++r) {
        case_begin(r);
        CHECK(arg_data(&d_obj, r), 100307L + r);
        CHECK(arg_idata(&i_obj, r), -1005L + r);
        CHECK(arg_pdata(&p_obj, r), 70002L + r);
        CHECK(arg_xdata(&x_obj, r), -131745L + r);
        CHECK(arg_code(&c_obj, r), 123423L + r);
        CHECK(arg_generic(&x_obj, r), -131745L + r);
        CHECK(arg_generic(&c_obj, r), 123423L + r);
        CHECK(arg_generic(&i_obj, r), -1005L + r);
        CHECK(arg_generic(&p_obj, r), 70002L + r);
        CHECK(arg_generic(&d_obj, r), 100307L + r);
        CHECK(arg_xdata_at(x_arr, 2, r), 2973L + r);
        CHECK(arg_xdata_at(&x_arr[1], 1, r), 2973L + r);
        CHECK(arg_code_at(c_arr, 1, r), -1958L + r);
        CHECK(arg_idata_at(i_arr, 1, r), 654L + r);
        CHECK(arg_member(&x_hold, r), 100010L + r);
        CHECK(arg_code_member(&c_hold, r), -99856L + r);
    }
    /* The callees changed their copies only. */
    CHECK(x_obj.k, 32000);
    CHECK(x_obj.v, -100000L);
    CHECK(i_obj.t, 200);
    CHECK(d_obj.v, 100000L);
    CHECK(p_obj.k, -1);
    CHECK(x_hold.in.v, 99999L);
    CHECK(x_arr[2].t, 3);
    group_end();
}

static void arguments_named(void)
{
    struct pair local;
    unsigned char i;
    group_begin("structure arguments named directly");
    local.k = 3;
    local.t = 4;
    local.v = 5L;
    CHECK(weigh(d_obj), 100307L);
    CHECK(weigh(i_obj), -1005L);
    CHECK(weigh(p_obj), 70002L);
    CHECK(weigh(x_obj), -131745L);
    CHECK(weigh(c_obj), 123423L);
    CHECK(weigh(local), 6L);
    CHECK(weigh(x_hold.in), 100010L);
    CHECK(weigh(c_hold.in), -99856L);
    CHECK(weigh_r(2, d_obj), 100309L);
    CHECK(weigh_r(2, c_obj), 123425L);
    CHECK(weigh_r(2, local), 8L);
    CHECK(weigh_r(2, c_hold.in), -99854L);
    CHECK(local.v, 5L);
    for (i = 0; i < 3; ++i) {
        case_begin(i);
        /* x_arr[i] + c_arr[i] + i_arr[i & 1]: 991 - 979 + 545, 1982 - 1958 + 654, 2973 - 2937 + 545 */
        CHECK(arg_elements(i, 0), i == 0 ? 557L : i == 1 ? 678L : 581L);
        CHECK(arg_elements(i, 1), i == 0 ? 560L : i == 1 ? 681L : 584L);
    }
    group_end();
}

void main(void)
{
    p_obj.k = -1;
    p_obj.t = 1;
    p_obj.v = 70000L;
    prog_begin("structure_arguments: structures passed by value from every space");
    arguments_through_pointers();
    arguments_named();
    prog_end();
}

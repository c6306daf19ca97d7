/* Structures returned by value, read from every memory space: through a pointer of each kind (one
 * byte, two bytes, generic), an element at an index chosen at run time through a pointer and of a
 * global array, a member, a global, a local; by ordinary and by reentrant functions; a result
 * passed on by value at once. A structure returned from a one- or two-byte pointer was once
 * returned as the pointer's own bytes where a generic pointer belongs (error 253 from the default
 * level). structure_arguments.c passes them by value.
 * SDCC 4.2 cannot return a structure: the sdcc road skips this program. */
#include "prog.h"

/* Functions that each return a structure by value are called one after another, and members of the
   result are compared with the known contents of the source object. main() first assigns the pdata
   objects, which have no initializers, and then runs four groups: results read through pointers,
   results from objects the functions name themselves, results of reentrant functions, and results
   handed straight to another function. The source objects are only read once the groups start, so
   the groups do not depend on each other. */
struct rec {
    long v;
    signed char s;
    unsigned int u;
};

struct box {
    unsigned char tag;
    struct rec in;
};

/* The members differ in width and signedness, and values such as -1 beside 65535 show a wrong sign
   extension or a shifted member. */
static struct rec data d_rec = { -7L, -1, 65535u };
static struct rec idata i_rec = { 123456789L, 100, 1 };
static struct rec pdata p_rec;
static struct rec pdata p_tab[2];
static struct rec xdata x_rec = { 0x12345678L, 5, 40000u };
static const struct rec code c_rec = { -100L, 127, 7 };
static struct rec xdata x_tab[3] = { { 1L, 1, 10 }, { 2L, 2, 20 }, { 3L, 3, 30 } };
static const struct rec code c_tab[3] = { { -1L, -1, 11 }, { -2L, -2, 22 }, { -3L, -3, 33 } };
static struct rec idata i_tab[2] = { { 1000L, 10, 100 }, { 2000L, 20, 200 } };
static struct box xdata x_box = { 1, { 55555L, -55, 555 } };
static const struct box code c_box = { 2, { -44444L, 44, 444 } };

static struct rec ret_data(struct rec data *p) { return *p; }
static struct rec ret_idata(struct rec idata *p) { return *p; }
static struct rec ret_pdata(struct rec pdata *p) { return *p; }
static struct rec ret_xdata(struct rec xdata *p) { return *p; }
static struct rec ret_code(const struct rec code *p) { return *p; }
/* The pointer carries no fixed memory space, so one function serves objects in code, xdata and
   idata; through_pointers() calls it with each of these. */
static struct rec ret_generic(const struct rec *p) { return *p; }
static struct rec ret_xdata_at(struct rec xdata *p, unsigned char i) { return p[i]; }
static struct rec ret_code_at(const struct rec code *p, unsigned char i) { return p[i]; }
static struct rec ret_pdata_at(struct rec pdata *p, unsigned char i) { return p[i]; }
static struct rec ret_idata_at(struct rec idata *p, unsigned char i) { return p[i]; }
/* The wanted structure lies behind tag, so the copy has to start at the member and not at the
   address in b. */
static struct rec ret_member(struct box xdata *b) { return b->in; }
static struct rec ret_code_member(const struct box code *b) { return b->in; }
static struct rec ret_element(unsigned char i) { return x_tab[i]; }
static struct rec ret_code_element(unsigned char i) { return c_tab[i]; }
static struct rec ret_idata_element(unsigned char i) { return i_tab[i]; }
static struct rec ret_global(void) { return d_rec; }
/* The result is built in a local that ends with the call, so the caller must receive the values
   themselves. Only v comes from the argument; s and u are fixed at -3 and 3, while ret_local_r()
   uses -4 and 4, which tells the two results apart. */
static struct rec ret_local(long v)
{
    struct rec l;
    l.v = v;
    l.s = -3;
    l.u = 3;
    return l;
}

static struct rec ret_xdata_r(struct rec xdata *p) reentrant { return *p; }
static struct rec ret_idata_r(struct rec idata *p) reentrant { return *p; }
static struct rec ret_pdata_r(struct rec pdata *p) reentrant { return *p; }
static struct rec ret_code_at_r(const struct rec code *p, unsigned char i) reentrant { return p[i]; }
static struct rec ret_member_r(struct box xdata *b) reentrant { return b->in; }
static struct rec ret_element_r(unsigned char i) reentrant { return x_tab[i]; }
static struct rec ret_local_r(long v) reentrant
{
    struct rec l;
    l.v = v;
    l.s = -4;
    l.u = 4;
    return l;
}

/* Every result lands in the same r, so the checks of a call must stand before the next assignment. */
static void through_pointers(void)
{
    struct rec r;
    group_begin("structure results through pointers");
    r = ret_data(&d_rec);
    CHECK(r.v, -7L);
    CHECK(r.u, 65535u);
    r = ret_idata(&i_rec);
    CHECK(r.v, 123456789L);
    CHECK(r.s, 100);
    /* These values come from the assignments in main(); -128 is the lowest value a signed char
       holds. */
    r = ret_pdata(&p_rec);
    CHECK(r.v, -2L);
    CHECK(r.s, -128);
    r = ret_xdata(&x_rec);
    CHECK(r.v, 0x12345678L);
    CHECK(r.s, 5);
    CHECK(r.u, 40000u);
    r = ret_code(&c_rec);
    CHECK(r.v, -100L);
    CHECK(r.s, 127);
    r = ret_generic(&c_tab[2]);
    CHECK(r.v, -3L);
    CHECK(r.u, 33);
    r = ret_generic(&x_rec);
    CHECK(r.u, 40000u);
    r = ret_generic(&i_rec);
    CHECK(r.s, 100);
    r = ret_xdata_at(x_tab, 1);
    CHECK(r.v, 2L);
    CHECK(r.u, 20);
    r = ret_code_at(c_tab, 2);
    CHECK(r.s, -3);
    /* Element 1 is the one main() fills, with 40, 4 and 4000. */
    r = ret_pdata_at(p_tab, 1);
    CHECK(r.v, 40L);
    CHECK(r.u, 4000);
    r = ret_idata_at(i_tab, 1);
    CHECK(r.v, 2000L);
    r = ret_member(&x_box);
    CHECK(r.v, 55555L);
    CHECK(r.s, -55);
    r = ret_code_member(&c_box);
    CHECK(r.v, -44444L);
    CHECK(r.u, 444);
    group_end();
}

/* Here the functions take an index, a value or nothing instead of a pointer, and name the source
   object in their own bodies. */
static void named(void)
{
    struct rec r;
    group_begin("structure results named directly");
    r = ret_element(2);
    CHECK(r.v, 3L);
    r = ret_code_element(0);
    CHECK(r.s, -1);
    r = ret_idata_element(1);
    CHECK(r.s, 20);
    CHECK(r.u, 200);
    r = ret_global();
    CHECK(r.s, -1);
    r = ret_local(-9L);
    CHECK(r.v, -9L);
    CHECK(r.u, 3);
    group_end();
}

/* Repeats a selection of the earlier reads with reentrant functions, whose parameters and locals
   live on a reentrant stack. */
static void reentrant_results(void)
{
    struct rec r;
    group_begin("structure results of reentrant functions");
    r = ret_xdata_r(&x_tab[0]);
    CHECK(r.v, 1L);
    CHECK(r.u, 10);
    r = ret_idata_r(&i_tab[0]);
    CHECK(r.v, 1000L);
    CHECK(r.s, 10);
    r = ret_pdata_r(&p_rec);
    CHECK(r.u, 300);
    r = ret_code_at_r(c_tab, 1);
    CHECK(r.v, -2L);
    CHECK(r.u, 22);
    r = ret_member_r(&x_box);
    CHECK(r.u, 555);
    r = ret_element_r(1);
    CHECK(r.s, 2);
    r = ret_local_r(70000L);
    CHECK(r.v, 70000L);
    CHECK(r.s, -4);
    group_end();
}

/* v + s + u of a structure passed by value. */
static long sum(struct rec r) { return r.v + r.s + r.u; }
/* The additions are done in long, since v is one: s keeps its sign and u counts as 0 to 65535, so
   40000 does not turn negative. */
static long sum_r(struct rec r) reentrant { return r.v + r.s + r.u; }

/* No variable holds the result between the two calls: it goes directly from the returning function
   into the parameter of sum() or sum_r(). The pairs mix ordinary and reentrant functions on either
   side. */
static void passed_on(void)
{
    group_begin("structure results passed on");
    /* 0x12345678 is 305419896; adding 5 and 40000 gives 305459901. */
    CHECK(sum(ret_xdata(&x_rec)), 305459901L);
    CHECK(sum(ret_idata(&i_rec)), 123456890L);
    CHECK(sum(ret_code_at(c_tab, 0)), 9L);
    /* -2 - 128 + 300 = 170, with a reentrant callee taking the result of an ordinary function. */
    CHECK(sum_r(ret_pdata(&p_rec)), 170L);
    CHECK(sum_r(ret_member(&x_box)), 56055L);
    /* 2 + 2 + 20 = 24, the reverse case: a reentrant function's result goes to an ordinary callee. */
    CHECK(sum(ret_xdata_r(&x_tab[1])), 24L);
    group_end();
}

void main(void)
{
    /* Must come before the groups, since through_pointers(), reentrant_results() and passed_on()
       compare against these values. */
    p_rec.v = -2L;
    p_rec.s = -128;
    p_rec.u = 300;
    p_tab[1].v = 40L;
    p_tab[1].s = 4;
    p_tab[1].u = 4000;
    prog_begin("structure_results: structures returned from every space");
    through_pointers();
    named();
    reentrant_results();
    passed_on();
    prog_end();
}

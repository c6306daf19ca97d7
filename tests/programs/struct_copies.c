/* Structure copies between memory spaces: an assignment through pointers of every space (one
 * byte, two bytes and generic) and into elements chosen at run time, a structure passed by value
 * to an ordinary and to a reentrant function, and a structure assignment whose value is used
 * again (chained, passed on, assigned through a pointer). */
#include "prog.h"

struct item {
    int key;
    char tag[5];
};

struct item xdata x_item;
struct item xdata x_items[3];
struct item pdata p_item;
struct item idata i_item;
struct item data d_item;
struct item g_item;
struct item g_other;
static const struct item code c_item = { 1234, { 1, 2, 3, 4, 5 } };
static const struct item code c_items[2] = { { -7, { 'a', 'b', 'c', 'd', 'e' } }, { 300, { 9, 8, 7, 6, 5 } } };

/* A checksum of a structure read in place: the key plus every tag byte times its position. */
static int weigh_at(const struct item *s)
{
    unsigned char k;
    int w = s->key;
    for (k = 0; k < 5; k++)
        w += (int)(k + 1) * (int)s->tag[k];
    return w;
}

static void code_to_pdata(struct item pdata *d, const struct item code *s) { *d = *s; }
static void pdata_to_xdata(struct item xdata *d, const struct item pdata *s) { *d = *s; }
static void idata_to_generic(struct item *d, const struct item idata *s) { *d = *s; }
static void generic_to_idata(struct item idata *d, const struct item *s) { *d = *s; }
static void xdata_to_data(struct item data *d, const struct item xdata *s) { *d = *s; }
static void element_to_data(struct item data *d, unsigned char i) { *d = x_items[i]; }
static void code_element_to(struct item xdata *d, unsigned char i) { *d = c_items[i]; }

/* SDCC cannot pass a structure by value: there the callee takes its copy through a pointer. */
#ifdef __SDCC
#define ITEM_PARAMETER const struct item *from
#define ITEM_ARGUMENT(s) (&(s))
#define ITEM_LOCAL(v) struct item v
#define ITEM_COPY(v) v = *from
#else
#define ITEM_PARAMETER struct item v
#define ITEM_ARGUMENT(s) (s)
#define ITEM_LOCAL(v)
#define ITEM_COPY(v)
#endif

/* Changes its own copy: the caller's structure keeps its values. */
static int by_value(ITEM_PARAMETER)
{
    ITEM_LOCAL(v);
    ITEM_COPY(v);
    v.key += 1;
    v.tag[4] = 0;
    return weigh_at(&v);
}

static int by_value_reentrant(unsigned char extra, ITEM_PARAMETER) reentrant
{
    ITEM_LOCAL(v);
    ITEM_COPY(v);
    v.tag[0] += extra;
    return weigh_at(&v);
}

static void through_pointers(void)
{
    group_begin("structure copy through pointers of each space");
    code_to_pdata(&p_item, &c_item);
    CHECK(weigh_at(&p_item), 1234 + 1 + 4 + 9 + 16 + 25);
    pdata_to_xdata(&x_item, &p_item);
    CHECK(x_item.key, 1234);
    CHECK(x_item.tag[4], 5);
    idata_to_generic(&g_item, &i_item);
    CHECK(weigh_at(&g_item), 0);
    i_item.key = -2;
    i_item.tag[2] = 10;
    idata_to_generic(&g_item, &i_item);
    CHECK(weigh_at(&g_item), -2 + 30);
    generic_to_idata(&i_item, &x_item);
    CHECK(i_item.key, 1234);
    CHECK(i_item.tag[2], 3);
    x_items[2] = x_item;
    x_items[2].key = 77;
    element_to_data(&d_item, 2);
    CHECK(d_item.key, 77);
    CHECK(d_item.tag[0], 1);
    xdata_to_data(&d_item, &x_items[0]);
    CHECK(weigh_at(&d_item), 0);
    code_element_to(&x_items[1], 0);
    CHECK(weigh_at(&x_items[1]), -7 + 97 + 2 * 98 + 3 * 99 + 4 * 100 + 5 * 101);
    code_element_to(&x_items[1], 1);
    CHECK(x_items[1].key, 300);
    CHECK(x_items[1].tag[4], 5);
    group_end();
}

static void by_values(void)
{
    group_begin("structure passed by value");
    CHECK(by_value(ITEM_ARGUMENT(x_item)), 1235 + 1 + 4 + 9 + 16);
    CHECK(x_item.key, 1234);
    CHECK(x_item.tag[4], 5);
    CHECK(by_value(ITEM_ARGUMENT(p_item)), 1235 + 1 + 4 + 9 + 16);
    CHECK(p_item.tag[4], 5);
    CHECK(by_value_reentrant(10, ITEM_ARGUMENT(d_item)), 10);
    CHECK(by_value_reentrant(2, ITEM_ARGUMENT(x_item)), 1234 + 3 + 4 + 9 + 16 + 25);
    CHECK(x_item.tag[0], 1);
    group_end();
}

static void values_of_copies(void)
{
    struct item local;
    struct item xdata *xp = &x_items[1];
    struct item *gp = &g_other;
    group_begin("value of a structure assignment");
    local = g_other = c_item;
    CHECK(weigh_at(&local), 1234 + 1 + 4 + 9 + 16 + 25);
    CHECK(g_other.tag[3], 4);
    x_items[0] = (p_item = c_items[0]);
    CHECK(x_items[0].key, -7);
    CHECK(p_item.tag[4], 'e');
    d_item = i_item = g_item = local;
    CHECK(d_item.key, 1234);
    CHECK(i_item.tag[1], 2);
    CHECK(g_item.tag[4], 5);
    local.key = 5;
    *xp = (*gp = local);
    CHECK(weigh_at(&x_items[1]), 5 + 1 + 4 + 9 + 16 + 25);
    CHECK(g_other.key, 5);
    group_end();
}

struct made {
    int a;
    long b;
};
static struct made xdata made_value;
static struct made *made_at = &made_value;
static int xdata minus_300 = -300;
static signed char xdata minus_5 = -5;

/* SDCC 4.2 cannot return a structure (its error 54): the sdcc road skips this program. */
static struct made make_from(long x)
{
    struct made xdata m;
    m.a = (int)x + 1;
    m.b = x;
    return m;
}

/* The argument is widened to the long parameter by the prototype; the structure result is
 * assigned to a variable and through a pointer. */
static void results_of_widened_calls(void)
{
    group_begin("structure result of a call with a widened argument");
    made_value = make_from(minus_300);
    CHECK(made_value.a, -299);
    CHECK(made_value.b, -300);
    *made_at = make_from(minus_5);
    CHECK(made_value.a, -4);
    CHECK(made_value.b, -5);
    group_end();
}

void main(void)
{
    prog_begin("struct_copies: copies between spaces, by value, as values");
    through_pointers();
    by_values();
    values_of_copies();
    results_of_widened_calls();
    prog_end();
}

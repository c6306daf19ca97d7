/* Pointers into every memory space (data, idata, xdata, pdata, code): loads and stores of char,
 * int and long through generic pointers, memory-specific pointers and their conversion to
 * generic ones, pointer arithmetic, differences and comparisons. Nothing here depends on the
 * byte order or on the tag values of a generic pointer, which differ between compilers. */
#include "prog.h"

unsigned char data d_bytes[4];
unsigned char idata i_bytes[4];
unsigned char xdata x_bytes[4];
unsigned char pdata p_bytes[4];
static const unsigned char code c_bytes[4] = { 0xC0, 0xC1, 0xC2, 0xC3 };

int data d_int;
int idata i_int;
int xdata x_int;
int pdata p_int;
static const int code c_int = -12345;

long idata i_long;
long xdata x_long;
long pdata p_long;
static const long code c_long = -123456789L;

/* Generic-pointer routines: the same code reaches every space. */
static void fill(unsigned char *p, unsigned char n, unsigned char first)
{
    while (n--)
        *p++ = first++;
}

static unsigned int sum(const unsigned char *p, unsigned char n)
{
    unsigned int total = 0;
    while (n--)
        total += *p++;
    return total;
}

static void store_int(int *p, int value)
{
    *p = value;
}

static int load_int(const int *p)
{
    return *p;
}

static void store_long(long *p, long value)
{
    *p = value;
}

static long load_long(const long *p)
{
    return *p;
}

static void byte_access(void)
{
    group_begin("generic char pointers");
    fill(d_bytes, 4, 0x10);
    fill(i_bytes, 4, 0x20);
    fill(x_bytes, 4, 0x30);
    fill(p_bytes, 4, 0x40);
    CHECK(d_bytes[0], 0x10);
    CHECK(d_bytes[3], 0x13);
    CHECK(i_bytes[0], 0x20);
    CHECK(i_bytes[3], 0x23);
    CHECK(x_bytes[0], 0x30);
    CHECK(x_bytes[3], 0x33);
    CHECK(p_bytes[0], 0x40);
    CHECK(p_bytes[3], 0x43);
    CHECK(sum(d_bytes, 4), 0x46);
    CHECK(sum(i_bytes, 4), 0x86);
    CHECK(sum(x_bytes, 4), 0xC6);
    CHECK(sum(p_bytes, 4), 0x106);
    CHECK(sum(c_bytes, 4), 0x306);
    CHECK(sum(c_bytes + 1, 2), 0x183);
    group_end();
}

static void wide_access(void)
{
    group_begin("generic int and long pointers");
    store_int(&d_int, -2);
    store_int(&i_int, 0x7FFF);
    store_int(&x_int, MIN_INT);
    store_int(&p_int, 0x1234);
    CHECK(d_int, -2);
    CHECK(i_int, 0x7FFF);
    CHECK(x_int, MIN_INT);
    CHECK(p_int, 0x1234);
    CHECK(load_int(&d_int), -2);
    CHECK(load_int(&i_int), 0x7FFF);
    CHECK(load_int(&x_int), MIN_INT);
    CHECK(load_int(&p_int), 0x1234);
    CHECK(load_int(&c_int), -12345);
    store_long(&i_long, 0x12345678L);
    store_long(&x_long, MIN_LONG);
    store_long(&p_long, -1);
    CHECK(i_long, 0x12345678L);
    CHECK(x_long, MIN_LONG);
    CHECK(p_long, -1);
    CHECK(load_long(&i_long), 0x12345678L);
    CHECK(load_long(&x_long), MIN_LONG);
    CHECK(load_long(&p_long), -1);
    CHECK(load_long(&c_long), -123456789L);
    group_end();
}

static void space_pointers(void)
{
    unsigned char data *dp = d_bytes;
    unsigned char idata *ip = i_bytes;
    unsigned char xdata *xp = x_bytes;
    unsigned char pdata *pp = p_bytes;
    const unsigned char code *cp = c_bytes;
    unsigned char *generic;
    group_begin("memory-specific pointers");
    dp[1] = 0xD1;
    ip[1] = 0xE1;
    xp[1] = 0xF1;
    pp[1] = 0xA1;
    CHECK(d_bytes[1], 0xD1);
    CHECK(i_bytes[1], 0xE1);
    CHECK(x_bytes[1], 0xF1);
    CHECK(p_bytes[1], 0xA1);
    CHECK(*++dp, 0xD1);
    CHECK(*(ip + 2), 0x22);
    CHECK(xp[3], 0x33);
    CHECK(*pp, 0x40);
    CHECK(cp[3], 0xC3);
    generic = xp;
    CHECK(generic[1], 0xF1);
    generic[2] = 0x99;
    CHECK(x_bytes[2], 0x99);
    generic = pp + 3;
    CHECK(*generic, 0x43);
    generic = dp;
    CHECK(generic[-1], 0x10);
    CHECK(sum(ip, 2), 0x101);
    CHECK(sum(cp, 1), 0xC0);
    group_end();
}

/* A generic pointer parameter (kept in its registers from level 4 on) less an array's address
 * made generic by a cast. */
static int offset_in_x_bytes(const unsigned char *p)
{
    return p - (const unsigned char *)x_bytes;
}

static void arithmetic(void)
{
    int xdata *first = (int xdata *)&x_int;
    const unsigned char *p = &c_bytes[0];
    const unsigned char *q = &c_bytes[3];
    long *lp;
    unsigned char *bytes;
    group_begin("pointer arithmetic and comparison");
    CHECK(q - p, 3);
    CHECK(p - q, -3);
    CHECK(p < q, 1);
    CHECK(q <= p, 0);
    CHECK(p == q - 3, 1);
    CHECK(p != q, 1);
    CHECK(*(q - 1), 0xC2);
    ++p;
    CHECK(*p, 0xC1);
    p += 2;
    CHECK(p == q, 1);
    CHECK(first + 1 - first, 1);
    CHECK((unsigned char xdata *)(first + 1) - (unsigned char xdata *)first, 2);
    lp = &x_long;
    CHECK((unsigned char *)(lp + 1) - (unsigned char *)lp, 4);
    CHECK(offset_in_x_bytes(&x_bytes[3]), 3);
    bytes = (unsigned char *)&x_int;
    x_int = 0x0123;
    *(int *)bytes <<= 2;
    CHECK(x_int, 0x048C);
    *(int *)bytes += 4;
    CHECK(*(int *)bytes, 0x0490);
    p = 0;
    CHECK(p == 0, 1);
    CHECK(!p, 1);
    p = c_bytes;
    CHECK(p != 0, 1);
    group_end();
}

/* A pointer stored through a second pointer: the value, a parameter that may stay in its
 * registers, must survive the loading of the second one. */
struct link {
    unsigned char *target;
    unsigned char tag;
};

static struct link xdata x_link;

static void set_target(unsigned char *v, struct link *q)
{
    q->target = v;
}

static void pointer_members(void)
{
    group_begin("pointers stored through pointers");
    x_link.tag = 0x5A;
    set_target(&x_bytes[1], &x_link);
    CHECK(x_link.target == &x_bytes[1], 1);
    CHECK(x_link.tag, 0x5A);
    d_bytes[3] = 0xD3;
    set_target(&d_bytes[3], &x_link);
    CHECK(*x_link.target, 0xD3);
    group_end();
}

/* A generic pointer against the address of an object in each space: the object's address is made
 * a generic pointer and every byte is compared with its own. */
static void object_addresses(void)
{
    group_begin("generic pointers against object addresses");
    x_link.target = &d_bytes[3];
    CHECK(x_link.target == &d_bytes[3], 1);
    CHECK(x_link.target != &d_bytes[3], 0);
    CHECK(x_link.target == &d_bytes[2], 0);
    CHECK(x_link.target == &i_bytes[3], 0);
    CHECK(x_link.target == &x_bytes[3], 0);
    CHECK(x_link.target == &c_bytes[3], 0);
    x_link.target = &i_bytes[1];
    CHECK(x_link.target == &i_bytes[1], 1);
    CHECK(x_link.target == &d_bytes[1], 0);
    x_link.target = &x_bytes[2];
    CHECK(x_link.target == &x_bytes[2], 1);
    CHECK(x_link.target != &x_bytes[1], 1);
    x_link.target = (unsigned char *)&c_bytes[1];
    CHECK(x_link.target == &c_bytes[1], 1);
    CHECK(x_link.target == &d_bytes[1], 0);
    group_end();
}

/* Elements of three-dimensional arrays (and members of a two-dimensional array of structures)
 * read with two variable leading indices: the address of the first row, pushed while the second
 * index is read through DPTR, comes back before the second index is added to it. */
static const unsigned char code c_cube[2][2][3] = { { { 1, 2, 3 }, { 4, 5, 6 } }, { { 7, 8, 9 }, { 10, 11, 12 } } };
static unsigned char xdata x_cube[2][2][3];
static unsigned char idata i_cube[2][2][3];
struct pair {
    unsigned char first, second;
};
static struct pair xdata x_pairs[3][4];
static int xdata row, column;

static void cube_elements(void)
{
    unsigned char k, m, n;
    group_begin("elements of three-dimensional arrays");
    for (k = 0; k < 2; ++k)
        for (m = 0; m < 2; ++m)
            for (n = 0; n < 3; ++n)
                x_cube[k][m][n] = i_cube[k][m][n] = c_cube[k][m][n];
    for (k = 0; k < 3; ++k)
        for (m = 0; m < 4; ++m) {
            x_pairs[k][m].first = (unsigned char)(k * 4 + m);
            x_pairs[k][m].second = (unsigned char)(0x80 + k * 4 + m);
        }
    row = 1;
    column = 1;
    CHECK(c_cube[row][column][0], 10);
    CHECK(x_cube[row][column][1], 11);
    CHECK(i_cube[row][column][2], 12);
    row = 0;
    CHECK(x_cube[row][column][0], 4);
    CHECK(c_cube[row][column][2], 6);
    row = 2;
    column = 3;
    CHECK(x_pairs[row][column].first, 11);
    CHECK(x_pairs[row][column].second, 0x8B);
    group_end();
}

void main(void)
{
    prog_begin("pointers: data, idata, xdata, pdata and code");
    byte_access();
    wide_access();
    space_pointers();
    arithmetic();
    pointer_members();
    object_addresses();
    cube_elements();
    prog_end();
}

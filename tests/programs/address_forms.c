/* Addresses made in one form and used in another: the address of an element of a two-dimensional
 * array returned, stored, passed and compared as a one-byte, two-byte or generic pointer; the
 * addresses of a reentrant function's parameters and locals in pointer arithmetic; generic
 * pointers stepped where they are reached through another pointer; ints read through a pointer
 * into CODE at an offset and combined with other ints; the address of an element stored in a
 * pointer variable and through a pointer to it; the address of an element with a constant index
 * stepped by a variable; the rows of a two-dimensional member reached through a pointer to the
 * structure, row 0 among them, read and written. */
#include "prog.h"

unsigned char xdata grid[10][20];
unsigned char xdata wide[30][20];
unsigned char idata igrid[4][6];
static const unsigned char code cgrid[3][4] = { { 1, 2, 3, 4 }, { 5, 6, 7, 8 }, { 9, 10, 11, 12 } };
unsigned char xdata *x_cell;
unsigned char idata *i_cell;
unsigned char *g_cell;
unsigned char row, col;

static unsigned char xdata *cell(unsigned char r, unsigned char c) { return &grid[r][c]; }
static unsigned char *generic_cell(unsigned char r) { return &grid[r][3]; }
static unsigned char xdata *wide_cell(unsigned char r, unsigned char c) { return &wide[r][c]; }
static unsigned char idata *icell(unsigned char r, unsigned char c) { return &igrid[r][c]; }
static const unsigned char code *ccell(unsigned char r, unsigned char c) { return &cgrid[r][c]; }
static unsigned int offset_of(unsigned char *p) { return (unsigned int)(p - (unsigned char *)&grid[0][0]); }

static void element_addresses(void)
{
    group_begin("addresses of two-dimensional elements");
    CHECK(cell(1, 2) - &grid[0][0], 22);
    CHECK(cell(9, 19) - &grid[0][0], 199);
    CHECK(offset_of(generic_cell(1)), 23);
    CHECK(wide_cell(25, 2) - &wide[0][0], 502);
    CHECK(icell(3, 5) - &igrid[0][0], 23);
    CHECK(*ccell(2, 1), 10);
    row = 4;
    col = 7;
    x_cell = &grid[row][col];
    CHECK(x_cell - &grid[0][0], 87);
    g_cell = &grid[row][2];
    CHECK(offset_of(g_cell), 82);
    i_cell = &igrid[row - 1][col - 6];
    CHECK(i_cell - &igrid[0][0], 19);
    CHECK(offset_of(&grid[row][col]), 87);
    CHECK(&grid[row][col] == x_cell, 1);
    CHECK(&grid[row][col + 1] == x_cell, 0);
    group_end();
}

struct triple {
    int v[3];
};

/* The address of a parameter, and of local arrays and members, with a constant added. */
static int parameter_address(int a, int b) reentrant
{
    int *p;
    p = &a + 1;
    return (int)(p - &a) * 100 + *(p - 1) + b;
}

static int local_addresses(unsigned char n) reentrant
{
    unsigned char bytes[4];
    struct triple t;
    unsigned char *p;
    int *q;
    bytes[0] = n;
    bytes[1] = n + 1;
    bytes[2] = n + 2;
    bytes[3] = n + 3;
    t.v[0] = 10;
    t.v[1] = 20;
    t.v[2] = 30;
    p = &bytes[0] + 2;
    q = &t.v[0] + 1;
    return *p + *(q + 1) + *(&bytes[3] - 3);
}

static unsigned char points_at_third(void) reentrant
{
    unsigned char bytes[4];
    unsigned char *p;
    p = &bytes[0] + 2;
    return p == &bytes[2] && p != &bytes[0] + 1;
}

static int member_sum(struct triple *s) { return s->v[0] + s->v[1] + s->v[2]; }

static int local_structure(int k) reentrant
{
    struct triple t;
    t.v[0] = k;
    t.v[1] = 2 * k;
    t.v[2] = 3 * k;
    return member_sum(&t);
}

static void frame_addresses(void)
{
    group_begin("addresses in a reentrant function's frame");
    CHECK(parameter_address(7, 8), 115);
    CHECK(local_addresses(5), 7 + 30 + 5);
    CHECK(points_at_third(), 1);
    CHECK(local_structure(11), 66);
    group_end();
}

char text[8] = { 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h' };
char *gp = text;
char **gpp = &gp;
char *xdata xp = text;
char *xdata *xpp = &xp;
char *idata ip = text;
char *idata *ipp = &ip;
unsigned char three = 3;

static char step_local(char *s) reentrant
{
    char *p;
    p = s;
    p++;
    p += 2;
    --p;
    return *p;
}

static void pointers_through_pointers(void)
{
    char *kept;
    group_begin("generic pointers stepped through pointers");
    kept = gp;
    (*gpp)++;
    (*xpp) += 2;
    (*ipp) += three;
    CHECK(*gp, 'b');
    CHECK(*xp, 'c');
    CHECK(*ip, 'd');
    CHECK(*kept, 'a');
    (*gpp) += three;
    --*gpp;
    (*xpp)--;
    CHECK(*gp, 'd');
    CHECK(*xp, 'b');
    CHECK(*(*gpp)++, 'd');
    CHECK(*gp, 'e');
    CHECK(*++*xpp, 'c');
    CHECK(step_local(text), 'c');
    group_end();
}

static const int code ints[4] = { 100, -200, 3000, 7 };
const int code *ci = ints;
int xdata key = 5;
unsigned char pick = 2;

static void code_reads(void)
{
    group_begin("ints read through a pointer into CODE");
    CHECK(ci[1] + key, -195);
    CHECK(key - ci[pick], -2995);
    CHECK(ci[1] < key, 1);
    CHECK(ci[pick] > key, 1);
    CHECK(ci[3] + 2 == key + 4, 1);
    CHECK((long)ci[pick] * key, 15000);
    key = ci[1] + key;
    CHECK(key, -195);
    group_end();
}

/* int_at lies in XDATA in every model, as int_at_at's type says (in SMALL a DATA variable's
 * address would make int_at_at point at the XDATA byte of that offset). */
int xdata element_ints[4] = { 10, 11, 12, 13 };
int *xdata int_at;
int *xdata *int_at_at = &int_at;

static void store_element_address(int i)
{
    int_at = &element_ints[i];
}

static void store_element_address_through(unsigned long i)
{
    *int_at_at = &element_ints[i];
}

/* The address of a one-dimensional element with a variable index, stored in a generic pointer
 * variable and through a pointer to it (all three bytes of it). */
static void element_addresses_stored(void)
{
    group_begin("element addresses stored");
    store_element_address(2);
    CHECK(*int_at, 12);
    CHECK(int_at == &element_ints[2], 1);
    int_at = 0;
    store_element_address_through(3);
    CHECK(*int_at, 13);
    CHECK(int_at == &element_ints[3], 1);
    group_end();
}

/* The address of an element with a constant index stepped by a variable: the object's address is
 * the pointer added to, in every space (the element's bytes are no pointer to read), and it is made
 * again after a call that takes its registers. */
unsigned char data d_bytes[4] = { 0x21, 0x22, 0x23, 0x24 };
unsigned char idata i_bytes[4] = { 0x31, 0x32, 0x33, 0x34 };
unsigned char xdata x_bytes[4] = { 0x41, 0x42, 0x43, 0x44 };
static const unsigned char code c_bytes[4] = { 0x51, 0x52, 0x53, 0x54 };
int step;
signed char back;
long long_step;

static int one(void) { return 1; }

static void element_addresses_stepped(void)
{
    unsigned char *p;
    group_begin("constant-index element addresses stepped");
    step = 2;
    back = -1;
    long_step = 1;
    CHECK(*(&d_bytes[1] + step), 0x24);
    CHECK(*(&i_bytes[1] + step), 0x34);
    CHECK(*(&x_bytes[1] + step), 0x44);
    CHECK(*(&c_bytes[1] + step), 0x54);
    CHECK(*(&x_bytes[2] + back), 0x42);
    CHECK(*(&d_bytes[2] + long_step), 0x24);
    p = &i_bytes[0] + step;
    CHECK(p == &i_bytes[2], 1);
    CHECK(*(&d_bytes[1] + one()) + *(&x_bytes[1] + one()), 0x23 + 0x43);
    group_end();
}

/* A two-dimensional member first in its structure and one behind another member, reached through
 * a generic and an xdata pointer: row 0 is a row of four bytes (the zero index and the zero
 * offset fold away, the row's type stays). */
struct board {
    unsigned char map[4][4];
    unsigned char tag;
    int cells[2][3];
};
struct board xdata boards[2];
struct board *g_board = &boards[0];
struct board xdata *x_board = &boards[1];

static unsigned char map_at(unsigned char i) { return g_board->map[0][i]; }
static int cell_at(unsigned char i) { return x_board->cells[0][i]; }

static void member_rows(void)
{
    unsigned char i;
    group_begin("rows of a two-dimensional member through a pointer");
    for (i = 0; i < 4; i++) {
        g_board->map[0][i] = i + 1;
        g_board->map[1][i] = i + 5;
    }
    for (i = 0; i < 3; i++) {
        x_board->cells[0][i] = -100 * i;
        x_board->cells[1][i] = 1000 + i;
    }
    i = 3;
    CHECK(map_at(0), 1);
    CHECK(map_at(3), 4);
    CHECK(g_board->map[0][i], 4);
    CHECK(g_board->map[1][i - 3], 5);
    CHECK(boards[0].map[0][2], 3);
    CHECK(sizeof g_board->map[0], 4);
    CHECK(&g_board->map[0][i] - &boards[0].map[0][0], 3);
    CHECK(cell_at(2), -200);
    CHECK(x_board->cells[0][i - 2], -100);
    CHECK(x_board->cells[1][i - 1], 1002);
    CHECK(boards[1].cells[0][1], -100);
    group_end();
}

void main(void)
{
    prog_begin("address_forms: addresses made in one form and used in another");
    element_addresses();
    frame_addresses();
    pointers_through_pointers();
    code_reads();
    element_addresses_stored();
    element_addresses_stepped();
    member_rows();
    prog_end();
}

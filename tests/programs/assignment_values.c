/* The value of an assignment used again: chains a = b = v into every memory space and through
 * pointers of every space, the value of an assignment compared, passed as an argument and
 * returned, and chains whose targets are narrower or wider than the value (the value of b = v is
 * v converted to b's type). Also one- and two-byte pointers stored and read through a generic
 * pointer, which reaches them wherever they lie. */
#include "prog.h"

unsigned char data d_byte;
unsigned char idata i_byte;
unsigned char pdata p_byte;
unsigned char xdata x_byte;
unsigned char xdata x_byte2;
int data d_word;
int idata i_word;
int pdata p_word;
int xdata x_word;
int xdata x_word2;
long data d_long;
long idata i_long;
long xdata x_long;
long xdata x_long2;
float xdata x_float;
float idata i_float;
char *data d_ptr;
char *xdata x_ptr;
char *idata i_ptr;
unsigned char xdata x_bytes[4];
unsigned char idata i_bytes[4];
int idata i_words[4];
unsigned char xdata *x_cursor;
unsigned char idata *i_cursor;
unsigned char pdata *p_cursor;
int idata *i_word_cursor;
int pdata p_words[2];
int pdata *p_word_cursor;
unsigned char *g_cursor;
unsigned char index;
unsigned char seen;
char text[4];
unsigned char xdata *xdata x_slot;
unsigned char idata *data i_slot;
unsigned char xdata **x_slot_ref;
unsigned char idata **i_slot_ref;

static unsigned char echo(unsigned char v) { return v; }

static int echo_word(int v) { return v; }

static unsigned char bytes(unsigned char a, unsigned char b)
{
    x_byte = x_byte2 = a - b;
    CHECK(x_byte, 0x21);
    CHECK(x_byte2, 0x21);
    d_byte = i_byte = p_byte = x_byte = a + b;
    CHECK(d_byte, 0x63);
    CHECK(i_byte, 0x63);
    CHECK(p_byte, 0x63);
    CHECK(x_byte, 0x63);
    x_byte = d_byte = echo(a);
    CHECK(x_byte, 0x42);
    CHECK(d_byte, 0x42);
    return p_byte = b;
}

static void words(int a, int b)
{
    x_word = x_word2 = a - b;
    CHECK(x_word, 0x1111);
    CHECK(x_word2, 0x1111);
    d_word = i_word = p_word = x_word = a + b;
    CHECK(d_word, 0x3579);
    CHECK(i_word, 0x3579);
    CHECK(p_word, 0x3579);
    CHECK(x_word, 0x3579);
    x_word = i_word = echo_word(b);
    CHECK(x_word, 0x1234);
    CHECK(i_word, 0x1234);
}

static void longs(long a)
{
    x_long = x_long2 = a + 1;
    CHECK(x_long, 0x12345679L);
    CHECK(x_long2, 0x12345679L);
    d_long = i_long = x_long = a - 0x10000L;
    CHECK(d_long, 0x12335678L);
    CHECK(i_long, 0x12335678L);
    CHECK(x_long, 0x12335678L);
    x_float = i_float = 2.5;
    CHECKF(x_float, 2.5);
    CHECKF(i_float, 2.5);
    i_float = x_float = x_float * 2;
    CHECKF(i_float, 5.0);
}

static void pointers(char *p)
{
    x_ptr = d_ptr = p + 1;
    CHECK(*x_ptr, 'b');
    CHECK(*d_ptr, 'b');
    i_ptr = x_ptr = d_ptr = p;
    CHECK(*i_ptr, 'a');
    CHECK(*x_ptr, 'a');
}

/* Stores through pointers and array elements whose value is stored again. */
static void through_pointers(unsigned char v)
{
    x_byte = *x_cursor = v;
    CHECK(x_bytes[1], 0x77);
    CHECK(x_byte, 0x77);
    d_byte = x_bytes[index] = v + 1;
    CHECK(x_bytes[2], 0x78);
    CHECK(d_byte, 0x78);
    *i_cursor = *p_cursor = v + 2;
    CHECK(i_byte, 0x79);
    CHECK(p_byte, 0x79);
    x_byte2 = *g_cursor = *x_cursor = v + 3;
    CHECK(x_bytes[1], 0x7A);
    CHECK(x_bytes[3], 0x7A);
    CHECK(x_byte2, 0x7A);
    x_word = i_words[index] = 0x1234 + v;
    CHECK(i_words[2], 0x12AB);
    CHECK(x_word, 0x12AB);
}

/* The value of an assignment compared, passed and returned. */
static unsigned char count_nonzero(const unsigned char *p)
{
    unsigned char c, n = 0;
    while ((c = *p++) != 0) {
        seen = c;
        ++n;
    }
    return n;
}

/* The B register as a special function register the program may write and read back. */
SFR(b_register, 0xF0);
bit flag_a, flag_b;

static void used_values(unsigned char a)
{
    if ((x_byte = a) != 0x42)
        CHECK(0, 1);
    CHECK(x_byte, 0x42);
    if ((d_word = a - 0x42) != 0)
        CHECK(0, 1);
    CHECK(echo(i_byte = a + 1), 0x43);
    CHECK(i_byte, 0x43);
    x_byte2 = b_register = a + 2;
    CHECK(x_byte2, 0x44);
    flag_a = flag_b = (a == 0x42);
    CHECK(flag_a, 1);
    CHECK(flag_b, 1);
    CHECK(count_nonzero((const unsigned char *)"xyz"), 3);
    CHECK(seen, 'z');
}

/* Narrower and wider targets in one chain: each target gets the value converted to its own type,
 * and the next one the value of the narrower one. */
static void conversions(int w)
{
    x_long = x_byte = w;
    CHECK(x_byte, 0x34);
    CHECK(x_long, 0x34);
    i_long = x_word = w;
    CHECK(i_long, 0x1234);
    d_word = (signed char)(x_byte2 = 0xF0 + (unsigned char)w);
    CHECK(x_byte2, 0x24);
    CHECK(d_word, 0x24);
    d_word = (signed char)(x_byte2 = (unsigned char)w + 0x80);
    CHECK(d_word, -0x4C);
}

/* The value of a compound assignment whose step is a variable, in every space. */
static void compound_values(unsigned char k, int w)
{
    d_byte = 0x10;
    i_byte = 0x20;
    p_byte = 0x30;
    x_byte = 0x40;
    CHECK(x_byte2 = (d_byte += k), 0x15);
    CHECK(x_byte2 = (i_byte += k), 0x25);
    CHECK(x_byte2 = (p_byte += k), 0x35);
    CHECK(x_byte2 = (x_byte -= k), 0x3B);
    CHECK(i_byte, 0x25);
    CHECK(p_byte, 0x35);
    i_word = 0x1234;
    p_word = 0x2345;
    x_word = 0x3456;
    CHECK(d_word = (i_word += w), 0x1334);
    CHECK(d_word = (p_word += w), 0x2445);
    CHECK(d_word = (x_word -= w), 0x3356);
    CHECK(i_word, 0x1334);
    CHECK(p_word, 0x2445);
    i_bytes[1] = 3;
    CHECK(x_byte2 = (*i_cursor += i_bytes[1]), 0x28);
    CHECK(x_byte2 = ++*i_cursor, 0x29);
    CHECK(i_byte, 0x29);
    x_bytes[1] = 0x50;
    CHECK(x_byte2 = (*x_cursor)++, 0x50);
    CHECK(x_bytes[1], 0x51);
    CHECK(x_byte2 = (*x_cursor -= k), 0x4C);
    i_words[2] = 0x00FF;
    CHECK(d_word = ++i_words[index], 0x0100);
    /* A word added from a pointer into the space of the variable: both are reached through R0. */
    i_words[3] = 0x01F0;
    i_word_cursor = &i_words[3];
    CHECK(d_word = (i_word += *i_word_cursor), 0x1524);
    CHECK(i_word, 0x1524);
    p_words[1] = 0x10C0;
    p_word_cursor = &p_words[1];
    CHECK(d_word = (p_word += *p_word_cursor), 0x3505);
    CHECK(p_word, 0x3505);
}

static void narrow_pointers_through_generic(void)
{
    x_slot_ref = &x_slot;
    *x_slot_ref = &x_bytes[2];
    CHECK(x_slot == &x_bytes[2], 1);
    x_bytes[2] = 0x5C;
    CHECK(**x_slot_ref, 0x5C);
    i_slot_ref = &i_slot;
    i_byte = 0;
    *i_slot_ref = &i_byte;
    d_byte = **i_slot_ref = 0x3D;
    CHECK(i_slot == &i_byte, 1);
    CHECK(i_byte, 0x3D);
    CHECK(d_byte, 0x3D);
}

/* A generic pointer stored through a generic pointer, whose value is stored or compared again: the
 * value is the pointer stored, not the target's address. (In XDATA and without parameters or
 * locals, as SMALL's DATA is full at OPTIMIZE(0).) */
long xdata g_long;
long xdata h_long;
long *xdata g_first;
long *xdata g_second;
long *xdata g_third;
long **xdata g_first_ref;
long **xdata g_second_ref;
long *xdata x_held;
long *xdata *xdata x_held_ref;
unsigned char xdata pick_g;

static long *picked_long(void) { return pick_g ? &g_long : &h_long; }

static void generic_pointers_through_generic(void)
{
    g_first_ref = &g_first;
    g_second_ref = &g_second;
    x_held_ref = &x_held;
    *g_first_ref = (*g_second_ref = &g_long);
    CHECK(g_first == &g_long, 1);
    CHECK(g_second == &g_long, 1);
    CHECK((*g_second_ref = &h_long) == &h_long, 1);
    pick_g = 1;
    *g_first_ref = (*g_second_ref = picked_long());
    CHECK(g_first == &g_long && g_second == &g_long, 1);
    pick_g = 0;
    g_third = (*g_first_ref = (*g_second_ref = picked_long()));
    CHECK(g_third == &h_long, 1);
    CHECK(g_first == &h_long && g_second == &h_long, 1);
    pick_g = 1;
    CHECK((*x_held_ref = picked_long()) == &g_long, 1);
    *g_first_ref = (*x_held_ref = &h_long);
    CHECK(g_first == &h_long && x_held == &h_long, 1);
}

int xdata x_table[4];

/* A word element read through a pointer register (DPTR, or R0/R1 into IDATA and PDATA) and
 * stored into a variable whose value is used again: the value stays in registers beside the
 * store. */
static void element_values(unsigned char k)
{
    x_table[1] = 0x1357;
    x_table[2] = -2;
    i_words[1] = 0x2468;
    p_words[1] = 0x7F01;
    x_word2 = (d_word = x_table[k]);
    CHECK(d_word, 0x1357);
    CHECK(x_word2, 0x1357);
    d_word = (x_word = i_words[k]);
    CHECK(x_word, 0x2468);
    CHECK(d_word, 0x2468);
    x_word = (i_word = p_words[k]);
    CHECK(i_word, 0x7F01);
    CHECK(x_word, 0x7F01);
    CHECK(echo_word(p_word = x_table[k + 1]), -2);
    CHECK(p_word, -2);
}

void main(void)
{
    prog_begin("assignment_values: the value of an assignment used again");
    text[0] = 'a';
    text[1] = 'b';
    text[2] = 'c';
    text[3] = 0;
    x_cursor = &x_bytes[1];
    i_cursor = &i_byte;
    p_cursor = &p_byte;
    g_cursor = &x_bytes[3];
    index = 2;
    group_begin("bytes");
    CHECK(bytes(0x42, 0x21), 0x21);
    CHECK(p_byte, 0x21);
    group_end();
    group_begin("words");
    words(0x2345, 0x1234);
    group_end();
    group_begin("longs and floats");
    longs(0x12345678L);
    group_end();
    group_begin("generic pointers");
    pointers(text);
    group_end();
    group_begin("through pointers");
    through_pointers(0x77);
    group_end();
    group_begin("used values");
    used_values(0x42);
    group_end();
    group_begin("conversions");
    conversions(0x1234);
    group_end();
    group_begin("compound assignment values");
    i_cursor = &i_byte;
    compound_values(5, 0x100);
    group_end();
    group_begin("narrow pointers through a generic pointer");
    narrow_pointers_through_generic();
    group_end();
    group_begin("generic pointers through a generic pointer");
    generic_pointers_through_generic();
    group_end();
    group_begin("word elements stored and used");
    element_values(1);
    group_end();
    prog_end();
}

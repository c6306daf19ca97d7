/* Forms of standard C that code written for other compilers uses and this project's own programs
 * did not: bit parameters in every model, a block-scope extern declaration hiding a local, the
 * address of a member reached through a constant pointer (the usual offsetof), an lvalue whose
 * address has effects (a call, a stepped pointer or index) evaluated once by compound
 * assignments, ++ and -- and bit-field stores, int elements shifted in place, pointer
 * differences (int) widened to long,
 * constants cast to memory-specific pointers and made generic, null pointers of every form, the
 * address of an object at XDATA 0000H tested for null, alone, as a comma expression's value and
 * picked by a conditional (never null; those forms once compared the two-byte address with 0),
 * relations of a pointer and null stored as int and long,
 * quotients and remainders of a signed and an unsigned char (C divides their int values), char
 * sums and products tested for truth (in int, as C tests them), the values of comma expressions
 * and self-assignments, and
 * the block routines that tamsk expands in line declared with the standard C prototypes. */
#include "prog.h"

int shadowed = 7;
bit flag;

struct inner { char x; char y; };
struct record { char first; int b; char c[3]; struct inner s; long l; };
#define OFFSET_OF(t, m) ((unsigned int)&((t *)0)->m)
#define AT_1000 ((struct record xdata *)0x1000)
/* In static initialisers too. */
unsigned int code offsets[] = { OFFSET_OF(struct record, b), OFFSET_OF(struct record, s.y),
                                OFFSET_OF(struct record, l) };
char xdata *const member_at = &AT_1000->s.y;

static void set_flag(bit b) { flag = b; }

static bit inverted(bit b) { return !b; }

/* A bit between bytes: the bytes travel in registers or the parameter block, the bit apart. */
static unsigned char pick(unsigned char a, bit first, unsigned char b) { return first ? a : b; }

static void bit_parameters(void)
{
    group_begin("bit parameters");
    set_flag(1);
    CHECK(flag, 1);
    CHECK(inverted(flag), 0);
    set_flag(inverted(flag));
    CHECK(flag, 0);
    CHECK(pick(0x12, 1, 0x34), 0x12);
    CHECK(pick(0x12, flag, 0x34), 0x34);
    group_end();
}

static void block_extern(void)
{
    unsigned char shadowed;
    int sum = 0;
    group_begin("block-scope extern");
    for (shadowed = 0; shadowed < 4; shadowed++) {
        extern int shadowed; /* the module's shadowed, 7 */
        sum += shadowed;
    }
    CHECK(sum, 28);
    CHECK(shadowed, 4);
    {
        extern int shadowed;
        shadowed = 9;
    }
    CHECK(shadowed, 4);
    {
        extern int shadowed;
        CHECK(shadowed, 9);
    }
    group_end();
}

static void member_addresses(void)
{
    group_begin("member addresses through constant pointers");
    CHECK(OFFSET_OF(struct record, first), 0);
    CHECK(OFFSET_OF(struct record, b), 1);
    CHECK(OFFSET_OF(struct record, c[2]), 5);
    CHECK(OFFSET_OF(struct record, s), 6);
    CHECK(OFFSET_OF(struct record, s.y), 7);
    CHECK(OFFSET_OF(struct record, l), 8);
    CHECK((unsigned int)&AT_1000->b, 0x1001);
    CHECK((unsigned int)&AT_1000->c[1], 0x1004);
    CHECK((unsigned int)&AT_1000->l - 2, 0x1006);
    CHECK(offsets[0], 1);
    CHECK(offsets[1], 7);
    CHECK(offsets[2], 8);
    CHECK((unsigned int)member_at, 0x1007);
    group_end();
}

struct item { unsigned char a; int b; long l; unsigned int lo : 4; unsigned int hi : 6; };
struct item idata items[2];
struct item xdata x_item;
unsigned char calls;

static struct item *next_item(void)
{
    calls++;
    return &items[1];
}

static struct item xdata *next_x_item(void)
{
    calls++;
    return &x_item;
}

static void evaluated_once(void)
{
    group_begin("lvalues with effects evaluated once");
    items[1].a = 0x10;
    items[1].b = 0x1234;
    items[1].l = 100000L;
    calls = 0;
    next_item()->a |= 0x21;
    next_item()->b ^= 0x00FF;
    next_item()->a *= 3;
    next_item()->l += 3;
    next_item()->l -= 100L;
    next_item()->b <<= 2;
    CHECK(calls, 6);
    CHECK(items[1].a, 0x93);
    CHECK(items[1].b, 0x4B2C);
    CHECK(items[1].l, 99903L);
    calls = 0;
    next_item()->lo = 9;
    next_item()->hi = 0x2A;
    next_item()->lo += 3;
    next_item()->hi |= 0x11;
    next_item()->hi++;
    CHECK(calls, 5);
    CHECK(items[1].lo, 12);
    CHECK(items[1].hi, 0x3C);
    x_item.l = -1L;
    calls = 0;
    next_x_item()->l &= 0x0F0F0F0FL;
    next_x_item()->a = 7;
    next_x_item()->a /= 2;
    next_x_item()->l++;
    CHECK(calls, 4);
    CHECK(x_item.l, 0x0F0F0F10L);
    CHECK(x_item.a, 3);
    group_end();
}

unsigned char xdata x_bytes[4];
int idata words[3];
long xdata longs[2];

static void stepped_once(void)
{
    unsigned char xdata *xp = x_bytes;
    char *gp = (char *)x_bytes;
    int *wp = words;
    long xdata *lp = longs;
    struct item idata *itp = items;
    unsigned char i = 0;
    group_begin("compound assignments through a stepped pointer");
    x_bytes[0] = 1;
    x_bytes[1] = 2;
    x_bytes[2] = 3;
    x_bytes[3] = 4;
    *xp++ *= 3;
    *xp++ <<= 2;
    *++xp |= 0x10;
    CHECK(xp - x_bytes, 3);
    CHECK(x_bytes[0], 3);
    CHECK(x_bytes[1], 8);
    CHECK(x_bytes[2], 3);
    CHECK(x_bytes[3], 0x14);
    *gp++ -= 1;
    *gp++ /= 2;
    CHECK(gp - (char *)x_bytes, 2);
    CHECK(x_bytes[0], 2);
    CHECK(x_bytes[1], 4);
    words[0] = 10;
    words[1] = 20;
    words[2] = 30;
    *wp++ |= 1;
    *wp++ -= 5;
    CHECK(wp - words, 2);
    *--wp *= 3;
    CHECK(wp - words, 1);
    words[i++] <<= 1;
    words[++i] ^= 0x100;
    CHECK(i, 2);
    CHECK(words[0], 22);
    CHECK(words[1], 45);
    CHECK(words[2], 286);
    longs[0] = 100000L;
    longs[1] = 7;
    *lp++ -= 1;
    *lp++ ^= 0x10000L;
    CHECK(lp - longs, 2);
    CHECK(longs[0], 99999L);
    CHECK(longs[1], 0x10007L);
    items[0].lo = 2;
    items[1].hi = 0x20;
    itp++->lo += 1;
    itp++->hi |= 3;
    CHECK(itp - items, 2);
    CHECK(items[0].lo, 3);
    CHECK(items[1].hi, 0x23);
    group_end();
}

/* Read through R0 (indexed IDATA elements): a shift's count and nibbles pass elsewhere. */
int idata shifted[3];
unsigned int idata ushifted[2];

static void shifted_in_place(void)
{
    unsigned char k = 1, n = 3;
    group_begin("int elements shifted in place");
    shifted[0] = 0x123;
    shifted[1] = 0x123;
    shifted[2] = -0x123;
    ushifted[0] = 0x8421;
    ushifted[1] = 0x8421;
    shifted[k] <<= 1;
    shifted[k - 1] <<= 4;
    shifted[k] >>= 4;
    shifted[k + 1] >>= n;
    shifted[k] <<= n;
    ushifted[k - 1] <<= 4;
    ushifted[k] >>= 4;
    CHECK(shifted[0], 0x1230);
    CHECK(shifted[1], 0x120);
    CHECK(shifted[2], -37);
    CHECK(ushifted[0], 0x4210);
    CHECK(ushifted[1], 0x0842);
    group_end();
}

unsigned char xdata *xdata x_at;
int xdata *xdata xw_at;
unsigned char idata *xdata i_at;
char *xdata g_at;

static void pointer_differences(void)
{
    long wide;
    group_begin("pointer differences widened");
    x_at = x_bytes + 2;
    xw_at = (int xdata *)longs + 3;
    i_at = (unsigned char idata *)items + 5;
    g_at = (char *)words + 5;
    wide = x_at - x_bytes;
    CHECK(wide, 2);
    CHECK((long)(x_bytes - x_at), -2);
    CHECK((long)(xw_at - (int xdata *)longs), 3);
    CHECK((long)((int xdata *)longs - xw_at), -3);
    CHECK((long)(i_at - (unsigned char idata *)items), 5);
    CHECK((long)(g_at - (char *)words), 5);
    wide = (x_at - x_bytes) * 100000L;
    CHECK(wide, 200000L);
    wide = x_at - x_bytes + 70000L;
    CHECK(wide, 70002L);
    group_end();
}

#define NULL ((void *)0)
unsigned char xdata x_cell _at_ 0x7E00;
/* At address 0, where a two-byte pointer's null lies too: its address is never null all the same,
 * also as the value of a comma expression. */
unsigned char xdata x_zero _at_ 0x0000;
unsigned char comma_effects, either = 1;
unsigned char idata i_cell _at_ 0x70;
char *generic;
unsigned char xdata *x_ptr;
unsigned char idata *i_ptr;
void xdata *x_void;

static void pointers_and_null(void)
{
    group_begin("pointer constants and null");
    x_cell = 0x77;
    i_cell = 0x55;
    generic = (unsigned char xdata *)0x7E00;
    CHECK(*generic, 0x77);
    CHECK(generic == (unsigned char xdata *)0x7E00, 1);
    CHECK(generic == (char *)(unsigned char xdata *)0x7E00, 1);
    generic = (unsigned char xdata *)0x70;
    CHECK(generic == (unsigned char idata *)0x70, 0);
    generic = (unsigned char idata *)0x70;
    CHECK(*generic, 0x55);
    x_ptr = (unsigned char xdata *)0x7E00;
    generic = (char *)x_ptr;
    CHECK(generic == (unsigned char xdata *)0x7E00, 1);
    x_void = 0;
    CHECK(x_void == 0, 1);
    CHECK(x_void == NULL, 1);
    CHECK(NULL != x_void, 0);
    generic = x_void;
    CHECK(generic == NULL, 1);
    CHECK(!generic, 1);
    i_ptr = 0;
    generic = (char *)i_ptr;
    CHECK(generic == NULL, 1);
    x_void = &x_cell;
    generic = x_void;
    CHECK(generic != NULL, 1);
    CHECK(&x_cell != NULL, 1);
    CHECK(NULL == (void *)&i_cell, 0);
    CHECK(&x_zero == NULL, 0);
    CHECK((comma_effects++, &x_zero) == NULL, 0);
    CHECK(NULL != (comma_effects++, (comma_effects++, (void *)&x_zero)), 1);
    CHECK(((comma_effects ^ 1), &x_cell) != 0, 1);
    CHECK(!(comma_effects++, &x_zero), 0);
    CHECK((either ? &x_zero : &x_cell) == NULL, 0);
    CHECK(!(either ? &x_zero : &x_cell), 0);
    CHECK((comma_effects++ ? &x_cell : &x_zero) != NULL, 1);
    CHECK((long)((comma_effects++, &x_zero) == NULL), 0);
    CHECK(comma_effects, 6);
    group_end();
}

int relation_int;
long relation_long;

/* A relation of a two-byte pointer and the null pointer constant is compared in the pointer's
 * form; its value is still the int 0 or 1 of a relation, stored as an int or a long. */
static void pointer_relations_stored(void)
{
    group_begin("pointer relations stored");
    x_ptr = 0;
    relation_int = (x_ptr == NULL);
    CHECK(relation_int, 1);
    relation_long = (x_ptr != NULL);
    CHECK(relation_long, 0);
    x_ptr = &x_cell;
    relation_int = (NULL != x_ptr);
    CHECK(relation_int, 1);
    relation_long = (NULL == x_ptr);
    CHECK(relation_long, 0);
    group_end();
}

unsigned char u244 = 244, u253 = 253, u128 = 128, u129 = 129;
signed char s_12 = -12, s_3 = -3, s_127 = -127, s_128 = -128;

static void mixed_sign_division(void)
{
    signed char sc;
    unsigned char uc;
    group_begin("signed and unsigned char quotients");
    CHECK(u244 / (signed char)3, 81);
    CHECK(u244 % (signed char)7, 6);
    CHECK(s_12 / (unsigned char)3, -4);
    CHECK(u253 / s_3, -84);
    CHECK(u253 % s_3, 1);
    CHECK(s_127 / u128, 0);
    CHECK(s_127 % u128, -127);
    CHECK(u253 / s_12, -21);
    sc = u253 / s_3;
    CHECK(sc, -84);
    uc = s_12 / u128;
    CHECK(uc, 0);
    sc = s_128;
    sc /= u129;
    CHECK(sc, 0);
    sc = s_12;
    sc %= u129;
    CHECK(sc, -12);
    uc = 250;
    uc /= (signed char)-2;
    CHECK(uc, 131);
    group_end();
}

unsigned char u1 = 1, u255 = 255;
signed char s1 = 1;

/* C tests the int value: a sum of 256 is true although its low byte is 0. */
static void char_arithmetic_as_condition(void)
{
    unsigned char k, taken = 0;
    group_begin("char arithmetic tested for truth");
    if (u128 + 0x80) taken = 1;
    CHECK(taken, 1);
    CHECK((u128 + u128) ? 1 : 0, 1);
    CHECK(!(u128 + u128), 0);
    CHECK(u1 && (u255 + u1), 1);
    CHECK((u1 - u1) || (u128 << 1), 1);
    CHECK((s_128 + s_128) ? 1 : 0, 1);
    CHECK((s_128 - s1) ? 1 : 0, 1);
    CHECK((u128 * 2) ? 1 : 0, 1);
    CHECK((u1 - u1) ? 1 : 0, 0);
    for (k = 0; u255 + k; k++)
        if (k == 3) break;
    CHECK(k, 3);
    k = 0;
    while (s_128 + s_128) {
        k++;
        break;
    }
    CHECK(k, 1);
    k = 0;
    do
        k++;
    while ((u128 + u128) && k < 2);
    CHECK(k, 2);
    group_end();
}

int seven = 7, value;
long xdata wide_value = 0x12345678L, wide_copy;
signed char five = 5;
long xdata x_long = 0x12345678L;
unsigned char xdata *x_byte;
char *xdata first, *xdata second;

/* The value of a comma expression and of a self-assignment, converted and used. */
static void sequence_values(void)
{
    unsigned int u;
    group_begin("comma and self-assignment values");
    value = (seven, five);
    CHECK(value, 5);
    u = (seven, wide_value);
    CHECK(u, 0x5678);
    x_byte = (unsigned char xdata *)&x_long;
    value = (seven, *x_byte);
    CHECK(value, 0x12);
    wide_copy = (seven, five);
    CHECK(wide_copy, 5);
    value = (seven = seven);
    CHECK(value, 7);
    wide_copy = (wide_value = wide_value);
    CHECK(wide_copy, 0x12345678L);
    first = second = (char *)&seven;
    CHECK((second = second) == first, 1);
    group_end();
}

static unsigned char byte_sum(unsigned char x, unsigned char y)
{
    return (unsigned char)(x + y);
}

long *xdata wide_at = &x_long;

/* A comma expression's value passed to the first of two unsigned char parameters: a long
 * becomes its low byte, 78H, as an int its low byte, 34H. */
static void sequence_arguments(void)
{
    group_begin("comma values as char arguments");
    CHECK(byte_sum((seven, x_long), 1), 0x79);
    CHECK(byte_sum((value, *wide_at), 2), 0x7A);
    value = 0x1234;
    CHECK(byte_sum((seven, value), 3), 0x37);
    group_end();
}

void *memset(void *s, int c, unsigned int n);
void *memchr(const void *s, int c, unsigned int n);
int memcmp(const void *a, const void *b, unsigned int n);
int strcmp(const char *a, const char *b);
char xdata block[6];
int compared;

static void standard_prototypes(void)
{
    int fill = 0x155;
    group_begin("block routines with the standard prototypes");
    memset(block, fill, sizeof block);
    CHECK(block[5], 0x55);
    CHECK((char *)memchr(block, 0x55, sizeof block) == (char *)block, 1);
    CHECK(memchr(block, 0x155, sizeof block) != NULL, 1);
    block[3] = 0x60;
    compared = memcmp(block + 3, block, 1);
    CHECK(compared, 1);
    compared = memcmp(block, block + 3, 1);
    CHECK(compared, -1);
    block[5] = 0;
    compared = strcmp(block, "UUa");
    CHECK(compared, -1);
    compared = strcmp(block, block);
    CHECK(compared, 0);
    group_end();
}

void main(void)
{
    prog_begin("standard_c: forms of standard C from outside code");
    bit_parameters();
    block_extern();
    member_addresses();
    evaluated_once();
    stepped_once();
    shifted_in_place();
    pointer_differences();
    pointers_and_null();
    pointer_relations_stored();
    mixed_sign_division();
    char_arithmetic_as_condition();
    sequence_values();
    sequence_arguments();
    standard_prototypes();
    prog_end();
}

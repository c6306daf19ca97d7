/* Every relation (== != < <= > >=) of signed and unsigned char, int and long, around the edges
 * where a wrong signed/unsigned choice or a wrong byte order of the comparison shows: the
 * minimum against the maximum, -1 against 0, operands equal in their high bytes. Each pair is
 * checked both as a value (0 or 1) and as the condition of a branch. A table row gives the order
 * of the pair: -1 (less), 0 (equal) or 1 (greater). Mixed signed/unsigned char comparisons are
 * left out: tamsk does unsigned char arithmetic in unsigned int, where they differ from C. */
#include "prog.h"

/* The relations that hold, as bits of branch_bits(): for a less, an equal and a greater pair. */
#define EQ_BIT 1
#define NE_BIT 2
#define LT_BIT 4
#define LE_BIT 8
#define GT_BIT 16
#define GE_BIT 32
#define LESS_BITS (NE_BIT | LT_BIT | LE_BIT)
#define EQUAL_BITS (EQ_BIT | LE_BIT | GE_BIT)
#define GREATER_BITS (NE_BIT | GT_BIT | GE_BIT)

static unsigned char expected_bits(signed char order)
{
    if (order < 0)
        return LESS_BITS;
    return order == 0 ? EQUAL_BITS : GREATER_BITS;
}

/* The relations of x and y as values, then as branches. */
#define RELATIONS(x, y, order)                \
    CHECK(x == y, order == 0);                \
    CHECK(x != y, order != 0);                \
    CHECK(x < y, order < 0);                  \
    CHECK(x <= y, order <= 0);                \
    CHECK(x > y, order > 0);                  \
    CHECK(x >= y, order >= 0);                \
    bits = 0;                                 \
    if (x == y)                               \
        bits |= EQ_BIT;                       \
    if (x != y)                               \
        bits |= NE_BIT;                       \
    if (x < y)                                \
        bits |= LT_BIT;                       \
    if (x <= y)                               \
        bits |= LE_BIT;                       \
    if (x > y)                                \
        bits |= GT_BIT;                       \
    if (x >= y)                               \
        bits |= GE_BIT;                       \
    CHECK(bits, expected_bits(order))

static unsigned char bits;
#define COUNT(table) (sizeof table / sizeof table[0])

struct char_pair {
    signed char a, b, order;
};
static const struct char_pair code char_pairs[] = {
    { -128, 127, -1 }, { 127, -128, 1 }, { -1, 0, -1 }, { 0, -1, 1 }, { -1, -1, 0 },
    { -128, -128, 0 }, { 0, 0, 0 }, { 1, 0, 1 }, { -128, -127, -1 }, { 126, 127, -1 }, { -1, 1, -1 }
};

struct uchar_pair {
    unsigned char a, b;
    signed char order;
};
static const struct uchar_pair code uchar_pairs[] = {
    { 0, 255, -1 }, { 255, 0, 1 }, { 128, 127, 1 }, { 127, 128, -1 }, { 255, 255, 0 }, { 0, 0, 0 },
    { 1, 2, -1 }
};

struct int_pair {
    int a, b;
    signed char order;
};
static const struct int_pair code int_pairs[] = {
    { MIN_INT, 32767, -1 }, { 32767, MIN_INT, 1 }, { -1, 0, -1 }, { 0, -1, 1 }, { -1, -1, 0 },
    { 256, 255, 1 }, { 255, 256, -1 }, { -256, -255, -1 }, { 0x1200, 0x12FF, -1 },
    { 0x1300, 0x12FF, 1 }, { MIN_INT, MIN_INT, 0 }
};

struct uint_pair {
    unsigned int a, b;
    signed char order;
};
static const struct uint_pair code uint_pairs[] = {
    { 0, 65535u, -1 }, { 65535u, 0, 1 }, { 32768u, 32767, 1 }, { 0x00FF, 0x0100, -1 },
    { 0xFF00u, 0x00FF, 1 }, { 65535u, 65535u, 0 }
};

struct long_pair {
    long a, b;
    signed char order;
};
static const struct long_pair code long_pairs[] = {
    { MIN_LONG, 2147483647L, -1 }, { 2147483647L, MIN_LONG, 1 }, { -1, 0, -1 }, { 0, -1, 1 },
    { 0x10000L, 0xFFFFL, 1 }, { -65536L, -65535L, -1 }, { 0x12345678L, 0x12345679L, -1 },
    { 0x12345678L, 0x12345678L, 0 }, { 0x01000000L, 0x00FFFFFFL, 1 }, { -1, -1, 0 }
};

struct ulong_pair {
    unsigned long a, b;
    signed char order;
};
static const struct ulong_pair code ulong_pairs[] = {
    { 0, 0xFFFFFFFFUL, -1 }, { 0xFFFFFFFFUL, 0, 1 }, { 0x80000000UL, 0x7FFFFFFFUL, 1 },
    { 0x00010000UL, 0x0000FFFFUL, 1 }, { 0xFFFF0000UL, 0xFFFF0001UL, -1 },
    { 0x80000000UL, 0x80000000UL, 0 }
};

signed char c1, c2;
unsigned char uc1, uc2;
int i1, i2;
unsigned int u1, u2;
long l1, l2;
unsigned long ul1, ul2;

static void char_relations(void)
{
    unsigned char k;
    group_begin("char relations");
    for (k = 0; k < COUNT(char_pairs); ++k) {
        case_begin(k);
        c1 = char_pairs[k].a;
        c2 = char_pairs[k].b;
        RELATIONS(c1, c2, char_pairs[k].order);
    }
    group_end();
    group_begin("unsigned char relations");
    for (k = 0; k < COUNT(uchar_pairs); ++k) {
        case_begin(k);
        uc1 = uchar_pairs[k].a;
        uc2 = uchar_pairs[k].b;
        RELATIONS(uc1, uc2, uchar_pairs[k].order);
    }
    group_end();
}

static void int_relations(void)
{
    unsigned char k;
    group_begin("int relations");
    for (k = 0; k < COUNT(int_pairs); ++k) {
        case_begin(k);
        i1 = int_pairs[k].a;
        i2 = int_pairs[k].b;
        RELATIONS(i1, i2, int_pairs[k].order);
    }
    group_end();
    group_begin("unsigned int relations");
    for (k = 0; k < COUNT(uint_pairs); ++k) {
        case_begin(k);
        u1 = uint_pairs[k].a;
        u2 = uint_pairs[k].b;
        RELATIONS(u1, u2, uint_pairs[k].order);
    }
    group_end();
}

static void long_relations(void)
{
    unsigned char k;
    group_begin("long relations");
    for (k = 0; k < COUNT(long_pairs); ++k) {
        case_begin(k);
        l1 = long_pairs[k].a;
        l2 = long_pairs[k].b;
        RELATIONS(l1, l2, long_pairs[k].order);
    }
    group_end();
    group_begin("unsigned long relations");
    for (k = 0; k < COUNT(ulong_pairs); ++k) {
        case_begin(k);
        ul1 = ulong_pairs[k].a;
        ul2 = ulong_pairs[k].b;
        RELATIONS(ul1, ul2, ulong_pairs[k].order);
    }
    group_end();
}

/* Comparisons with constants, which compilers often reduce to a sign test or a byte test. */
static void constant_relations(void)
{
    group_begin("relations with constants");
    c1 = -1;
    CHECK(c1 < 0, 1);
    CHECK(c1 >= 0, 0);
    CHECK(c1 > -2, 1);
    CHECK(c1 == -1, 1);
    uc1 = 128;
    CHECK(uc1 >= 128, 1);
    CHECK(uc1 > 127, 1);
    CHECK(uc1 < 128, 0);
    i1 = -1;
    CHECK(i1 < 0, 1);
    CHECK(i1 > MIN_INT, 1);
    CHECK(i1 <= -1, 1);
    CHECK(i1 != 0xFF, 1);
    u1 = 0x8000;
    CHECK(u1 > 0x7FFF, 1);
    CHECK(u1 >= 0x8001, 0);
    CHECK(u1 < 0x100, 0);
    CHECK(u1 != 0, 1);
    l1 = -1;
    CHECK(l1 < 0, 1);
    CHECK(l1 > MIN_LONG, 1);
    CHECK(l1 == 0xFFFFFFFFL, 1); /* the constant is unsigned long: l1 converts to it */
    CHECK(l1 >= 0, 0);
    ul1 = 0x80000000UL;
    CHECK(ul1 > 0x7FFFFFFFUL, 1);
    CHECK(ul1 < 0x10000UL, 0);
    CHECK(ul1 == 0x80000000UL, 1);
    CHECK(!ul1, 0);
    CHECK(ul1 != 0, 1);
    group_end();
}

/* A signed char against an unsigned constant: C converts the char to the constant's unsigned
 * type, so a negative char is above every constant from 0 to 127. SDCC 4.2 compares them as
 * signed chars: wrong on the five orderings of -8 against 1U, 127U and 1UL. */
static void signed_char_unsigned_constant(void)
{
    group_begin("signed char against unsigned constants");
    c1 = -8;
    CHECK(c1 > 1U, 1);
    CHECK(c1 < 1U, 0);
    CHECK(c1 <= 127U, 0);
    CHECK(c1 >= 0U, 1);
    CHECK(1U < c1, 1);
    CHECK(c1 > 1UL, 1);
    CHECK(c1 == 248U, 0);
    CHECK(c1 == 0xFFF8U, 1);
    CHECK(c1 > 1, 0);
    c1 = 5;
    CHECK(c1 > 1U, 1);
    CHECK(c1 <= 127U, 1);
    CHECK(c1 < 5U, 0);
    group_end();
}

void main(void)
{
    prog_begin("relations: == != < <= > >= of every width and signedness");
    char_relations();
    int_relations();
    long_relations();
    constant_relations();
    signed_char_unsigned_constant();
    prog_end();
}

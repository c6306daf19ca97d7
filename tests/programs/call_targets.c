/* Calls whose target is computed: through pointer variables (global, local, a parameter), elements
 * of tables in CODE and XDATA, members of structures, and pointers that a call returns, with
 * arguments in the registers of each kind (ints and a char, an int and a char, a generic pointer
 * and a char, a long; a reentrant function's on its stack) and arguments that are calls; their
 * results used as operands beside a second read of the element they came from, in compound
 * assignments, in conditions and as arguments. tamsk passes up to three arguments of a function
 * called through a pointer in registers; SDCC only the first, so for SDCC those functions are
 * reentrant (BY_POINTER). The values were worked out by hand. */
#include "prog.h"

#ifdef __SDCC
#define BY_POINTER reentrant
#else
#define BY_POINTER
#endif

typedef unsigned long (*ints_char)(int, int, unsigned char) BY_POINTER;
typedef unsigned long (*word_char)(unsigned int, unsigned char) BY_POINTER;
typedef unsigned char (*ptr_char)(const unsigned char *, unsigned char) BY_POINTER;
typedef long (*one_long)(long);
typedef long (*long_count)(long, unsigned char) reentrant;

static const unsigned char code row[4] = { 0xB0, 0xB1, 0xB2, 0xB3 };

/* R6/R7, R4/R5, R3. */
static unsigned long spread3(int a, int b, unsigned char c) BY_POINTER
{
    return ((unsigned long)(unsigned int)a << 16) + ((unsigned long)(unsigned int)b << 4) + c;
}

static unsigned long cross3(int a, int b, unsigned char c) BY_POINTER
{
    return ((unsigned long)c << 16) | (unsigned int)(a ^ b);
}

/* R6/R7, R5. */
static unsigned long word_byte(unsigned int a, unsigned char c) BY_POINTER { return ((unsigned long)c << 16) | a; }

static unsigned long word_sum(unsigned int a, unsigned char c) BY_POINTER { return (unsigned long)a + c; }

/* R1..R3, R5. */
static unsigned char byte_at(const unsigned char *p, unsigned char k) BY_POINTER { return p[k]; }

static unsigned char byte_from_end(const unsigned char *p, unsigned char k) BY_POINTER { return p[3 - k]; }

/* R4..R7. */
static long negated(long v) { return -v; }

/* A long in R4..R7, the count on the reentrant stack. */
static long scaled_up(long v, unsigned char n) reentrant { return v << n; }

static long scaled_down(long v, unsigned char n) reentrant { return v >> n; }

static ints_char global_target = spread3;
static ints_char const code pair_table[2] = { spread3, cross3 };
static word_char xdata word_table[2];
static long_count const code scalers[2] = { scaled_up, scaled_down };

struct operation {
    word_char f;
    unsigned char add;
};

static const struct operation code operations[3] = { { word_byte, 3 }, { word_sum, 9 }, { word_byte, 200 } };
static struct operation xdata current;

static unsigned char twice(unsigned char v) { return (unsigned char)(v + v); }

static unsigned long apply(word_char f, unsigned int a, unsigned char c) { return f(a, c) + 1; }

static void variables_and_parameters(void)
{
    word_char local = word_byte;
    ptr_char at = byte_at;
    one_long negate = negated;
    unsigned char k = 2;
    group_begin("pointer variables and parameters");
    CHECK(global_target(5, 256, 0x73), 0x51073L);
    CHECK(global_target(-1, twice(k), k), 0xFFFF0042L);
    CHECK(local(0x1234, 0x56), 0x561234L);
    CHECK(local((unsigned int)word_sum(0x100, k), twice(k)), 0x40102L);
    CHECK(at(row, k), 0xB2);
    at = byte_from_end;
    CHECK(at(row + 1, k), 0xB2);
    CHECK(negate(0x12345678L), -0x12345678L);
    CHECK(apply(word_sum, 0xFFFF, 1), 0x10001L);
    CHECK(apply(local, 7, k), 0x20008L);
    group_end();
}

static void tables_and_members(void)
{
    unsigned char i;
    group_begin("table elements and structure members");
    for (i = 0; i < 2; ++i) {
        case_begin(i);
        CHECK(pair_table[i](0x0F0, 0x00F, i), i ? 0x100FFL : 0xF000F0L);
    }
    word_table[0] = word_sum;
    word_table[1] = word_byte;
    for (i = 0; i < 2; ++i) {
        case_begin(i);
        CHECK(word_table[i](0x8000, twice(i)), i ? 0x28000L : 0x8000L);
    }
    for (i = 3; i < 6; ++i) {
        case_begin(i);
        CHECK(operations[i % 3].f(0, i) + operations[i % 3].add, i == 3 ? 0x30003L : i == 4 ? 13L : 0x500C8L);
    }
    current.f = word_sum;
    current.add = 21;
    CHECK(current.f(current.add, current.add) * 2, 84);
    CHECK(scalers[0](3, 4), 48);
    CHECK(scalers[1](0x40000L, 18), 1);
    group_end();
}

static ints_char pick_pair(unsigned char i) { return pair_table[i & 1]; }

static word_char pick_word(unsigned char i) { return i & 1 ? word_sum : word_byte; }

static unsigned long from_returned(unsigned char i, long x) { return pick_pair(i)(i, 0x10, (unsigned char)x); }

static unsigned long subtracted(unsigned char i)
{
    unsigned long r = 0x100000L;
    r -= pick_word((unsigned char)(i >> 1))(0x200, 0x21);
    return r;
}

static void returned_pointers(void)
{
    group_begin("pointers returned by calls");
    CHECK(from_returned(4, 0x1234L), 0x40134L);
    CHECK(from_returned(3, -1L), 0xFF0013L);
    CHECK(subtracted(2), 0x100000L - 0x221L);
    CHECK(subtracted(4), 0x100000L - 0x210200L);
    CHECK(apply(pick_word(1), 7, 8), 16);
    CHECK(pick_word(0)((unsigned int)pick_word(1)(1, 2), 3), 0x30003L);
    group_end();
}

static void results_in_expressions(void)
{
    unsigned long total = 0x1000;
    unsigned char i, hits = 0;
    word_char f = word_byte;
    group_begin("results in expressions");
    total += global_target(1, 1, 1);
    CHECK(total, 0x11011L);
    total ^= pair_table[1](3, 5, 0);
    CHECK(total, 0x11017L);
    total -= operations[1].f(0x10, 1);
    CHECK(total, 0x11006L);
    total |= f(0, 0x20);
    CHECK(total, 0x211006L);
    CHECK(f(1, 2) * 3 + word_sum(2, 1), 0x60006L);
    CHECK(f((unsigned int)f(1, 2), 3), 0x30001L);
    for (i = 0; i < 4; ++i)
        if (byte_at(row, i) == 0xB2 || byte_from_end(row, i) == 0xB3)
            ++hits;
    CHECK(hits, 2);
    group_end();
}

void main(void)
{
    prog_begin("call_targets: calls through computed function pointers");
    variables_and_parameters();
    tables_and_members();
    returned_pointers();
    results_in_expressions();
    prog_end();
}

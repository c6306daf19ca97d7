/* Shifts of char, int and long, signed and unsigned, by the constants 0, 1, 7, 8, 15, 16 and 31
 * (each inside its promoted width) and by variables. A negative value shifted right keeps its
 * sign (both compilers shift arithmetically, which C leaves to the implementation); a left shift
 * keeps the low bits of the promoted width. Results of unsigned char are read as unsigned int,
 * which tamsk computes them in. Values computed on the host with exact-width arithmetic.
 * SDCC 4.2 in LARGE gets c >> n wrong in cases 0 to 2 of "shift by variable" (it shifts by n - 1;
 * entries in sdcc-known-failures): C gives -128, -64 and -1. */
#include "prog.h"

signed char c;
unsigned char uc;
int i;
unsigned int u;
long l;
unsigned long ul;
unsigned char n;

struct shift_case {
    unsigned char count;
    long left, right;
};

/* c = -128 */
static const struct shift_case code char_cases[] = {
    { 0, -128, -128 }, { 1, -256, -64 }, { 7, -16384, -1 }, { 8, MIN_INT, -1 }, { 15, 0, -1 }
};
/* uc = 0x81 */
static const struct shift_case code uchar_cases[] = {
    { 0, 0x81, 0x81 }, { 1, 0x102, 0x40 }, { 7, 0x4080, 1 }, { 8, 0x8100, 0 }, { 15, 0x8000, 0 }
};
/* i = 0x1234 */
static const struct shift_case code int_cases[] = {
    { 0, 0x1234, 0x1234 }, { 1, 0x2468, 0x091A }, { 7, 0x1A00, 0x24 }, { 8, 0x3400, 0x12 }, { 15, 0, 0 }
};
/* i = -2 */
static const struct shift_case code negative_int_cases[] = {
    { 0, -2, -2 }, { 1, -4, -1 }, { 7, -256, -1 }, { 8, -512, -1 }, { 15, 0, -1 }
};
/* u = 0x8001 */
static const struct shift_case code uint_cases[] = {
    { 0, 0x8001, 0x8001 }, { 1, 2, 0x4000 }, { 7, 0x80, 0x100 }, { 8, 0x100, 0x80 }, { 15, 0x8000, 1 }
};
/* l = -2147483647 (0x80000001) */
static const struct shift_case code long_cases[] = {
    { 0, -2147483647L, -2147483647L }, { 1, 2, -1073741824L }, { 7, 0x80, -16777216L },
    { 8, 0x100, -8388608L }, { 15, 0x8000L, -65536L }, { 16, 0x10000L, -32768L },
    { 31, MIN_LONG, -1 }
};
/* ul = 0x12345678 */
static const struct shift_case code ulong_cases[] = {
    { 0, 0x12345678L, 0x12345678L }, { 1, 0x2468ACF0L, 0x091A2B3CL }, { 7, 0x1A2B3C00L, 0x2468ACL },
    { 8, 0x34567800L, 0x123456L }, { 15, 0x2B3C0000L, 0x2468 }, { 16, 0x56780000L, 0x1234 },
    { 31, 0, 0 }
};

#define COUNT(table) (sizeof table / sizeof table[0])

static void by_variables(void)
{
    unsigned char k;
    group_begin("shift by variable");
    c = -128;
    for (k = 0; k < COUNT(char_cases); ++k) {
        case_begin(k);
        n = char_cases[k].count;
        CHECK(c << n, char_cases[k].left);
        CHECK(c >> n, char_cases[k].right);
    }
    uc = 0x81;
    for (k = 0; k < COUNT(uchar_cases); ++k) {
        case_begin(10 + k);
        n = uchar_cases[k].count;
        CHECK((unsigned int)(uc << n), uchar_cases[k].left);
        CHECK(uc >> n, uchar_cases[k].right);
    }
    for (k = 0; k < COUNT(int_cases); ++k) {
        case_begin(20 + k);
        n = int_cases[k].count;
        i = 0x1234;
        CHECK(i << n, int_cases[k].left);
        CHECK(i >> n, int_cases[k].right);
        i = -2;
        CHECK(i << n, negative_int_cases[k].left);
        CHECK(i >> n, negative_int_cases[k].right);
    }
    u = 0x8001;
    for (k = 0; k < COUNT(uint_cases); ++k) {
        case_begin(30 + k);
        n = uint_cases[k].count;
        CHECK((unsigned int)(u << n), uint_cases[k].left);
        CHECK(u >> n, uint_cases[k].right);
    }
    for (k = 0; k < COUNT(long_cases); ++k) {
        case_begin(40 + k);
        n = long_cases[k].count;
        l = -2147483647L;
        CHECK(l << n, long_cases[k].left);
        CHECK(l >> n, long_cases[k].right);
        ul = 0x12345678UL;
        CHECK(ul << n, ulong_cases[k].left);
        CHECK(ul >> n, ulong_cases[k].right);
    }
    group_end();
}

#define SHIFTS(var, count, left, right) \
    CHECK(var << count, left);          \
    CHECK(var >> count, right)

static void by_constants(void)
{
    group_begin("shift by constant");
    c = -128;
    SHIFTS(c, 0, -128, -128);
    SHIFTS(c, 1, -256, -64);
    SHIFTS(c, 7, -16384, -1);
    SHIFTS(c, 8, MIN_INT, -1);
    SHIFTS(c, 15, 0, -1);
    c = 0x55;
    SHIFTS(c, 1, 0xAA, 0x2A);
    SHIFTS(c, 7, 0x2A80, 0);
    uc = 0x81;
    CHECK((unsigned int)(uc << 1), 0x102);
    CHECK((unsigned int)(uc << 8), 0x8100);
    CHECK(uc >> 7, 1);
    CHECK((unsigned char)(uc << 1), 2);
    i = MIN_INT;
    SHIFTS(i, 0, MIN_INT, MIN_INT);
    SHIFTS(i, 1, 0, -16384);
    SHIFTS(i, 7, 0, -256);
    SHIFTS(i, 8, 0, -128);
    SHIFTS(i, 15, 0, -1);
    i = 0x1234;
    SHIFTS(i, 1, 0x2468, 0x091A);
    SHIFTS(i, 7, 0x1A00, 0x24);
    SHIFTS(i, 8, 0x3400, 0x12);
    u = 0x8001;
    SHIFTS(u, 1, 2, 0x4000);
    SHIFTS(u, 7, 0x80, 0x100);
    SHIFTS(u, 8, 0x100, 0x80);
    SHIFTS(u, 15, 0x8000, 1);
    l = -2147483647L;
    SHIFTS(l, 0, -2147483647L, -2147483647L);
    SHIFTS(l, 1, 2, -1073741824L);
    SHIFTS(l, 7, 0x80, -16777216L);
    SHIFTS(l, 8, 0x100, -8388608L);
    SHIFTS(l, 15, 0x8000L, -65536L);
    SHIFTS(l, 16, 0x10000L, -32768L);
    SHIFTS(l, 31, MIN_LONG, -1);
    ul = 0x80000001UL;
    SHIFTS(ul, 1, 2, 0x40000000L);
    SHIFTS(ul, 7, 0x80, 0x01000000L);
    SHIFTS(ul, 8, 0x100, 0x00800000L);
    SHIFTS(ul, 15, 0x8000L, 0x10000L);
    SHIFTS(ul, 16, 0x10000L, 0x8000L);
    SHIFTS(ul, 31, MIN_LONG, 1);
    group_end();
}

/* Every count of each width against powers of two made by multiplying and dividing. */
static void powers_of_two(void)
{
    unsigned long up, down;
    long negative;
    unsigned int up16;
    group_begin("shift by every count");
    up = 1;
    down = 0x80000000UL;
    negative = MIN_LONG;
    for (n = 0; n < 32; ++n) {
        case_begin(n);
        CHECK(1UL << n, up);
        CHECK(0x80000000UL >> n, down);
        l = MIN_LONG;
        CHECK(l >> n, negative);
        up *= 2;
        down /= 2;
        negative /= 2;
        if (n == 30)
            negative = -1;
    }
    up16 = 1;
    for (n = 0; n < 16; ++n) {
        case_begin(100 + n);
        u = 1;
        CHECK(u << n, up16);
        i = MIN_INT;
        CHECK((unsigned int)(i >> n), 0xFFFFu << (15 - n));
        up16 *= 2;
    }
    group_end();
}

/* Both shifts of one long: the second one's operand and count meet in the registers. */
static void rotate_mix(unsigned long v)
{
    ul = ((ul << 3) | (ul >> 29)) ^ v;
}

static void compound_assignments(void)
{
    group_begin("shift assignment");
    n = 3;
    c = -100;
    c >>= n;
    CHECK(c, -13);
    c <<= 2;
    CHECK(c, -52);
    uc = 0xF0;
    uc <<= 1;
    CHECK(uc, 0xE0);
    uc >>= n;
    CHECK(uc, 0x1C);
    i = -1000;
    i >>= 4;
    CHECK(i, -63);
    u = 0xFFFF;
    u <<= 12;
    CHECK(u, 0xF000);
    l = 0x7FFFFFFFL;
    l >>= 24;
    CHECK(l, 0x7F);
    ul = 0xFFFFFFFFUL;
    ul <<= n;
    CHECK(ul, 0xFFFFFFF8UL);
    ul >>= 29;
    CHECK(ul, 7);
    ul = 0x7FFC0FFFUL;
    rotate_mix(7);
    CHECK(ul, 0xFFE07FFCUL);
    group_end();
}

/* Ints of a reentrant function's frame, which SMALL and COMPACT read through R0: shifted by a
 * constant (a loop that counts in R0, and the nibble exchange of a shift by 4) and by a variable. */
static int frame_shifts(int v, unsigned char k, unsigned char which) reentrant
{
    int w;
    w = v;
    switch (which) {
    case 0: return w << 1;
    case 1: return w << 4;
    case 2: return (int)((unsigned int)w >> 4);
    case 3: return w << k;
    default: return w >> k;
    }
}

static void frame_operands(void)
{
    group_begin("shift of a frame int");
    CHECK(frame_shifts(0x1234, 0, 0), 0x2468);
    CHECK(frame_shifts(0x1234, 0, 1), 0x2340);
    CHECK(frame_shifts(0x1234, 0, 2), 0x0123);
    CHECK(frame_shifts(0x1234, 2, 3), 0x48D0);
    CHECK(frame_shifts(-0x1234, 3, 4), -0x247);
    group_end();
}

void main(void)
{
    prog_begin("shifts: << >> of char, int and long");
    by_variables();
    by_constants();
    powers_of_two();
    compound_assignments();
    frame_operands();
    prog_end();
}

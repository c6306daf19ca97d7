/* Arguments that are parameters and results of calls: a function's parameters passed on to another
 * in another order while they are still in the registers they arrived in (a char, int, long or
 * pointer moving to another register or into the parameter block), read again after the call,
 * and results of calls, products and quotients as arguments, made before the others.
 * call_arguments.c places constants and globals. Each callee folds its parameters into one value,
 * each parameter in a place of its own; the values were worked out by hand. The functions are
 * few: at OPTIMIZE(0), where no function's data is overlaid, their parameters fill DATA in SMALL. */
#include "prog.h"

static const unsigned char code code_row[4] = { 0xC0, 0xC1, 0xC2, 0xC3 };
static unsigned char xdata xdata_row[4] = { 0xA0, 0xA1, 0xA2, 0xA3 };
static unsigned char pdata pdata_row[4] = { 0x50, 0x51, 0x52, 0x53 };
static unsigned char idata idata_row[4] = { 0x90, 0x91, 0x92, 0x93 };

static unsigned char idata byte_var = 0x3C;
static int idata word_var = -12;
static const unsigned char *idata to_code = code_row + 3;
static const unsigned char *xdata to_xdata = xdata_row + 2;

/* R7, R5, R3; R6/R7, R4/R5, R2/R3; R6/R7, R5, R3. */
static unsigned long bytes_of(unsigned char a, unsigned char b, unsigned char c)
{
    return ((unsigned long)a << 16) | ((unsigned int)b << 8) | c;
}

static long weigh3(int a, int b, int c) { return a * 10000L + b * 100L + c; }

static long mixed_of(int a, signed char b, unsigned char c) { return a * 1000L + b * 10 + c; }

/* A generic pointer in R1..R3 and the second in the parameter block; a char in R7 and a pointer in
 * R1..R3. */
static unsigned int pair_of(const unsigned char *p, const unsigned char *q) { return (unsigned int)*p << 8 | *q; }

static unsigned int char_at(unsigned char a, const unsigned char *p) { return (unsigned int)a << 8 | *p; }

/* A long in R4..R7 with the others in the block; a char in R7 with the long in the block. */
static long long_first(long w, unsigned char a, int b) { return w * 2 + a - b; }

static long long_after(unsigned char a, long w) { return w - a; }

static unsigned long rotate_bytes(unsigned char a, unsigned char b, unsigned char c) { return bytes_of(c, a, b); }

static long rotate_words(int a, int b, int c) { return weigh3(b, c, a); }

static long shuffle(unsigned char a, int b, signed char c) { return mixed_of(b, c, a); }

static unsigned int swap_pair(const unsigned char *p, const unsigned char *q) { return pair_of(q, p); }

static long long_to_back(long w, unsigned char a) { return long_after(a, w); }

/* The parameters are needed again after the call. */
static long kept(unsigned char a, int b, const unsigned char *p) { return mixed_of(b, -1, *p) + b - a + p[1]; }

static void parameters_passed_on(void)
{
    group_begin("parameters passed on");
    CHECK(rotate_bytes(1, 2, 3), 0x030102L);
    CHECK(rotate_words(-1, 30, word_var), 298799L);
    CHECK(shuffle(0x7F, -3000, 0x40), -2999233L);
    CHECK(swap_pair(xdata_row + 3, pdata_row + 1), 0x51A3);
    CHECK(swap_pair(to_code, to_xdata), 0xA2C3);
    CHECK(long_to_back(0x01020304L, 0x11), 0x010202F3L);
    CHECK(kept(0x10, 1000, xdata_row + 1), 1001297L);
    group_end();
}

static unsigned char twice_c(unsigned char v) { return (unsigned char)(v * 2); }

static long wide(signed char v) { return (long)v * 65536L; }

static const unsigned char *nth(const unsigned char *p, unsigned char k) { return p + k; }

static void calls_as_arguments(void)
{
    unsigned char k = 3;
    int m = 7;
    signed char n = -30;
    group_begin("calls and products as arguments");
    CHECK(bytes_of(twice_c(1), 5, twice_c(k)), 0x020506L);
    CHECK(bytes_of(byte_var, twice_c(twice_c(k)), k), 0x3C0C03L);
    CHECK(weigh3(m * n, n / m, n % m), -2100402L);
    CHECK(mixed_of(m * 100, (signed char)twice_c(k), twice_c(m)), 700074L);
    CHECK(long_first(wide(3), twice_c(4), m * n), 393434L);
    CHECK(long_after(twice_c(5), wide(n) / 16), -122890L);
    CHECK(pair_of(nth(xdata_row, 1), nth(idata_row, 2)), 0xA192);
    CHECK(char_at(twice_c(0x40), nth(pdata_row, 2)), 0x8052);
    CHECK(rotate_bytes(twice_c(k), (unsigned char)pair_of(to_code, to_xdata), k), 0x0306A2L);
    group_end();
}

void main(void)
{
    prog_begin("passed_arguments: parameters and results of calls as arguments");
    parameters_passed_on();
    calls_as_arguments();
    prog_end();
}

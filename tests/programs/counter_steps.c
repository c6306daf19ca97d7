/* Counters of every width stepped where their value is used: a parameter returned stepped, tested
 * stepped, passed on stepped, and read again after the step. From OPTIMIZE(4) such a parameter is
 * kept in registers (a long or float in R4..R7), stepped there, and the step that nothing reads
 * any more is left out (these forms once ended in an internal error, or returned the stepped int). */
#include "prog.h"

static long xdata passed;
static float xdata passedf;

static void take(long v) { passed = v; }
static void takef(float v) { passedf = v; }

static long post_long(long a) { return a++; }
static long pre_long(long id) { return ++id; }
static unsigned long pre_ulong(unsigned long a) { return --a; }
static unsigned long post_ulong(unsigned long a) { return a--; }
static float pre_float(float x) { return ++x; }
static float post_float(float x) { return x--; }
static char tested(long n) { if (n--) return 1; return 0; }
static char tested_pre(long n) { if (--n) return 1; return 0; }
static void passed_on(long n) { take(n++); }
static void passed_on_float(float x) { takef(++x); }
static int post_int(int a) { return a++; }
static unsigned int pre_uint(unsigned int a) { return ++a; }
static long again(long n) { long m = n++; return m + n; }

static void register_steps(void)
{
    group_begin("register steps");
    CHECK(post_long(0x1234FFFFL), 0x1234FFFFL);
    CHECK(pre_long(0x1234FFFFL), 0x12350000L);
    CHECK(pre_long(-1L), 0L);
    CHECK(pre_ulong(0x10000UL), 0xFFFFUL);
    CHECK(post_ulong(0UL), 0UL);
    CHECKF(pre_float(1.5), 2.5);
    CHECKF(post_float(1.5), 1.5);
    CHECK(tested(0L), 0);
    CHECK(tested(0x10000L), 1);
    CHECK(tested_pre(1L), 0);
    CHECK(tested_pre(0L), 1);
    passed_on(-7L);
    CHECK(passed, -7L);
    passed_on_float(-0.5);
    CHECKF(passedf, 0.5);
    CHECK(post_int(0x12FF), 0x12FF);
    CHECK(pre_uint(0x12FFu), 0x1300u);
    CHECK(again(100000L), 200001L);
    group_end();
}

/* One-byte pointers to int in IDATA (a step of 2) stepped where their value is used, kept in a
 * register from OPTIMIZE(4): the value is the pointer before the step (these once gave the
 * stepped pointer, or read the element after). */
static int idata words[3];
static int idata *post_pointer(int idata *p) { return p++; }
static int idata *post_pointer_down(int idata *p) { return p--; }
static int read_then_step(int idata *p) { return *p++; }
static int read_then_step_down(int idata *p) { return *p--; }

static void byte_register_steps(void)
{
    group_begin("byte register steps");
    words[0] = 0x1111;
    words[1] = 0x2222;
    words[2] = 0x3333;
    CHECK(post_pointer(&words[1]) == &words[1], 1);
    CHECK(post_pointer_down(&words[1]) == &words[1], 1);
    CHECK(read_then_step(&words[1]), 0x2222);
    CHECK(read_then_step_down(&words[1]), 0x2222);
    group_end();
}

void main(void)
{
    prog_begin("counter_steps: counters stepped where their value is used");
    register_steps();
    byte_register_steps();
    prog_end();
}

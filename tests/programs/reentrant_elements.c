/* Elements of a reentrant function's own arrays, indexed by variables, passed to other functions:
 * on the reentrant stack and in registers of a reentrant callee, and into the parameter area of
 * an ordinary one; elements of char, int, long and generic pointer type, several in one call,
 * and as a sum's operand. In SMALL and COMPACT the value of an element read through R0 was once
 * lost when the argument's place on the stack took R0 as well (the callee read 0 or the bytes
 * of the place itself). The values were worked out by hand; SDCC agrees. */
#include "prog.h"

static unsigned char xdata target = 0x5A;

static unsigned long leaf_l(unsigned long a, int b) reentrant { return a * 1000UL + (unsigned long)b; }
static int leaf_ii(int a, int b, int c, int d) reentrant { return a - b + c * 2 - d * 3; }
static long leaf_cl(unsigned char k, long v, signed char s) reentrant { return v + k * 10 + s; }
static unsigned char leaf_p(unsigned char k, unsigned char *p) reentrant { return (unsigned char)(*p + k); }
static long plain_il(int a, long b) { return b - a; }

static unsigned long pass_int(unsigned char n, int b) reentrant
{
    int arr[3];
    arr[0] = 7;
    arr[1] = b;
    arr[2] = 9;
    return leaf_l(1UL, arr[n]);
}

static int pass_four(unsigned char i, unsigned char j) reentrant
{
    int v[4];
    v[0] = 100;
    v[1] = -20;
    v[2] = 3;
    v[3] = 4000;
    return leaf_ii(v[i], v[j], v[i + 1], v[3 - j]);
}

static long pass_mixed(unsigned char i) reentrant
{
    unsigned char c[3];
    long l[2];
    signed char s[2];
    c[0] = 1;
    c[1] = 2;
    c[2] = 250;
    l[0] = -70000L;
    l[1] = 123456L;
    s[0] = -5;
    s[1] = 6;
    return leaf_cl(c[i + 1], l[i], s[i]);
}

static unsigned char pass_pointer(unsigned char i) reentrant
{
    unsigned char *p[2];
    unsigned char k[2];
    p[0] = &target;
    p[1] = &target;
    k[0] = 1;
    k[1] = 2;
    return leaf_p(k[i], p[i]);
}

static long pass_to_plain(unsigned char i) reentrant
{
    int a[2];
    long b[2];
    a[0] = 11;
    a[1] = -12;
    b[0] = 100000L;
    b[1] = -3L;
    return plain_il(a[i], b[1 - i]);
}

static unsigned long pass_sum(unsigned char n, int b) reentrant
{
    int arr[3];
    arr[0] = 7;
    arr[1] = b;
    arr[2] = 9;
    return leaf_l(2UL, arr[n] + arr[2 - n]);
}

/* Three longs and two chars onto a reentrant callee's stack, the longs read from a CODE table at
 * indices of a sum's remainder: from OPTIMIZE(7), where the many values settle their registers
 * in further rounds, the stack room of an argument lost the pointer register its store writes
 * through (error 253). */
static const unsigned long code longs[7] = { 10, 200, 3000, 40000, 500000, 6000000, 70000000 };
static unsigned char idata pick;

static long three_longs(unsigned long a, unsigned long b, unsigned long c, unsigned char i, unsigned char j) reentrant
{
    return (long)(a - b + c) + i * 10 + j;
}

static long pass_longs(unsigned char k)
{
    pick = k;
    return three_longs(longs[(pick + 0) % 7], longs[(pick + 1) % 7], longs[(pick + 2) % 7], pick,
                       (unsigned char)(2 - pick));
}

void main(void)
{
    prog_begin("reentrant_elements: a reentrant function's array elements as arguments");
    group_begin("on the stack");
    CHECK(pass_int(1, 33), 1033L);
    CHECK(pass_int(2, 33), 1009L);
    CHECK(pass_int(0, 33), 1007L);
    /* 100 - (-20) + (-20) * 2 - 3 * 3 = 71; -20 - 3 + 3 * 2 - (-20) * 3 = 43 */
    CHECK(pass_four(0, 1), 71);
    CHECK(pass_four(1, 2), 43);
    /* 2000 + 7 + 9 */
    CHECK(pass_sum(0, 2000), 2016L);
    group_end();
    group_begin("of other types");
    /* -70000 + 2 * 10 - 5; 123456 + 250 * 10 + 6 */
    CHECK(pass_mixed(0), -69985L);
    CHECK(pass_mixed(1), 125962L);
    /* 0x5A + 1, 0x5A + 2 */
    CHECK(pass_pointer(0), 0x5B);
    CHECK(pass_pointer(1), 0x5C);
    group_end();
    group_begin("longs onto the stack");
    /* 200 - 3000 + 40000 + 10 + 1 */
    CHECK(pass_longs(1), 37211L);
    /* 6000000 - 70000000 + 10 + 50 + 253 ((unsigned char)(2 - 5)) */
    CHECK(pass_longs(5), -63999687L);
    group_end();
    group_begin("to an ordinary callee");
    /* -3 - 11; 100000 + 12 */
    CHECK(pass_to_plain(0), -14L);
    CHECK(pass_to_plain(1), 100012L);
    group_end();
    prog_end();
}

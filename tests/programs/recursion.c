/* Reentrant recursion: each activation keeps its own parameters and locals (char, int, long and a
 * local array) across the calls it makes; mutual recursion; local arrays of wide elements
 * indexed by a variable; results checked against values worked out by hand. */
#include "prog.h"

static long factorial(unsigned char n) reentrant
{
    if (n <= 1)
        return 1;
    return n * factorial(n - 1);
}

static int fibonacci(int n) reentrant
{
    if (n < 2)
        return n;
    return fibonacci(n - 1) + fibonacci(n - 2);
}

static unsigned int ackermann(unsigned int m, unsigned int n) reentrant
{
    if (m == 0)
        return n + 1;
    if (n == 0)
        return ackermann(m - 1, 1);
    return ackermann(m - 1, ackermann(m, n - 1));
}

static char is_odd(unsigned char n) reentrant;

static char is_even(unsigned char n) reentrant
{
    return n == 0 ? 1 : is_odd(n - 1);
}

static char is_odd(unsigned char n) reentrant
{
    return n == 0 ? 0 : is_even(n - 1);
}

/* Fills a local array, recurses, then checks that its array and its long survived: returns the
 * number of activations that found their locals intact. */
static unsigned char locals_survive(unsigned char depth) reentrant
{
    unsigned char buf[4];
    long mark = (long)depth * -100000L;
    unsigned char k, intact, below = 0;
    for (k = 0; k < 4; ++k)
        buf[k] = depth + k;
    if (depth > 0)
        below = locals_survive(depth - 1);
    intact = mark == (long)depth * -100000L;
    for (k = 0; k < 4; ++k)
        if (buf[k] != depth + k)
            intact = 0;
    return below + intact;
}

/* Sums the digits of a number by recursion on its quotient. */
static unsigned char digit_sum(unsigned long v) reentrant
{
    return v < 10 ? (unsigned char)v : (unsigned char)(v % 10) + digit_sum(v / 10);
}

/* Local arrays of wide elements indexed by a variable: in LARGE the frame lies in XDATA and the
 * index is read from it through DPTR, which the element's address takes next. */
struct pair {
    char c;
    int v;
};
static int int_element(char i) reentrant
{
    int a[3];
    a[i] = 1000 + i;
    return a[i];
}
static long long_element(char i) reentrant
{
    long a[3];
    a[i] = -70000L - i;
    return a[i];
}
static float float_element(char i) reentrant
{
    float a[3];
    a[i] = 1.5;
    return a[i] * 2;
}
static char *pointer_element(int i, char *q) reentrant
{
    char *x[4];
    char **p = &x[i];
    *p = q;
    return x[i];
}
static int struct_element(char i) reentrant
{
    struct pair s[2];
    s[i].v = 5 + i;
    s[i].c = 1;
    return s[i].v + s[i].c;
}
/* A char element times a char: in COMPACT and LARGE the frame lies in PDATA or XDATA, and the
 * element, read by MOVX into A, goes into B before the other factor takes A. */
static signed char char_product(unsigned char i, signed char a0, signed char b) reentrant
{
    signed char a[3];
    a[i] = a0;
    return a[i] * b;
}
static unsigned char uchar_product(unsigned char i, unsigned char a0, unsigned char b) reentrant
{
    unsigned char a[3];
    a[i] = a0;
    return b * a[i];
}
/* A pointer parameter of a reentrant function stepped or indexed by an int argument read from a
 * CODE table: in SMALL and COMPACT the step reads the int through R0, which the pointer's place on
 * the stack takes too; in LARGE both lie on the XDATA stack, reached through DPTR. */
static const int code steps[] = { 0, 1, 2 };
static char xdata cells[6];
static char row[8];
static char *stepped_by(char *p, int n) reentrant
{
    p += n;
    return p;
}
static char cell_at(char xdata *p, int n) reentrant
{
    return p[n];
}

void main(void)
{
    static char target;
    unsigned char k;
    prog_begin("recursion: reentrant functions");
    group_begin("recursive results");
    CHECK(factorial(0), 1);
    CHECK(factorial(1), 1);
    CHECK(factorial(5), 120);
    CHECK(factorial(12), 479001600L);
    CHECK(fibonacci(0), 0);
    CHECK(fibonacci(1), 1);
    CHECK(fibonacci(10), 55);
    CHECK(fibonacci(15), 610);
    CHECK(ackermann(0, 0), 1);
    CHECK(ackermann(1, 2), 4);
    CHECK(ackermann(2, 3), 9);
    CHECK(is_even(10), 1);
    CHECK(is_odd(10), 0);
    CHECK(is_odd(7), 1);
    CHECK(digit_sum(4294967295UL), 57);
    CHECK(digit_sum(0), 0);
    group_end();
    group_begin("activations keep their locals");
    CHECK(locals_survive(0), 1);
    CHECK(locals_survive(4), 5);
    group_end();
    group_begin("local arrays indexed by a variable");
    CHECK(int_element(2), 1002);
    CHECK(long_element(1), -70001L);
    CHECKF(float_element(2), 3.0);
    CHECK(pointer_element(3, &target) == &target, 1);
    CHECK(struct_element(1), 7);
    CHECK(char_product(1, -7, 9), -63);
    CHECK(char_product(2, 90, 3), 14);
    CHECK(uchar_product(0, 200, 3), 88);
    group_end();
    group_begin("pointer arguments stepped and indexed");
    for (k = 0; k < 6; ++k)
        cells[k] = (char)(k * 11 - 20);
    for (k = 0; k < 3; ++k) {
        case_begin(k);
        CHECK(stepped_by(row + 2, steps[k]) - row, 2 + k);
        CHECK(cell_at(cells + 2, steps[k]), (k + 2) * 11 - 20);
    }
    group_end();
    prog_end();
}

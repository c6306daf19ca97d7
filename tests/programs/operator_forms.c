/* Operator forms whose operands are reached through a pointer register: bytes added in place
 * through DATA, IDATA, PDATA and XDATA pointers, char divisions, shifts and conditional values of
 * a reentrant function's locals (read with MOVX in COMPACT and LARGE), floats passed to
 * reentrant functions, and long, float and pointer variables stepped in memory by a run-time
 * routine while other values wait in registers. The results were computed by hand. */
#include "prog.h"

static signed char data dbytes[4];
static signed char idata ibytes[4];
static signed char pdata pbytes[4];
static signed char xdata xbytes[4];
static signed char data *dp;
static signed char idata *ip;
static signed char pdata *pp;
static signed char xdata *xp;
static unsigned char ix;
static char xdata text[4] = "abc";

static void set_bytes(void)
{
    unsigned char k;
    for (k = 0; k < 4; ++k) {
        dbytes[k] = (signed char)(10 * k + 1);
        ibytes[k] = (signed char)(10 * k + 2);
        pbytes[k] = (signed char)(10 * k + 3);
        xbytes[k] = (signed char)(10 * k + 4);
    }
    dp = dbytes;
    ip = ibytes;
    pp = pbytes;
    xp = xbytes;
}

/* The variable's address is a computed pointer: the addition goes through R0 or DPTR. */
static void bytes_added_through_pointers(void)
{
    group_begin("bytes added through pointers");
    set_bytes();
    ix = 2;
    *dp += 3;
    *ip += 3;
    *pp -= 5;
    *xp += 100;
    CHECK(dbytes[0], 4);
    CHECK(ibytes[0], 5);
    CHECK(pbytes[0], -2);
    CHECK(xbytes[0], 104);
    *dp += dp[1];
    *ip += ip[1];
    *pp += pp[1];
    *xp += xp[1];
    CHECK(dbytes[0], 15);
    CHECK(ibytes[0], 17);
    CHECK(pbytes[0], 11);
    CHECK(xbytes[0], 118);
    dbytes[ix] += 7;
    ibytes[ix] += dbytes[ix + 1];
    pbytes[ix] -= 1;
    xbytes[ix] += xbytes[ix - 1];
    CHECK(dbytes[2], 28);
    CHECK(ibytes[2], 53);
    CHECK(pbytes[2], 22);
    CHECK(xbytes[2], 38);
    group_end();
}

/* The locals lie in the reentrant frame; in COMPACT and LARGE a divisor, a count or a
 * conditional's value is read through A. */
static signed char divide_local(signed char a, signed char b) reentrant
{
    signed char la, lb;
    la = a;
    lb = b;
    return (signed char)(3 / la + 100 % lb);
}

static unsigned char shift_local(unsigned char a, unsigned char n) reentrant
{
    unsigned char la, ln;
    la = a;
    ln = n;
    return (unsigned char)((la << ln) + (la >> ln));
}

static int shift_int_local(int a, unsigned char n) reentrant
{
    unsigned char ln;
    ln = n;
    return a >> ln;
}

static signed char choose_local(signed char a, signed char b) reentrant
{
    signed char la, lb;
    la = a;
    lb = b;
    return la ? la : lb;
}

/* Ints added in place in the frame, the addend read first (through DPTR in LARGE). */
static int add_locals(int a, int b) reentrant
{
    int la, lb;
    la = a;
    lb = b;
    la += lb;
    a += b;
    return la + a;
}

/* An int local switched on, and locals converted to a bit, read through A in COMPACT and LARGE. */
static char switch_local(int i) reentrant
{
    int li;
    li = i;
    switch (li) {
    case 100: return 1;
    case 200: return 2;
    case 300: return 3;
    case 400: return 9;
    }
    return 0;
}

static bit flag;

static unsigned char truth_local(int i, char c) reentrant
{
    int li;
    char lc;
    unsigned char r;
    li = i;
    lc = c;
    flag = li;
    r = flag ? 2 : 0;
    flag = lc;
    if (flag)
        r++;
    return r;
}

/* A generic pointer parameter stored into the frame and read back. */
static char first_of(char *a) reentrant
{
    char *la;
    la = a;
    return *la;
}

static void frame_operands(void)
{
    group_begin("reentrant locals as operands");
    CHECK(divide_local(-2, 7), -1 + 2);
    CHECK(divide_local(1, -30), 3 + 10);
    CHECK(shift_local(0x81, 1), 0x02 + 0x40);
    CHECK(shift_local(0x10, 0), 0x20);
    CHECK(shift_int_local(-256, 4), -16);
    CHECK(choose_local(0, -5), -5);
    CHECK(choose_local(9, -5), 9);
    CHECK(first_of(text + 2), 'c');
    CHECK(add_locals(1000, -3), 1994);
    CHECK(switch_local(300), 3);
    CHECK(switch_local(5), 0);
    CHECK(truth_local(0x100, 0), 2);
    CHECK(truth_local(0, 5), 1);
    group_end();
}

static float float_difference(float a, float b) reentrant
{
    return a - b;
}

static float xdata fx = 2.5f;
static float fd = 0.25f;

static void floats_to_reentrant(void)
{
    float l;
    group_begin("floats passed to a reentrant function");
    l = 10.0f;
    CHECKF(float_difference(fx, fd), 2.25f);
    CHECKF(float_difference(1.5f, -2.0f), 3.5f);
    CHECKF(float_difference(fx * fd, l + fd), -9.625f);
    CHECKF(float_difference(l, float_difference(l, fx)), 2.5f);
    group_end();
}

static long idata li = 0x12345678L;
static long pdata lp = -1L;
static long xdata lx = 0x7FFFFFFFL;
static float idata fi = 1.5f;
static float xdata fs = -1.0f;
static char *idata gp = text;
static long xdata *xlp;

/* The parameters stay in registers across each step, whose routine destroys A, the carry and
 * R4..R7 (a float step every bank register, B and DPTR; a pointer step R0..R3 and DPTR). */
static long stepped_with_kept(unsigned char a, unsigned char b, unsigned int w)
{
    long old;
    char c;
    float f;
    old = li++;
    c = *gp++;
    f = fi++;
    ++lx;
    old += lp--;
    f += fs++;
    return old + (long)f + a + b + w + c;
}

static void steps_keep_registers(void)
{
    group_begin("long, float and pointer steps");
    CHECK(stepped_with_kept(1, 2, 1000), 0x12345678L - 1L + 1003L + 'a');
    CHECK(li, 0x12345679L);
    CHECK(lp, -2L);
    CHECK(lx, (long)0x80000000UL);
    CHECKF(fi, 2.5f);
    CHECKF(fs, 0.0f);
    CHECK(*gp, 'b');
    xlp = &lx;
    CHECK((*xlp)++, (long)0x80000000UL);
    CHECK(lx, (long)0x80000001UL);
    group_end();
}

static char *got_pointer;

static char *pointer_of(char *p)
{
    got_pointer = p;
    return p;
}

/* The call's result, the left operand, waits on the stack while the right operand is made in the
 * registers the pointer comes back in: the compare pops it itself. */
static void pointer_compares_after_calls(void)
{
    char *p;
    unsigned char n;
    group_begin("pointer compares with a call's result on the left");
    p = text + 1;
    n = 1;
    CHECK(pointer_of(text) == p, 0);
    CHECK(pointer_of(text + 1) == p, 1);
    CHECK(pointer_of(text + 1) != p, 0);
    CHECK(pointer_of(text) == text + n, 0);
    CHECK(pointer_of(text + 1) == text + n, 1);
    CHECK(pointer_of(text) < p, 1);
    CHECK(pointer_of(text + 2) < p, 0);
    CHECK(pointer_of(text + 1) <= p, 1);
    CHECK(pointer_of(text + 2) > text + n, 1);
    CHECK(pointer_of(text + 1) >= text + n, 1);
    CHECK(pointer_of(text) >= text + n, 0);
    group_end();
}

static char code letters[] = "pqrstu";
static char code *cp;
static char xdata *xcp;
static char code *xdata cps[2];
static char code *xdata *cpp;

/* Pointers of two bytes (CODE, XDATA) stepped as statements, and CODE pointers that lie in XDATA:
 * each is read and changed where it lies, not in the space it points into. */
static void narrow_pointer_steps(void)
{
    group_begin("CODE and XDATA pointers stepped");
    cp = letters;
    cp++;
    cp += 2;
    CHECK(*cp, 's');
    xcp = (char xdata *)xbytes;
    xcp++;
    CHECK(xcp - (char xdata *)xbytes, 1);
    cps[0] = letters;
    cps[1] = letters + 4;
    cpp = cps;
    ix = 1;
    CHECK(**cpp, 'p');
    *cpp += 2;
    cps[ix]++;
    CHECK(*cps[0], 'r');
    CHECK(*cps[ix], 'u');
    CHECK(**cpp, 'r');
    group_end();
}

void main(void)
{
    prog_begin("operator_forms: operands reached through pointer registers");
    bytes_added_through_pointers();
    frame_operands();
    floats_to_reentrant();
    steps_keep_registers();
    pointer_compares_after_calls();
    narrow_pointer_steps();
    prog_end();
}

/* Calls through computed targets (an element of a CODE table of pointers, a member of a CODE table
 * of structures, a pointer that a call returns) with three to five arguments of one-byte pointer
 * and char types, read from CODE tables of pointers at the index, from locals, parameters and
 * globals, while the index and a local are held in registers; their results used as arguments,
 * in compound assignments and beside the index. From OPTIMIZE(5), in COMPACT and LARGE, the
 * register arguments made before the target was once taken off the stack into the wrong
 * registers where the target's computation needed the index back from the stack below them: the
 * second argument arrived in R3, the index in R5 and the third argument was lost. The values were
 * worked out by hand: pa[k] = 10 + k, ia[k] = 20 + k, sv[k] = k - 3. tamsk passes up to three
 * arguments of a function called through a pointer in registers (a reentrant callee the rest on
 * its stack); SDCC only the first, so for SDCC those functions are reentrant (BY_POINTER). */
#include "prog.h"

#ifdef __SDCC
#define BY_POINTER reentrant
#else
#define BY_POINTER
#endif

typedef unsigned char pdata *pbyte;
typedef unsigned char idata *ibyte;
typedef const unsigned char code *cbyte;

typedef long (*p_i_p)(pbyte, ibyte, pbyte) BY_POINTER;
typedef long (*x_i_i)(unsigned char xdata *, ibyte, ibyte) BY_POINTER;
typedef int (*s_p_c)(signed char, pbyte, cbyte) BY_POINTER;
typedef int (*u_s_u)(unsigned char, signed char, unsigned char) BY_POINTER;
typedef unsigned char (*i_g)(ibyte, const unsigned char *) BY_POINTER;
typedef long (*five)(pbyte, ibyte, pbyte, unsigned char, signed char) reentrant;

static unsigned char pdata pa[8];
static unsigned char idata ia[8];
static unsigned char xdata xa[4] = { 40, 41, 42, 43 };
static const unsigned char code ca[4] = { 50, 51, 52, 53 };
static const signed char code sv[8] = { -3, -2, -1, 0, 1, 2, 3, 4 };
static unsigned char xdata *xdata gx = &xa[1];
static const unsigned char code *data gc = &ca[2];
static unsigned char idata gi = 60;
static unsigned char pdata gp = 70;

static pbyte const code pt[8] = { &pa[0], &pa[1], &pa[2], &pa[3], &pa[4], &pa[5], &pa[6], &pa[7] };
static ibyte const code it[8] = { &ia[0], &ia[1], &ia[2], &ia[3], &ia[4], &ia[5], &ia[6], &ia[7] };

static long take(pbyte a, ibyte b, pbyte c) BY_POINTER { return *a * 10000L + *b * 100 + *c; }
static long take_back(pbyte a, ibyte b, pbyte c) BY_POINTER { return *c * 10000L + *b * 100 + *a; }
static long mix(unsigned char xdata *a, ibyte b, ibyte c) BY_POINTER { return *a * 10000L + *b * 100 + *c; }
static int signed_sum(signed char s, pbyte p, cbyte c) BY_POINTER { return s * 1000 + *p * 10 + (*c - 50); }
static int bytes(unsigned char a, signed char s, unsigned char b) BY_POINTER { return a * 100 + s * 10 + (b - 70); }
static unsigned char difference(ibyte a, const unsigned char *g) BY_POINTER { return (unsigned char)(*g - *a); }
static long five_up(pbyte a, ibyte b, pbyte c, unsigned char d, signed char e) reentrant
{
    return *a * 10000L + *b * 100 + *c + d * 1000000L + e;
}

static long less(long v, unsigned char k) { return v - k; }
static int less_int(int v, unsigned char k) { return v - k; }

static p_i_p const code by_table[2] = { take, take_back };
static x_i_i const code mixes[2] = { mix, mix };
static five const code fives[2] = { five_up, five_up };

struct target {
    unsigned char tag;
    i_g f;
};

static const struct target code members[2] = { { 1, difference }, { 2, difference } };

static s_p_c const code signeds[2] = { signed_sum, signed_sum };

static s_p_c pick_signed(unsigned char i) { return signeds[i & 1]; }
static u_s_u xdata chosen_bytes = bytes;

static u_s_u pick_bytes(unsigned char i) { return i < 8 ? chosen_bytes : bytes; }

/* The arguments from CODE tables at the index and from a local, the result an argument. */
static long table_argument(unsigned char i)
{
    pbyte c;
    c = &pa[i + 2];
    return less(by_table[i & 1](pt[i], it[i + 1], c), i);
}

/* A compound assignment of the result, an xdata pointer from a global. */
static long table_compound(unsigned char i)
{
    long acc;
    ibyte l;
    l = &ia[i + 2];
    acc = i;
    acc += mixes[i & 1](gx, it[i + 1], l);
    return acc;
}

/* A signed char from a CODE table, a parameter, a code pointer from a global. */
static int returned_argument(pbyte p, unsigned char i) { return less_int(pick_signed(i)(sv[i], p, gc), i); }

/* Chars from IDATA, a local and PDATA. */
static int returned_bytes(unsigned char i)
{
    signed char l;
    l = sv[i + 1];
    return less_int(pick_bytes(i)(gi, l, gp), i);
}

/* A member's target, an address as the generic pointer, the result an operand beside the index. */
static unsigned char member_operand(unsigned char i)
{
    return (unsigned char)(i * 3 - members[i & 1].f(it[i], &ia[i + 1]));
}

/* Five arguments to a reentrant target: the last two on its stack. */
static long five_arguments(unsigned char i, signed char e)
{
    pbyte c;
    c = &pa[i + 3];
    return less(fives[i & 1](pt[i], it[i + 2], c, i, e), i);
}

/* What each form gives for the index k = 0..3, worked out by hand. */
struct wanted {
    long table_argument, table_compound;
    int returned_argument, returned_bytes;
    unsigned char member_operand;
    long five_arguments;
};

static const struct wanted code wants[4] = {
    { 102112L, 412122L, -2848, 5980, 255, 102211L },
    { 132210L, 412224L, -1849, 5989, 2, 1112312L },
    { 122312L, 412326L, -850, 5998, 5, 2122413L },
    { 152410L, 412428L, 149, 6007, 8, 3132514L },
};

void main(void)
{
    unsigned char k;
    for (k = 0; k < 8; ++k) {
        pa[k] = (unsigned char)(10 + k);
        ia[k] = (unsigned char)(20 + k);
    }
    prog_begin("target_arguments: arguments of calls through computed targets");
    group_begin("table elements");
    for (k = 0; k < 4; ++k) {
        case_begin(k);
        CHECK(table_argument(k), wants[k].table_argument);
        CHECK(table_compound(k), wants[k].table_compound);
    }
    group_end();
    group_begin("returned pointers and members");
    for (k = 0; k < 4; ++k) {
        case_begin(k);
        CHECK(returned_argument(&pa[5], k), wants[k].returned_argument);
        CHECK(returned_bytes(k), wants[k].returned_bytes);
        CHECK(member_operand(k), wants[k].member_operand);
    }
    group_end();
    group_begin("five arguments");
    for (k = 0; k < 4; ++k) {
        case_begin(k);
        CHECK(five_arguments(k, (signed char)(k - 2)), wants[k].five_arguments);
    }
    group_end();
    prog_end();
}

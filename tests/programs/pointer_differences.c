/* Differences and compares of a pointer with the address of an array element or of a variable:
 * p - &a[k], &a[k] - p, p == &a[k], p < &a[k], p + (&a[k] - q), for pointers into each memory
 * space and generic ones, over elements of 1, 2 and 4 bytes. The element's address is a constant
 * of the link: each operation must use the address itself, never the bytes stored at it (the
 * arrays hold values that differ from their addresses). Last, the same operations on two pointers
 * that are parameters and locals of reentrant functions, which live in the function's frame, and
 * differences of two element addresses of one array, which are constants. */
#include "prog.h"

static unsigned char data dc[6] = { 0x51, 0x52, 0x53, 0x54, 0x55, 0x56 };
static int data di[6] = { 0x1234, 0x2345, 0x3456, 0x4567, 0x5678, 0x6789 };
static unsigned char idata ic[6] = { 0x61, 0x62, 0x63, 0x64, 0x65, 0x66 };
static int idata ii[6] = { 0x1111, 0x2222, 0x3333, 0x4444, 0x5555, 0x6666 };
static long idata il[6] = { 0x11111111L, 0x22222222L, 0x33333333L, 0x44444444L, 0x55555555L,
                            0x66666666L };
static signed char pdata pc[6] = { 0x71, 0x72, 0x73, 0x74, 0x75, 0x76 };
static int pdata pi[6] = { 0x7171, 0x7272, 0x7373, 0x7474, 0x7575, 0x7676 };
static long pdata pl[6] = { 0x71717171L, 0x72727272L, 0x73737373L, 0x74747474L, 0x75757575L,
                            0x76767676L };
static signed char xdata xc[6] = { 0x11, 0x12, 0x13, 0x14, 0x15, 0x16 };
static int xdata xi[6] = { 0x0A0B, 0x0C0D, 0x0E0F, 0x1011, 0x1213, 0x1415 };
static long xdata xl[6] = { 0x01020304L, 0x05060708L, 0x090A0B0CL, 0x0D0E0F10L, 0x11121314L,
                            0x15161718L };
static unsigned char xdata xm[2][4] = { { 1, 2, 3, 4 }, { 5, 6, 7, 8 } };
static unsigned char xdata xs;
static unsigned char code cc[6] = { 0x21, 0x22, 0x23, 0x24, 0x25, 0x26 };
static int code ci[6] = { 0x2121, 0x2222, 0x2323, 0x2424, 0x2525, 0x2626 };
static long code cl[6] = { 0x21212121L, 0x22222222L, 0x23232323L, 0x24242424L, 0x25252525L,
                           0x26262626L };
static unsigned char code cm[2][4] = { { 1, 2, 3, 4 }, { 5, 6, 7, 8 } };
struct triple { char a; int b; char c; };
static struct triple xdata xt[6];
static struct triple code ct[6] = { { 1, 2, 3 }, { 4, 5, 6 }, { 7, 8, 9 }, { 10, 11, 12 }, { 13, 14, 15 },
                                    { 16, 17, 18 } };

/* The family for one array through a pointer of type T SPACE *, given &ARR[4]: differences both
 * ways (the second one negative), equality and order, and a pointer rebased by a difference. */
#define POINTER_FAMILY(NAME, T, SPACE, ARR)                                                        \
    static void NAME(T SPACE *p)                                                                   \
    {                                                                                              \
        group_begin(#NAME);                                                                        \
        CHECK(p - &ARR[0], 4);                                                                     \
        CHECK(p - &ARR[1], 3);                                                                     \
        CHECK(&ARR[1] - p, -3);                                                                    \
        CHECK(p - ARR, 4);                                                                         \
        CHECK(p == &ARR[4], 1);                                                                    \
        CHECK(p == &ARR[3], 0);                                                                    \
        CHECK(p != &ARR[2], 1);                                                                    \
        CHECK(p < &ARR[5], 1);                                                                     \
        CHECK(p < &ARR[4], 0);                                                                     \
        CHECK(&ARR[2] <= p, 1);                                                                    \
        CHECK(p + (&ARR[5] - p) == &ARR[5], 1);                                                    \
        CHECK(*(p + (&ARR[1] - p)), ARR[1]);                                                       \
        group_end();                                                                               \
    }

POINTER_FAMILY(data_bytes, unsigned char, data, dc)
POINTER_FAMILY(data_ints, int, data, di)
POINTER_FAMILY(idata_bytes, unsigned char, idata, ic)
POINTER_FAMILY(idata_ints, int, idata, ii)
POINTER_FAMILY(idata_longs, long, idata, il)
POINTER_FAMILY(pdata_bytes, signed char, pdata, pc)
POINTER_FAMILY(pdata_ints, int, pdata, pi)
POINTER_FAMILY(pdata_longs, long, pdata, pl)
POINTER_FAMILY(xdata_bytes, signed char, xdata, xc)
POINTER_FAMILY(xdata_ints, int, xdata, xi)
POINTER_FAMILY(xdata_longs, long, xdata, xl)
POINTER_FAMILY(code_bytes, unsigned char, code, cc)
POINTER_FAMILY(code_ints, int, code, ci)
POINTER_FAMILY(code_longs, long, code, cl)
POINTER_FAMILY(generic_data_bytes, unsigned char, , dc)
POINTER_FAMILY(generic_idata_ints, int, , ii)
POINTER_FAMILY(generic_pdata_longs, long, , pl)
POINTER_FAMILY(generic_xdata_bytes, signed char, , xc)
POINTER_FAMILY(generic_code_bytes, unsigned char, , cc)

/* Pointers kept in variables of the model's space, rows of two-dimensional arrays, and the address
 * of a variable. */
static unsigned char xdata *xp;
static unsigned char code *cp;
static unsigned char *gp;

static void pointer_variables(void)
{
    group_begin("pointer variables");
    xp = &xm[1][1];
    cp = &cm[1][2];
    gp = &xm[1][3];
    CHECK(xp - &xm[0][0], 5);
    CHECK(xp - &xm[1][0], 1);
    CHECK(&xm[0][2] - xp, -3);
    CHECK(cp - &cm[0][0], 6);
    CHECK(&cm[0][1] - cp, -5);
    CHECK(gp - &xm[0][1], 6);
    CHECK(xp == &xm[1][1], 1);
    CHECK(cp < &cm[1][2], 0);
    xp = &xs;
    CHECK(xp - &xs, 0);
    CHECK(xp == &xs, 1);
    group_end();
}

/* The family for one array through two pointers of type T SPACE * held in a reentrant function's
 * frame (its parameters, its locals): difference both ways (divided by the element size), order,
 * equality and a pointer less an int. */
#define FRAME_FAMILY(NAME, T, SPACE, ARR)                                                          \
    static int NAME##_diff(T SPACE *a, T SPACE *q) reentrant { return a - q; }                    \
    static int NAME##_less(T SPACE *a, T SPACE *q) reentrant { return a < q; }                    \
    static int NAME##_same(T SPACE *a, T SPACE *q) reentrant { return a == q; }                   \
    static T SPACE *NAME##_back(T SPACE *a, int i) reentrant { return a - i; }                    \
    static int NAME##_locals(T SPACE *a, T SPACE *q) reentrant                                     \
    {                                                                                              \
        T SPACE *x = a;                                                                            \
        T SPACE *y = q;                                                                            \
        return y - x;                                                                              \
    }                                                                                              \
    static void NAME(void)                                                                         \
    {                                                                                              \
        group_begin(#NAME);                                                                        \
        CHECK(NAME##_diff(&ARR[5], &ARR[1]), 4);                                                   \
        CHECK(NAME##_diff(&ARR[1], &ARR[5]), -4);                                                  \
        CHECK(NAME##_less(&ARR[1], &ARR[5]), 1);                                                   \
        CHECK(NAME##_less(&ARR[5], &ARR[1]), 0);                                                   \
        CHECK(NAME##_same(&ARR[2], &ARR[2]), 1);                                                   \
        CHECK(NAME##_same(&ARR[2], &ARR[3]), 0);                                                   \
        CHECK(NAME##_back(&ARR[5], 3) == &ARR[2], 1);                                              \
        CHECK(NAME##_locals(&ARR[0], &ARR[5]), 5);                                                 \
        group_end();                                                                               \
    }

FRAME_FAMILY(frame_data_bytes, unsigned char, data, dc)
FRAME_FAMILY(frame_idata_ints, int, idata, ii)
FRAME_FAMILY(frame_pdata_bytes, signed char, pdata, pc)
FRAME_FAMILY(frame_pdata_longs, long, pdata, pl)
FRAME_FAMILY(frame_xdata_bytes, signed char, xdata, xc)
FRAME_FAMILY(frame_xdata_ints, int, xdata, xi)
FRAME_FAMILY(frame_xdata_longs, long, xdata, xl)
FRAME_FAMILY(frame_xdata_structs, struct triple, xdata, xt)
FRAME_FAMILY(frame_code_bytes, unsigned char, code, cc)
FRAME_FAMILY(frame_code_structs, struct triple, code, ct)
FRAME_FAMILY(frame_generic_xdata_bytes, signed char, , xc)
FRAME_FAMILY(frame_generic_code_ints, int, , ci)

/* Two element addresses of one array: the difference counts elements (rows for a two-dimensional
 * array), either way round, also for a local array and one in a reentrant function's frame. */
static int frame_elements(void) reentrant
{
    char own[4];
    return &own[0] - &own[3];
}

static void element_addresses(void)
{
    unsigned char local[3];
    signed char narrow;
    group_begin("element addresses");
    CHECK(&dc[5] - &dc[1], 4);
    CHECK(&di[1] - &di[5], -4);
    CHECK(&il[4] - &il[0], 4);
    CHECK(&pi[3] - &pi[3], 0);
    CHECK(&xl[5] - &xl[2], 3);
    CHECK(&xt[5] - &xt[1], 4);
    CHECK(&ct[0] - &ct[5], -5);
    CHECK(&ci[5] - &ci[0], 5);
    CHECK(&xm[1] - &xm[0], 1);
    CHECK(&cm[1][3] - &cm[0][1], 6);
    CHECK(&local[2] - &local[0], 2);
    CHECK(frame_elements(), -3);
    CHECK((long)(&xi[0] - &xi[5]), -5L);
    narrow = &xc[1] - &xc[4];
    CHECK(narrow, -3);
    group_end();
}

void main(void)
{
    prog_begin("pointer_differences: pointers against element addresses");
    data_bytes(&dc[4]);
    data_ints(&di[4]);
    idata_bytes(&ic[4]);
    idata_ints(&ii[4]);
    idata_longs(&il[4]);
    pdata_bytes(&pc[4]);
    pdata_ints(&pi[4]);
    pdata_longs(&pl[4]);
    xdata_bytes(&xc[4]);
    xdata_ints(&xi[4]);
    xdata_longs(&xl[4]);
    code_bytes(&cc[4]);
    code_ints(&ci[4]);
    code_longs(&cl[4]);
    generic_data_bytes(&dc[4]);
    generic_idata_ints(&ii[4]);
    generic_pdata_longs(&pl[4]);
    generic_xdata_bytes(&xc[4]);
    generic_code_bytes(&cc[4]);
    pointer_variables();
    frame_data_bytes();
    frame_idata_ints();
    frame_pdata_bytes();
    frame_pdata_longs();
    frame_xdata_bytes();
    frame_xdata_ints();
    frame_xdata_longs();
    frame_xdata_structs();
    frame_code_bytes();
    frame_code_structs();
    frame_generic_xdata_bytes();
    frame_generic_code_ints();
    element_addresses();
    prog_end();
}

/* The value of an assignment to a local used again: stored in a global (g = (l = w)), passed
 * (f(l = w)), returned (return l = w) and compared ((l = w) == v), for a local of every type (char,
 * int, long, float, a generic pointer, the one- and two-byte pointers of every space; a structure
 * stored on), assigned itself (l = l) or another value, held in registers or in memory (its
 * address taken). The pointers point at guarded bytes: a generic pointer local in R1..R3 once took
 * its own self-assignment for a store through itself and wrote its three bytes over what it
 * pointed at (csmith, every model from OPTIMIZE(4)). */
#include "prog.h"

struct pair {
    unsigned char a;
    int b;
};

/* Each pointer's target lies between two guards that no assignment may touch. */
unsigned char data d_guards[3] = {0xD1, 0x5B, 0xD3};
unsigned char idata i_guards[3] = {0xE1, 0x6C, 0xE3};
unsigned char pdata p_guards[3];
unsigned char xdata x_guards[3] = {0xA1, 0x7D, 0xA3};
unsigned char code c_guards[3] = {0xC1, 0x8E, 0xC3};
unsigned char xdata counter;

/* The functions under test keep the locals they do not hold in registers in XDATA, in every
 * model: below OPTIMIZE(2) SMALL and COMPACT give each function bytes of its own, more than
 * DATA and a PDATA page hold for so many functions. */
#ifdef __SDCC
#define FRAME_IN_XDATA
#else
#define FRAME_IN_XDATA large
#endif

/* For each type T (named N): the local, first N_v, assigned itself or N_w, its value stored,
 * passed, returned and compared; in registers and with its address taken. Every function returns
 * the local as it is afterwards, or the assignment's value. The values come from XDATA and echo
 * keeps its frame of the model: a SMALL function declared large still reads its generic pointer
 * parameters at DATA addresses while its callers pass them in XDATA (not yet mended). */
#define LOCAL_VALUES(T, N)                                                                                             \
    static T xdata N##_v, N##_w, N##_sink;                                                                             \
    static T N##_echo(T v) { return v; }                                                                               \
    static T N##_self_stored(void) FRAME_IN_XDATA {                                                                    \
        T l;                                                                                                           \
        l = N##_v;                                                                                                     \
        N##_sink = (l = l);                                                                                            \
        return l;                                                                                                      \
    }                                                                                                                  \
    static T N##_stored(void) FRAME_IN_XDATA {                                                                         \
        T l;                                                                                                           \
        l = N##_v;                                                                                                     \
        N##_sink = (l = N##_w);                                                                                        \
        return l;                                                                                                      \
    }                                                                                                                  \
    static T N##_self_passed(void) FRAME_IN_XDATA {                                                                    \
        T l;                                                                                                           \
        l = N##_v;                                                                                                     \
        ++counter;                                                                                                     \
        return N##_echo(l = l);                                                                                        \
    }                                                                                                                  \
    static T N##_passed(void) FRAME_IN_XDATA {                                                                         \
        T l;                                                                                                           \
        l = N##_v;                                                                                                     \
        N##_sink = N##_echo(l = N##_w);                                                                                \
        return l;                                                                                                      \
    }                                                                                                                  \
    static T N##_self_returned(void) FRAME_IN_XDATA {                                                                  \
        T l;                                                                                                           \
        l = N##_v;                                                                                                     \
        ++counter;                                                                                                     \
        return l = l;                                                                                                  \
    }                                                                                                                  \
    static T N##_returned(void) FRAME_IN_XDATA {                                                                       \
        T l;                                                                                                           \
        l = N##_v;                                                                                                     \
        N##_sink = l;                                                                                                  \
        return l = N##_w;                                                                                              \
    }                                                                                                                  \
    static T N##_self_in_memory(void) FRAME_IN_XDATA {                                                                 \
        T l;                                                                                                           \
        T *p = &l;                                                                                                     \
        l = N##_v;                                                                                                     \
        N##_sink = (l = l);                                                                                            \
        return *p;                                                                                                     \
    }                                                                                                                  \
    static T N##_in_memory(void) FRAME_IN_XDATA {                                                                      \
        T l;                                                                                                           \
        T *p = &l;                                                                                                     \
        l = N##_v;                                                                                                     \
        N##_sink = (l = N##_w);                                                                                        \
        return *p;                                                                                                     \
    }

/* The same forms compared: 1 when the assignment's value is W, and the local W afterwards. */
#define COMPARED_VALUES(T, N)                                                                                          \
    static unsigned char N##_self_compared(void) FRAME_IN_XDATA {                                                      \
        T l;                                                                                                           \
        l = N##_v;                                                                                                     \
        if ((l = l) == N##_v && l == N##_v) return 1;                                                                  \
        return 0;                                                                                                      \
    }                                                                                                                  \
    static unsigned char N##_compared(void) FRAME_IN_XDATA {                                                           \
        T l;                                                                                                           \
        l = N##_v;                                                                                                     \
        if ((l = N##_w) != N##_w) return 0;                                                                            \
        return l == N##_w;                                                                                             \
    }                                                                                                                  \
    static unsigned char N##_self_compared_in_memory(void) FRAME_IN_XDATA {                                            \
        T l;                                                                                                           \
        T *p = &l;                                                                                                     \
        l = N##_v;                                                                                                     \
        return (l = l) == N##_v && *p == N##_v;                                                                        \
    }

#define ALL_VALUES(T, N) LOCAL_VALUES(T, N) COMPARED_VALUES(T, N)

typedef unsigned char *gptr;
typedef unsigned char data *dptr;
typedef unsigned char idata *iptr;
typedef unsigned char pdata *pptr;
typedef unsigned char xdata *xptr;
typedef unsigned char code *cptr;
typedef struct pair pair;

ALL_VALUES(unsigned char, uc)
ALL_VALUES(signed char, sc)
ALL_VALUES(int, si)
ALL_VALUES(unsigned int, ui)
ALL_VALUES(long, sl)
ALL_VALUES(float, fl)
ALL_VALUES(gptr, gp)
ALL_VALUES(dptr, dp)
ALL_VALUES(iptr, ip)
ALL_VALUES(pptr, pp)
ALL_VALUES(xptr, xp)
ALL_VALUES(cptr, cp)

/* A structure local assigned itself or another, its value stored on (structures are neither passed
 * nor returned: SDCC cannot). 1 when the local and both copies hold the value W. */
static pair xdata st_first, st_other, st_sink, st_copy;

static unsigned char same_pair(const pair *a, const pair *b) { return a->a == b->a && a->b == b->b; }

static unsigned char st_self_stored(void) FRAME_IN_XDATA {
    pair l;
    l = st_first;
    st_copy = st_sink = (l = l);
    return same_pair(&l, &st_first) && same_pair(&st_sink, &st_first) && same_pair(&st_copy, &st_first);
}

static unsigned char st_stored(void) FRAME_IN_XDATA {
    pair l;
    l = st_first;
    st_copy = st_sink = (l = st_other);
    return same_pair(&l, &st_other) && same_pair(&st_sink, &st_other) && same_pair(&st_copy, &st_other);
}

/* One row of checks per type: V the local's first value, W the other, EQ the comparison of two
 * values of the type. */
#define CHECK_STORED(N, V, W, EQ)                                                                                      \
    do {                                                                                                               \
        N##_v = V;                                                                                                     \
        N##_w = W;                                                                                                     \
        CHECK(EQ(N##_self_stored(), V), 1);                                                                            \
        CHECK(EQ(N##_sink, V), 1);                                                                                     \
        CHECK(EQ(N##_stored(), W), 1);                                                                                 \
        CHECK(EQ(N##_sink, W), 1);                                                                                     \
        CHECK(EQ(N##_self_passed(), V), 1);                                                                            \
        CHECK(EQ(N##_passed(), W), 1);                                                                                 \
        CHECK(EQ(N##_sink, W), 1);                                                                                     \
        CHECK(EQ(N##_self_returned(), V), 1);                                                                          \
        CHECK(EQ(N##_returned(), W), 1);                                                                               \
        CHECK(EQ(N##_sink, V), 1);                                                                                     \
        CHECK(EQ(N##_self_in_memory(), V), 1);                                                                         \
        CHECK(EQ(N##_sink, V), 1);                                                                                     \
        CHECK(EQ(N##_in_memory(), W), 1);                                                                              \
        CHECK(EQ(N##_sink, W), 1);                                                                                     \
    } while (0)

#define CHECK_COMPARED(N, V, W)                                                                                        \
    do {                                                                                                               \
        N##_v = V;                                                                                                     \
        N##_w = W;                                                                                                     \
        CHECK(N##_self_compared(), 1);                                                                                 \
        CHECK(N##_compared(), 1);                                                                                      \
        CHECK(N##_self_compared_in_memory(), 1);                                                                       \
    } while (0)

#define SAME(a, b) ((a) == (b))

static void check_guards(void) {
    CHECK(d_guards[0], 0xD1);
    CHECK(d_guards[1], 0x5B);
    CHECK(d_guards[2], 0xD3);
    CHECK(i_guards[0], 0xE1);
    CHECK(i_guards[1], 0x6C);
    CHECK(i_guards[2], 0xE3);
    CHECK(p_guards[0], 0xF1);
    CHECK(p_guards[1], 0x7C);
    CHECK(p_guards[2], 0xF3);
    CHECK(x_guards[0], 0xA1);
    CHECK(x_guards[1], 0x7D);
    CHECK(x_guards[2], 0xA3);
}

void main(void) {
    prog_begin("local_assignment_values: the value of an assignment to a local used again");
    p_guards[0] = 0xF1;
    p_guards[1] = 0x7C;
    p_guards[2] = 0xF3;
    st_first.a = 0x12;
    st_first.b = -0x1234;
    st_other.a = 0xFE;
    st_other.b = 0x7654;

    group_begin("chars and ints");
    CHECK_STORED(uc, 0x5A, 0xC3, SAME);
    CHECK_COMPARED(uc, 0x5A, 0xC3);
    CHECK_STORED(sc, -0x25, 0x31, SAME);
    CHECK_COMPARED(sc, -0x25, 0x31);
    CHECK_STORED(si, -0x1234, 0x4321, SAME);
    CHECK_COMPARED(si, -0x1234, 0x4321);
    CHECK_STORED(ui, 0xBEEFU, 0x0102U, SAME);
    CHECK_COMPARED(ui, 0xBEEFU, 0x0102U);
    group_end();

    group_begin("longs and floats");
    CHECK_STORED(sl, 0x12345678L, -0x0BADF00DL, SAME);
    CHECK_COMPARED(sl, 0x12345678L, -0x0BADF00DL);
    CHECK_STORED(fl, 1.5f, -2.25f, SAME);
    CHECK_COMPARED(fl, 1.5f, -2.25f);
    group_end();

    group_begin("generic pointers");
    CHECK_STORED(gp, &x_guards[1], &d_guards[1], SAME);
    CHECK_COMPARED(gp, &i_guards[1], &p_guards[1]);
    CHECK_STORED(gp, (gptr)&c_guards[1], &i_guards[1], SAME);
    check_guards();
    group_end();

    group_begin("one- and two-byte pointers");
    CHECK_STORED(dp, &d_guards[1], &d_guards[2], SAME);
    CHECK_COMPARED(dp, &d_guards[1], &d_guards[0]);
    CHECK_STORED(ip, &i_guards[1], &i_guards[2], SAME);
    CHECK_COMPARED(ip, &i_guards[1], &i_guards[0]);
    CHECK_STORED(pp, &p_guards[1], &p_guards[2], SAME);
    CHECK_COMPARED(pp, &p_guards[1], &p_guards[0]);
    CHECK_STORED(xp, &x_guards[1], &x_guards[2], SAME);
    CHECK_COMPARED(xp, &x_guards[1], &x_guards[0]);
    CHECK_STORED(cp, &c_guards[1], &c_guards[2], SAME);
    CHECK_COMPARED(cp, &c_guards[1], &c_guards[0]);
    check_guards();
    group_end();

    group_begin("structures");
    CHECK(st_self_stored(), 1);
    CHECK(st_stored(), 1);
    CHECK(counter, 26);
    group_end();

    prog_end();
}

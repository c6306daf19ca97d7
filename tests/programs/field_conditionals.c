/* Bit-fields that cross a byte of their container compared and picked by conditionals: a 5-bit
 * field after a 7-bit one (bits 7..11 of its int), a 6-bit field (bits 5..10), beside whole
 * bytes and a 1-bit field. A field read both in a test and in an arm is a value common to both,
 * kept on the stack over the arm's routine calls: the way past the arm that reads it last once
 * dropped from the stack the byte of another field (pushed before it) instead of its own, and the
 * other arm read the wrong value (0 where C gives 28; an internal error before that). The structure
 * in DATA, IDATA, PDATA and XDATA, and reached through an XDATA and a generic pointer. */
#include "prog.h"

struct fields {
    unsigned int f0 : 7;
    unsigned int f1 : 5;
    unsigned char f2 : 8;
    unsigned char f3 : 1;
    unsigned int a : 5;
    unsigned int b : 6;
    unsigned int c : 5;
};

struct fields data d_s;
struct fields idata i_s;
struct fields pdata p_s;
struct fields xdata x_s;
struct fields xdata g_s;
struct fields xdata *xdata x_ptr;
struct fields *xdata g_ptr;

/* For the structure S (named N): a comparison of two fields and then a conditional between them
 * (the fields' values of the comparison used again in the arms), a conditional whose test and
 * arms read the same crossing field, comparisons of it with its neighbours, and the 6-bit field
 * picked by its value. */
#define FIELD_FORMS(N, S)                                                                                              \
    static unsigned long N##_compare_then_pick(unsigned char v) {                                                      \
        unsigned long r = 0;                                                                                           \
        S.f1 = v;                                                                                                      \
        r = r * 33UL + (S.f1 == S.f2);                                                                                 \
        r = r * 33UL + (S.f3 ? ((int)S.f2 << 3) : (unsigned char)S.f1);                                                \
        return r;                                                                                                      \
    }                                                                                                                  \
    static int N##_pick_by_field(unsigned char v) {                                                                    \
        S.f1 = v;                                                                                                      \
        return S.f1 > S.f0 - 80 ? S.f1 + S.f2 : S.f1 - S.f2;                                                           \
    }                                                                                                                  \
    static unsigned char N##_compares(unsigned char v) {                                                               \
        S.f1 = v;                                                                                                      \
        return (S.f1 == S.f2) + 2 * (S.f1 < S.f2) + 4 * (S.f0 > S.f1);                                                 \
    }                                                                                                                  \
    static int N##_pick_crossing(unsigned char v) {                                                                    \
        S.b = v;                                                                                                       \
        return S.b > 40 ? S.b - 40 : S.b + S.c;                                                                        \
    }

FIELD_FORMS(d, d_s)
FIELD_FORMS(i, i_s)
FIELD_FORMS(p, p_s)
FIELD_FORMS(x, x_s)
FIELD_FORMS(xp, (*x_ptr))
FIELD_FORMS(gp, (*g_ptr))

static void set_fields(struct fields *s, unsigned char f3) {
    s->f0 = 85;
    s->f2 = 28;
    s->f3 = f3;
    s->a = 0;
    s->c = 17;
}

/* One row per structure: f0 85, f2 28, c 17; f3 0, then 1. 60 is 28 in five bits. */
#define CHECK_FORMS(N, S)                                                                                              \
    do {                                                                                                               \
        set_fields(&S, 0);                                                                                             \
        CHECK(N##_compare_then_pick(28), 61);                                                                          \
        CHECK(N##_compare_then_pick(7), 7);                                                                            \
        CHECK(N##_compare_then_pick(60), 61);                                                                          \
        set_fields(&S, 1);                                                                                             \
        CHECK(N##_compare_then_pick(28), 257);                                                                         \
        CHECK(N##_compare_then_pick(7), 224);                                                                          \
        CHECK(N##_pick_by_field(9), 37);                                                                               \
        CHECK(N##_pick_by_field(3), -25);                                                                              \
        CHECK(N##_compares(28), 5);                                                                                    \
        CHECK(N##_compares(3), 6);                                                                                     \
        CHECK(N##_compares(31), 4);                                                                                    \
        CHECK(N##_pick_crossing(51), 11);                                                                              \
        CHECK(N##_pick_crossing(12), 29);                                                                              \
        CHECK(S.f0, 85);                                                                                               \
        CHECK(S.c, 17);                                                                                                \
    } while (0)

void main(void) {
    prog_begin("field_conditionals: fields across a byte compared and picked by conditionals");
    x_ptr = &x_s;
    g_ptr = &g_s;
    group_begin("data");
    CHECK_FORMS(d, d_s);
    group_end();
    group_begin("idata");
    CHECK_FORMS(i, i_s);
    group_end();
    group_begin("pdata");
    CHECK_FORMS(p, p_s);
    group_end();
    group_begin("xdata");
    CHECK_FORMS(x, x_s);
    group_end();
    group_begin("through an xdata pointer");
    CHECK_FORMS(xp, (*x_ptr));
    group_end();
    group_begin("through a generic pointer");
    CHECK_FORMS(gp, (*g_ptr));
    group_end();
    prog_end();
}

/* Char arithmetic folded and computed: each form of a table, written once with two constants
 * (folded by the compiler) and once with two volatile variables (computed at run time), must
 * give the same value. The operands are unsigned and
 * signed chars in all four pairings; the forms are / % >> and the widenings (cast to long,
 * compared below zero) of the operands themselves and of their difference, sum, product,
 * negation and complement. The values are chosen so that no divisor is zero. */
#include "prog.h"

#define PAIRS 8
#define OUTER_FORMS 7
#define FORMS (2 + 6 * OUTER_FORMS)

/* The outer forms of one value v, into R[k] .. R[k + 6]. */
#define OUTER(R, k, v)                                                                                                \
    R[k] = 100 / (v);                                                                                                 \
    R[k + 1] = (v) / 3;                                                                                               \
    R[k + 2] = 1000 % (v);                                                                                            \
    R[k + 3] = (v) % 7;                                                                                               \
    R[k + 4] = (v) >> 1;                                                                                              \
    R[k + 5] = (long)(v);                                                                                             \
    R[k + 6] = (v) < 0;

/* Every form of the operands x and y into the row R. */
#define ALL_FORMS(R, x, y)                                                                                            \
    R[0] = (x) / (y);                                                                                                 \
    R[1] = (x) % (y);                                                                                                 \
    OUTER(R, 2, x)                                                                                                    \
    OUTER(R, 2 + OUTER_FORMS, (x) - (y))                                                                              \
    OUTER(R, 2 + 2 * OUTER_FORMS, (x) + (y))                                                                          \
    OUTER(R, 2 + 3 * OUTER_FORMS, (x) * (y))                                                                          \
    OUTER(R, 2 + 4 * OUTER_FORMS, -(x))                                                                               \
    OUTER(R, 2 + 5 * OUTER_FORMS, ~(x))

#define UC(v) ((unsigned char)(v))
#define SC(v) ((signed char)(v))

/* One pair, folded into row i. */
#define PAIR(i, X, Y) ALL_FORMS(folded[i], X, Y)

long xdata folded[PAIRS][FORMS];
long xdata computed[PAIRS][FORMS];

volatile unsigned char ux, uy;
volatile signed char sx, sy;

struct pair {
    int x, y;
};

/* The pairs of each pairing, in the order of the PAIR lines below. */
static const struct pair code unsigned_pairs[PAIRS] = {{250, 251}, {251, 250}, {254, 1},  {1, 255},
                                                       {200, 201}, {128, 127}, {3, 200},  {244, 3}};
static const struct pair code signed_pairs[PAIRS] = {{-128, -1}, {-128, 1}, {100, -3}, {-3, 100},
                                                     {127, -128}, {5, -9},  {-5, 9},   {-128, 127}};
static const struct pair code unsigned_signed_pairs[PAIRS] = {{253, -3}, {244, -3}, {250, -1}, {1, -128},
                                                              {200, 100}, {254, -1}, {3, -128}, {128, 5}};
static const struct pair code signed_unsigned_pairs[PAIRS] = {{-3, 253}, {-128, 255}, {100, 200}, {127, 128},
                                                              {-100, 3}, {5, 250},    {-128, 1},  {-5, 244}};

static void fold_unsigned(void)
{
    PAIR(0, UC(250), UC(251))
    PAIR(1, UC(251), UC(250))
    PAIR(2, UC(254), UC(1))
    PAIR(3, UC(1), UC(255))
    PAIR(4, UC(200), UC(201))
    PAIR(5, UC(128), UC(127))
    PAIR(6, UC(3), UC(200))
    PAIR(7, UC(244), UC(3))
}

static void fold_signed(void)
{
    PAIR(0, SC(-128), SC(-1))
    PAIR(1, SC(-128), SC(1))
    PAIR(2, SC(100), SC(-3))
    PAIR(3, SC(-3), SC(100))
    PAIR(4, SC(127), SC(-128))
    PAIR(5, SC(5), SC(-9))
    PAIR(6, SC(-5), SC(9))
    PAIR(7, SC(-128), SC(127))
}

static void fold_unsigned_signed(void)
{
    PAIR(0, UC(253), SC(-3))
    PAIR(1, UC(244), SC(-3))
    PAIR(2, UC(250), SC(-1))
    PAIR(3, UC(1), SC(-128))
    PAIR(4, UC(200), SC(100))
    PAIR(5, UC(254), SC(-1))
    PAIR(6, UC(3), SC(-128))
    PAIR(7, UC(128), SC(5))
}

static void fold_signed_unsigned(void)
{
    PAIR(0, SC(-3), UC(253))
    PAIR(1, SC(-128), UC(255))
    PAIR(2, SC(100), UC(200))
    PAIR(3, SC(127), UC(128))
    PAIR(4, SC(-100), UC(3))
    PAIR(5, SC(5), UC(250))
    PAIR(6, SC(-128), UC(1))
    PAIR(7, SC(-5), UC(244))
}

/* Each row: the folded value is the one computed. */
static void compare(const char *name)
{
    unsigned char i, k;
    group_begin(name);
    for (i = 0; i < PAIRS; i++) {
        for (k = 0; k < FORMS; k++) {
            case_begin(i * FORMS + k);
            CHECK(folded[i][k], computed[i][k]);
        }
    }
    group_end();
}

void main(void)
{
    unsigned char i;
    prog_begin("char_folding: char arithmetic folded as computed");
    fold_unsigned();
    for (i = 0; i < PAIRS; i++) {
        ux = unsigned_pairs[i].x;
        uy = unsigned_pairs[i].y;
        ALL_FORMS(computed[i], ux, uy)
    }
    compare("unsigned char, unsigned char");
    fold_signed();
    for (i = 0; i < PAIRS; i++) {
        sx = signed_pairs[i].x;
        sy = signed_pairs[i].y;
        ALL_FORMS(computed[i], sx, sy)
    }
    compare("signed char, signed char");
    fold_unsigned_signed();
    for (i = 0; i < PAIRS; i++) {
        ux = unsigned_signed_pairs[i].x;
        sy = unsigned_signed_pairs[i].y;
        ALL_FORMS(computed[i], ux, sy)
    }
    compare("unsigned char, signed char");
    fold_signed_unsigned();
    for (i = 0; i < PAIRS; i++) {
        sx = signed_unsigned_pairs[i].x;
        uy = signed_unsigned_pairs[i].y;
        ALL_FORMS(computed[i], sx, uy)
    }
    compare("signed char, unsigned char");
    prog_end();
}

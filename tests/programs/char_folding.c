/* Char arithmetic folded and computed: each form of a table, written once with two constants
 * (folded by the compiler) and once with two volatile variables (computed at run time), must
 * give the same value; the binary forms of the first pairs of each pairing are also written with
 * one constant and one variable, the constant on either side, and give that value too. The
 * operands are unsigned and signed chars in all four pairings; the forms are / % >> and the
 * widenings (cast to long, compared below zero) of the operands themselves and of their
 * difference, sum, product, negation and complement. The values are chosen so that no divisor is
 * zero. */
#include "prog.h"
#include "char_pairs.h"

#define PAIRS 8
#define CONSTANT_PAIRS 2
#define OUTER_FORMS 7
#define BINARY_FORMS (2 + 3 * OUTER_FORMS)
#define FORMS (BINARY_FORMS + 3 * OUTER_FORMS)

/* The outer forms of one value v, into R[k] .. R[k + 6]. */
#define OUTER(R, k, v)                                                                                                \
    R[k] = 100 / (v);                                                                                                 \
    R[k + 1] = (v) / 3;                                                                                               \
    R[k + 2] = 1000 % (v);                                                                                            \
    R[k + 3] = (v) % 7;                                                                                               \
    R[k + 4] = (v) >> 1;                                                                                              \
    R[k + 5] = (long)(v);                                                                                             \
    R[k + 6] = (v) < 0;

/* The forms of both operands x and y into R[0] .. R[BINARY_FORMS - 1]. */
#define BINARY(R, x, y)                                                                                               \
    R[0] = (x) / (y);                                                                                                 \
    R[1] = (x) % (y);                                                                                                 \
    OUTER(R, 2, (x) - (y))                                                                                            \
    OUTER(R, 2 + OUTER_FORMS, (x) + (y))                                                                              \
    OUTER(R, 2 + 2 * OUTER_FORMS, (x) * (y))

/* Every form of the operands x and y into the row R. */
#define ALL_FORMS(R, x, y)                                                                                            \
    BINARY(R, x, y)                                                                                                   \
    OUTER(R, BINARY_FORMS, x)                                                                                         \
    OUTER(R, BINARY_FORMS + OUTER_FORMS, -(x))                                                                        \
    OUTER(R, BINARY_FORMS + 2 * OUTER_FORMS, ~(x))


/* One of the first pairs, folded into row i and computed with one constant: X beside the
 * variable vy holding Y, and the variable vx holding X beside Y. */
#define CONSTANT_PAIR(i, X, Y, vx, vy)                                                                                \
    PAIR(i, X, Y)                                                                                                     \
    vx = X;                                                                                                           \
    vy = Y;                                                                                                           \
    BINARY(constant_left[i], X, vy)                                                                                   \
    BINARY(constant_right[i], vx, Y)

long xdata folded[PAIRS][FORMS];
long xdata computed[PAIRS][FORMS];
long xdata constant_left[CONSTANT_PAIRS][BINARY_FORMS];
long xdata constant_right[CONSTANT_PAIRS][BINARY_FORMS];

volatile unsigned char ux, uy;
volatile signed char sx, sy;

/* The pairs of each pairing, in the order of the PAIR lines below. */
static const struct pair code unsigned_pairs[PAIRS] = {{250, 251}, {254, 1},   {251, 250}, {1, 255},
                                                       {200, 201}, {128, 127}, {3, 200},   {244, 3}};
static const struct pair code signed_pairs[PAIRS] = {{-128, -1}, {-128, 1}, {100, -3}, {-3, 100},
                                                     {127, -128}, {5, -9},  {-5, 9},   {-128, 127}};
static const struct pair code unsigned_signed_pairs[PAIRS] = {{1, -3},    {253, -3}, {244, -3}, {250, -1},
                                                              {200, 100}, {1, -128}, {3, -128}, {128, 5}};
static const struct pair code signed_unsigned_pairs[PAIRS] = {{-128, 1}, {-3, 253}, {-128, 255}, {100, 200},
                                                              {-100, 3}, {5, 250},  {127, 128},  {-5, 244}};

static void fold_unsigned(void)
{
    CONSTANT_PAIR(0, UC(250), UC(251), ux, uy)
    CONSTANT_PAIR(1, UC(254), UC(1), ux, uy)
    PAIR(2, UC(251), UC(250))
    PAIR(3, UC(1), UC(255))
    PAIR(4, UC(200), UC(201))
    PAIR(5, UC(128), UC(127))
    PAIR(6, UC(3), UC(200))
    PAIR(7, UC(244), UC(3))
}

static void fold_signed(void)
{
    CONSTANT_PAIR(0, SC(-128), SC(-1), sx, sy)
    CONSTANT_PAIR(1, SC(-128), SC(1), sx, sy)
    PAIR(2, SC(100), SC(-3))
    PAIR(3, SC(-3), SC(100))
    PAIR(4, SC(127), SC(-128))
    PAIR(5, SC(5), SC(-9))
    PAIR(6, SC(-5), SC(9))
    PAIR(7, SC(-128), SC(127))
}

static void fold_unsigned_signed(void)
{
    CONSTANT_PAIR(0, UC(1), SC(-3), ux, sy)
    CONSTANT_PAIR(1, UC(253), SC(-3), ux, sy)
    PAIR(2, UC(244), SC(-3))
    PAIR(3, UC(250), SC(-1))
    PAIR(4, UC(200), SC(100))
    PAIR(5, UC(1), SC(-128))
    PAIR(6, UC(3), SC(-128))
    PAIR(7, UC(128), SC(5))
}

static void fold_signed_unsigned(void)
{
    CONSTANT_PAIR(0, SC(-128), UC(1), sx, uy)
    CONSTANT_PAIR(1, SC(-3), UC(253), sx, uy)
    PAIR(2, SC(-128), UC(255))
    PAIR(3, SC(100), UC(200))
    PAIR(4, SC(-100), UC(3))
    PAIR(5, SC(5), UC(250))
    PAIR(6, SC(127), UC(128))
    PAIR(7, SC(-5), UC(244))
}

/* Each row: the folded value, and those with one constant operand, are the one computed. */
static void compare(const char *name)
{
    unsigned char i, k;
    group_begin(name);
    for (i = 0; i < PAIRS; i++) {
        for (k = 0; k < FORMS; k++) {
            case_begin(i * FORMS + k);
            CHECK(folded[i][k], computed[i][k]);
            if (i < CONSTANT_PAIRS && k < BINARY_FORMS) {
                CHECK(constant_left[i][k], computed[i][k]);
                CHECK(constant_right[i][k], computed[i][k]);
            }
        }
    }
    group_end();
}

void main(void)
{
    unsigned char i;
    prog_begin("char_folding: char arithmetic folded as computed");
    CHECK_SIGN_PAIRINGS()
    prog_end();
}

/* Char operations folded and computed, beside char_folding.c: each form of a table, written once
 * with two constants (folded by the compiler) and once with two volatile variables (computed at
 * run time), must give the same value. The inner forms are the bitwise operations, a left shift,
 * a difference less one, a quotient and a remainder of unsigned and signed chars in all four
 * pairings; the outer forms divide, take the remainder of, shift right, widen and compare them.
 * A program must not change its result when a variable is replaced by its constant value. The
 * pairs are chosen so that no divisor is zero. A group of single checks gives README's values
 * for some of the forms (the operand of a division by a byte, or of a right shift, that is an
 * operation with an unsigned char operand is unsigned; compared or widened it is C's int). */
#include "prog.h"
#include "char_pairs.h"

#define PAIRS 6
#define OUTER_FORMS 9
#define FORMS (7 * OUTER_FORMS)

/* The outer forms of one value v, into R[k] .. R[k + 8]. */
#define OUTER(R, k, v)                                                                                                \
    R[k] = (v) / 2;                                                                                                   \
    R[k + 1] = (v) / 3;                                                                                               \
    R[k + 2] = (v) % 7;                                                                                               \
    R[k + 3] = (v) >> 1;                                                                                              \
    R[k + 4] = (long)(v);                                                                                             \
    R[k + 5] = (v) < 0;                                                                                               \
    R[k + 6] = (v) > 200;                                                                                             \
    R[k + 7] = (v) < 3;                                                                                               \
    R[k + 8] = (v) == -17;

/* Every form of the operands x and y into the row R. */
#define ALL_FORMS(R, x, y)                                                                                            \
    OUTER(R, 0, (x) & (y))                                                                                            \
    OUTER(R, OUTER_FORMS, (x) | (y))                                                                                  \
    OUTER(R, 2 * OUTER_FORMS, (x) ^ (y))                                                                              \
    OUTER(R, 3 * OUTER_FORMS, (x) << 1)                                                                               \
    OUTER(R, 4 * OUTER_FORMS, (x) - (y) - 1)                                                                          \
    OUTER(R, 5 * OUTER_FORMS, (x) / (y))                                                                              \
    OUTER(R, 6 * OUTER_FORMS, (x) % (y))



long xdata folded[PAIRS][FORMS];
long xdata computed[PAIRS][FORMS];

volatile unsigned char ux, uy;
volatile signed char sx, sy;

/* The pairs of each pairing, in the order of the PAIR lines below. */
static const struct pair code unsigned_pairs[PAIRS] = {{1, 1}, {250, 247}, {254, 3}, {200, 201}, {128, 127}, {3, 200}};
static const struct pair code signed_pairs[PAIRS] = {{-128, -1}, {100, -3}, {-3, 100}, {-17, 100}, {127, -128}, {-5, 9}};
static const struct pair code unsigned_signed_pairs[PAIRS] = {{0xE9, -17}, {200, -3}, {1, -3},
                                                              {253, -3},   {128, 5},  {3, -128}};
static const struct pair code signed_unsigned_pairs[PAIRS] = {{-17, 0xE9}, {-3, 200},  {-128, 1},
                                                              {-3, 253},   {100, 200}, {-5, 244}};

static void fold_unsigned(void)
{
    PAIR(0, UC(1), UC(1))
    PAIR(1, UC(250), UC(247))
    PAIR(2, UC(254), UC(3))
    PAIR(3, UC(200), UC(201))
    PAIR(4, UC(128), UC(127))
    PAIR(5, UC(3), UC(200))
}

static void fold_signed(void)
{
    PAIR(0, SC(-128), SC(-1))
    PAIR(1, SC(100), SC(-3))
    PAIR(2, SC(-3), SC(100))
    PAIR(3, SC(-17), SC(100))
    PAIR(4, SC(127), SC(-128))
    PAIR(5, SC(-5), SC(9))
}

static void fold_unsigned_signed(void)
{
    PAIR(0, UC(0xE9), SC(-17))
    PAIR(1, UC(200), SC(-3))
    PAIR(2, UC(1), SC(-3))
    PAIR(3, UC(253), SC(-3))
    PAIR(4, UC(128), SC(5))
    PAIR(5, UC(3), SC(-128))
}

static void fold_signed_unsigned(void)
{
    PAIR(0, SC(-17), UC(0xE9))
    PAIR(1, SC(-3), UC(200))
    PAIR(2, SC(-128), UC(1))
    PAIR(3, SC(-3), UC(253))
    PAIR(4, SC(100), UC(200))
    PAIR(5, SC(-5), UC(244))
}

/* Each form of each pair (case n: the pair n / FORMS, the form n % FORMS): the folded value is the
 * one computed. */
static void compare(const char *name)
{
    unsigned int n;
    group_begin(name);
    for (n = 0; n < PAIRS * FORMS; n++) {
        case_begin(n);
        CHECK(folded[n / FORMS][n % FORMS], computed[n / FORMS][n % FORMS]);
    }
    group_end();
}

/* README's values, with u = E9H, s = -17, u2 = 200, s2 = -3: u | s is C's int -17 (FFEFH), u ^ s
 * is -250 (FF06H) and u2 / s2 is -66 (FFBEH); divided by a byte or shifted right they are
 * unsigned (FFEFH / 2 = 7FF7H, FF06H / 3 = 5502H, FF06H % 7 = 4, FFBEH / 2 = 7FDFH,
 * 100 / FFEFH = 0); compared they are C's ints (-17 > 200 does not hold), and so is the difference
 * 1 - 1 - 1 of unsigned chars (-1 < 0 holds). Each is checked folded and computed. RULE(tamsk, c)
 * gives tamsk's value and standard C's (the SDCC road's), as in dialect_rules.c. */
#ifdef __SDCC
#define RULE(tamsk, c) (c)
#else
#define RULE(tamsk, c) (tamsk)
#endif

static void readme_values(void)
{
    group_begin("README's values");
    ux = 0xE9;
    sy = -17;
    CHECK((long)((UC(0xE9) | SC(-17)) / 2), RULE(32759, -8));
    CHECK((long)((ux | sy) / 2), RULE(32759, -8));
    CHECK((long)((UC(0xE9) | SC(-17)) >> 1), RULE(32759, -9));
    CHECK((long)((ux | sy) >> 1), RULE(32759, -9));
    CHECK((long)(100 / (UC(0xE9) | SC(-17))), RULE(0, -5));
    CHECK((long)(100 / (ux | sy)), RULE(0, -5));
    CHECK((long)((UC(0xE9) ^ SC(-17)) / 3), RULE(0x5502, -83));
    CHECK((long)((ux ^ sy) / 3), RULE(0x5502, -83));
    CHECK((long)((UC(0xE9) ^ SC(-17)) % 7), RULE(4, -5));
    CHECK((long)((ux ^ sy) % 7), RULE(4, -5));
    CHECK((UC(0xE9) | SC(-17)) > 200, 0);
    CHECK((ux | sy) > 200, 0);
    ux = 200;
    sy = -3;
    CHECK((long)((UC(200) / SC(-3)) / 2), RULE(0x7FDF, -33));
    CHECK((long)((ux / sy) / 2), RULE(0x7FDF, -33));
    CHECK((long)((UC(200) / SC(-3)) >> 1), RULE(0x7FDF, -33));
    CHECK((long)((ux / sy) >> 1), RULE(0x7FDF, -33));
    CHECK((UC(200) % SC(-3)) < 3, 1);
    CHECK((ux % sy) < 3, 1);
    ux = 1;
    uy = 1;
    CHECK(UC(1) - UC(1) - 1 < 0, 1);
    CHECK(ux - uy - 1 < 0, 1);
    group_end();
}

void main(void)
{
    unsigned char i;
    prog_begin("char_bitwise_folding: char bitwise operations folded as computed");
    CHECK_SIGN_PAIRINGS()
    readme_values();
    prog_end();
}

/* The tables of the programs char_folding and char_bitwise_folding: each form of a program's table
 * is written once with two char constants (folded by the compiler) and once with two volatile char
 * variables (computed at run time), for the pairs of each sign pairing, and the two values must
 * agree. A program defines PAIRS, ALL_FORMS(row, x, y), its rows `folded` and `computed`,
 * compare(name), which checks a pairing's rows, and the names CHECK_SIGN_PAIRINGS takes. */
#ifndef CHAR_PAIRS_H
#define CHAR_PAIRS_H

struct pair {
    int x, y;
};

#define UC(v) ((unsigned char)(v))
#define SC(v) ((signed char)(v))

/* One pair, folded into row i. */
#define PAIR(i, X, Y) ALL_FORMS(folded[i], X, Y)

/* One sign pairing: its pairs folded by FOLD(), then computed through the variables VX and VY that
 * take each pair of TABLE in turn (the counter i), then compared. */
#define CHECK_PAIRING(NAME, FOLD, TABLE, VX, VY)                                                                       \
    FOLD();                                                                                                            \
    for (i = 0; i < PAIRS; i++) {                                                                                      \
        VX = TABLE[i].x;                                                                                               \
        VY = TABLE[i].y;                                                                                               \
        ALL_FORMS(computed[i], VX, VY)                                                                                 \
    }                                                                                                                  \
    compare(NAME);

/* The four sign pairings, each by its program's fold function (fold_unsigned, fold_signed,
 * fold_unsigned_signed, fold_signed_unsigned), table of pairs (unsigned_pairs, signed_pairs,
 * unsigned_signed_pairs, signed_unsigned_pairs) and volatile variables (ux, uy, sx, sy). */
#define CHECK_SIGN_PAIRINGS()                                                                                          \
    CHECK_PAIRING("unsigned char, unsigned char", fold_unsigned, unsigned_pairs, ux, uy)                               \
    CHECK_PAIRING("signed char, signed char", fold_signed, signed_pairs, sx, sy)                                       \
    CHECK_PAIRING("unsigned char, signed char", fold_unsigned_signed, unsigned_signed_pairs, ux, sy)                   \
    CHECK_PAIRING("signed char, unsigned char", fold_signed_unsigned, signed_unsigned_pairs, sx, uy)

#endif

/* The cells of the programs stored_element_addresses and stored_wide_elements: an element of an
 * array stored (a[i] = a[i] + step) and then its address or value used again. The optimiser
 * computes the scaled index or the element's address once and keeps it in registers for the later
 * use, while the store in between may bring its value back into registers (a long, float or
 * generic pointer pushed while the address is made, then moved into R4..R7 or R1..R3 for the store
 * routine). A cell is an array of T in space S indexed by I, with three functions:
 *   NAME_at(i):    a[i] = a[i] + step;     then p = &a[i]  (a generic pointer)
 *   NAME_again(i): a[i] = a[i] + step;     then v = a[i]
 *   NAME_next(i):  a[i] = a[i + 1] + step; then p = &a[i]
 * RUN_CELL checks the element's index through p (p - a), the stored value and the value read
 * again, from fresh values VALUE(0..2) seen as numbers by MEASURE. The values are chosen so that
 * any byte of them taken as an index lands outside the array. */
#ifndef STORED_ELEMENTS_H
#define STORED_ELEMENTS_H

typedef unsigned char u8;
typedef signed char s8;

#define CELL(NAME, T, S, I, STEP)                                                                                      \
    static T S NAME[3];                                                                                                \
    static T *xdata NAME##_p;                                                                                          \
    static T xdata NAME##_v;                                                                                           \
    static void NAME##_at(I i)                                                                                         \
    {                                                                                                                  \
        NAME[i] = NAME[i] + STEP;                                                                                      \
        NAME##_p = &NAME[i];                                                                                           \
    }                                                                                                                  \
    static void NAME##_again(I i)                                                                                      \
    {                                                                                                                  \
        NAME[i] = NAME[i] + STEP;                                                                                      \
        NAME##_v = NAME[i];                                                                                            \
    }                                                                                                                  \
    static void NAME##_next(I i)                                                                                       \
    {                                                                                                                  \
        NAME[i] = NAME[i + 1] + STEP;                                                                                  \
        NAME##_p = &NAME[i];                                                                                           \
    }

#define RUN_CELL(NAME, VALUE, MEASURE, STEP)                                                                           \
    do {                                                                                                               \
        NAME[0] = VALUE(0);                                                                                            \
        NAME[1] = VALUE(1);                                                                                            \
        NAME[2] = VALUE(2);                                                                                            \
        NAME##_at(1);                                                                                                  \
        CHECK(NAME##_p - NAME, 1);                                                                                     \
        CHECK(MEASURE(NAME[1]), MEASURE(VALUE(1) + STEP));                                                             \
        NAME##_again(2);                                                                                               \
        CHECK(MEASURE(NAME##_v), MEASURE(VALUE(2) + STEP));                                                            \
        CHECK(MEASURE(NAME[2]), MEASURE(VALUE(2) + STEP));                                                             \
        NAME##_next(0);                                                                                                \
        CHECK(NAME##_p - NAME, 0);                                                                                     \
        CHECK(MEASURE(NAME[0]), MEASURE(VALUE(1) + STEP + STEP));                                                      \
    } while (0)

#define AS_NUMBER(x) ((long)(x))

#endif

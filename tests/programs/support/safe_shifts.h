/* csmith's safe shifts (tests/programs/csmith) for the one-path programs: the count is read in
 * the test of `||` and again for the shift, on the way where the earlier operands did not decide.
 * SIGNED_SHIFTS and UNSIGNED_SHIFTS make, for a type T of maximum MAX and count bound BITS, the
 * left shift with an int and with an unsigned int count, the left shift as a chain of `if`s, and
 * the right shift; CHECK_SHIFTS runs every row of a type's table through the four. */
#ifndef SAFE_SHIFTS_H
#define SAFE_SHIFTS_H

typedef signed char i8;
typedef unsigned char u8;
typedef unsigned int u16;
typedef unsigned long u32;

/* The shifts of a signed type T of maximum MAX and count bound BITS. */
#define SIGNED_SHIFTS(N, T, MAX, BITS)                                                                                 \
    static T N##_shl(T left, int right) {                                                                              \
        return ((left < 0) || (right < 0) || (right >= BITS) || (left > (MAX >> right))) ? left : (left << right);     \
    }                                                                                                                  \
    static T N##_shl_u(T left, u16 right) {                                                                            \
        return ((left < 0) || (right >= BITS) || (left > (MAX >> right))) ? left : (left << right);                    \
    }                                                                                                                  \
    static T N##_shl_if(T left, int right) {                                                                           \
        if ((left < 0) || (right < 0) || (right >= BITS) || (left > (MAX >> right)))                                   \
            return left;                                                                                               \
        return left << right;                                                                                          \
    }                                                                                                                  \
    static T N##_shr(T left, int right) {                                                                              \
        return ((left < 0) || (right < 0) || (right >= BITS)) ? left : (left >> right);                                \
    }

/* The shifts of an unsigned type. */
#define UNSIGNED_SHIFTS(N, T, MAX, BITS)                                                                               \
    static T N##_shl(T left, int right) {                                                                              \
        return ((right < 0) || (right >= BITS) || (left > (MAX >> right))) ? left : (left << right);                   \
    }                                                                                                                  \
    static T N##_shl_u(T left, u16 right) {                                                                            \
        return ((right >= BITS) || (left > (MAX >> right))) ? left : (left << right);                                  \
    }                                                                                                                  \
    static T N##_shl_if(T left, int right) {                                                                           \
        if ((right < 0) || (right >= BITS) || (left > (MAX >> right)))                                                 \
            return left;                                                                                               \
        return left << right;                                                                                          \
    }                                                                                                                  \
    static T N##_shr(T left, int right) { return ((right < 0) || (right >= BITS)) ? left : (left >> right); }

/* One row of a type's table: the shifted value, the count, and the results of C's safe left and
 * right shifts (worked out on the host). A negative count is 65535 as an unsigned int. */
#define CASE_TYPE(N, T)                                                                                                \
    struct N##_case {                                                                                                  \
        T left;                                                                                                        \
        int right;                                                                                                     \
        T shl, shr;                                                                                                    \
    }

/* Each row of the table through the four shapes of the type's shifts. */
#define CHECK_SHIFTS(N)                                                                                                \
    do {                                                                                                               \
        u8 k;                                                                                                          \
        for (k = 0; k < sizeof(N##_cases) / sizeof(N##_cases[0]); ++k) {                                               \
            case_begin(k);                                                                                             \
            CHECK(N##_shl(N##_cases[k].left, N##_cases[k].right), N##_cases[k].shl);                                   \
            CHECK(N##_shl_u(N##_cases[k].left, (u16)N##_cases[k].right), N##_cases[k].shl);                            \
            CHECK(N##_shl_if(N##_cases[k].left, N##_cases[k].right), N##_cases[k].shl);                                \
            CHECK(N##_shr(N##_cases[k].left, N##_cases[k].right), N##_cases[k].shr);                                   \
        }                                                                                                              \
    } while (0)

#endif

/* Long arithmetic, comparisons and shifts: ?C?LADD ?C?LSUB ?C?LAND ?C?LOR ?C?LXOR ?C?LNEG ?C?LNOT
 * ?C?LXCH ?C?LMUL ?C?LIMUL ?C?ULDIV ?C?SLDIV ?C?ULCMP ?C?SLCMP ?C?LSHL ?C?ULSHR ?C?SLSHR ?C?LROL
 * ?C?LROR. The expected values were computed on the host with 32-bit arithmetic. */
#include "prog.h"
#include "routine.h"

/* Checks 32-bit arithmetic, comparison, shift and rotate routines against tables of operands with
   precomputed answers. The test functions walk a table with the shared index i, and helpers such
   as run_pair and check_shift load row i into the register image, run one routine through invoke()
   and leave the results in that image for the checks. Operands are loaded afresh before each call,
   so no result feeds the next one. The division test first takes a reference stack pointer,
   because those routines are also checked for leaving the stack level. */
extern void qc_qladd(void);
extern void qc_qlsub(void);
extern void qc_qland(void);
extern void qc_qlor(void);
extern void qc_qlxor(void);
extern void qc_qlneg(void);
extern void qc_qlnot(void);
extern void qc_qlxch(void);
extern void qc_qlmul(void);
extern void qc_qlimul(void);
extern void qc_quldiv(void);
extern void qc_qsldiv(void);
extern void qc_qulcmp(void);
extern void qc_qslcmp(void);
extern void qc_qlshl(void);
extern void qc_qulshr(void);
extern void qc_qslshr(void);
extern void qc_qlrol(void);
extern void qc_qlror(void);

#define COUNT(t) (sizeof(t) / sizeof(t[0]))

/* a, b, a+b, a-b, a&b, a|b, a^b, a*b, unsigned a/b a%b, signed a/b a%b, a<b unsigned, signed */
static const struct {
    /* Results are kept to 32 bits, so 0xFFFFFFFF + 1 is 0. The signed columns truncate toward zero
       and the remainder follows the dividend: 0xFFFFFF9C / 7 is -100 / 7, giving -14 (0xFFFFFFF2)
       and -2 (0xFFFFFFFE), while the unsigned columns hold 0x24924916 and 2. A zero divisor gives
       quotient 0xFFFFFFFF and the dividend as remainder in both forms, as in the row 5 / 0. Signed
       0x80000000 / 0xFFFFFFFF overflows and is expected to wrap to 0x80000000 with remainder 0. */
    unsigned long a, b, add, sub, and_, or_, xor_, mul, uq, ur, sq, sr;
    /* Strictly below, so equal operands give 0 in both. 0xFFFFFFFF against 1 has ult 0 but slt 1,
       because it is -1 when signed. */
    unsigned char ult, slt;
} __code pairs[] = {
    {0x00000000UL, 0x00000000UL, 0x00000000UL, 0x00000000UL, 0x00000000UL, 0x00000000UL, 0x00000000UL, 0x00000000UL, 0xFFFFFFFFUL, 0x00000000UL, 0xFFFFFFFFUL, 0x00000000UL, 0, 0},
    {0x00000001UL, 0x00000001UL, 0x00000002UL, 0x00000000UL, 0x00000001UL, 0x00000001UL, 0x00000000UL, 0x00000001UL, 0x00000001UL, 0x00000000UL, 0x00000001UL, 0x00000000UL, 0, 0},
    {0xFFFFFFFFUL, 0x00000001UL, 0x00000000UL, 0xFFFFFFFEUL, 0x00000001UL, 0xFFFFFFFFUL, 0xFFFFFFFEUL, 0xFFFFFFFFUL, 0xFFFFFFFFUL, 0x00000000UL, 0xFFFFFFFFUL, 0x00000000UL, 0, 1},
    {0x7FFFFFFFUL, 0x80000000UL, 0xFFFFFFFFUL, 0xFFFFFFFFUL, 0x00000000UL, 0xFFFFFFFFUL, 0xFFFFFFFFUL, 0x80000000UL, 0x00000000UL, 0x7FFFFFFFUL, 0x00000000UL, 0x7FFFFFFFUL, 1, 0},
    {0x80000000UL, 0xFFFFFFFFUL, 0x7FFFFFFFUL, 0x80000001UL, 0x80000000UL, 0xFFFFFFFFUL, 0x7FFFFFFFUL, 0x80000000UL, 0x00000000UL, 0x80000000UL, 0x80000000UL, 0x00000000UL, 1, 1},
    {0x12345678UL, 0x9ABCDEF0UL, 0xACF13568UL, 0x77777788UL, 0x12345670UL, 0x9ABCDEF8UL, 0x88888888UL, 0x242D2080UL, 0x00000000UL, 0x12345678UL, 0x00000000UL, 0x12345678UL, 1, 0},
    {0x00000064UL, 0x00000007UL, 0x0000006BUL, 0x0000005DUL, 0x00000004UL, 0x00000067UL, 0x00000063UL, 0x000002BCUL, 0x0000000EUL, 0x00000002UL, 0x0000000EUL, 0x00000002UL, 0, 0},
    {0xFFFFFF9CUL, 0x00000007UL, 0xFFFFFFA3UL, 0xFFFFFF95UL, 0x00000004UL, 0xFFFFFF9FUL, 0xFFFFFF9BUL, 0xFFFFFD44UL, 0x24924916UL, 0x00000002UL, 0xFFFFFFF2UL, 0xFFFFFFFEUL, 0, 1},
    {0x00000064UL, 0xFFFFFFF9UL, 0x0000005DUL, 0x0000006BUL, 0x00000060UL, 0xFFFFFFFDUL, 0xFFFFFF9DUL, 0xFFFFFD44UL, 0x00000000UL, 0x00000064UL, 0xFFFFFFF2UL, 0x00000002UL, 1, 0},
    {0xFFFFFF9CUL, 0xFFFFFFF9UL, 0xFFFFFF95UL, 0xFFFFFFA3UL, 0xFFFFFF98UL, 0xFFFFFFFDUL, 0x00000065UL, 0x000002BCUL, 0x00000000UL, 0xFFFFFF9CUL, 0x0000000EUL, 0xFFFFFFFEUL, 1, 1},
    {0x80000000UL, 0x00000001UL, 0x80000001UL, 0x7FFFFFFFUL, 0x00000000UL, 0x80000001UL, 0x80000001UL, 0x80000000UL, 0x80000000UL, 0x00000000UL, 0x80000000UL, 0x00000000UL, 0, 1},
    {0x7FFFFFFFUL, 0x7FFFFFFFUL, 0xFFFFFFFEUL, 0x00000000UL, 0x7FFFFFFFUL, 0x7FFFFFFFUL, 0x00000000UL, 0x00000001UL, 0x00000001UL, 0x00000000UL, 0x00000001UL, 0x00000000UL, 0, 0},
    {0xDEADBEEFUL, 0x00010000UL, 0xDEAEBEEFUL, 0xDEACBEEFUL, 0x00010000UL, 0xDEADBEEFUL, 0xDEACBEEFUL, 0xBEEF0000UL, 0x0000DEADUL, 0x0000BEEFUL, 0xFFFFDEAEUL, 0xFFFFBEEFUL, 0, 1},
    {0x075BCD15UL, 0x000003E8UL, 0x075BD0FDUL, 0x075BC92DUL, 0x00000100UL, 0x075BCFFDUL, 0x075BCEFDUL, 0xBE991A08UL, 0x0001E240UL, 0x00000315UL, 0x0001E240UL, 0x00000315UL, 0, 0},
    {0x00000005UL, 0x00000000UL, 0x00000005UL, 0x00000005UL, 0x00000000UL, 0x00000005UL, 0x00000005UL, 0x00000000UL, 0xFFFFFFFFUL, 0x00000005UL, 0xFFFFFFFFUL, 0x00000005UL, 0, 0},
    {0xFFFFFFFFUL, 0xFFFFFFFFUL, 0xFFFFFFFEUL, 0x00000000UL, 0xFFFFFFFFUL, 0xFFFFFFFFUL, 0x00000000UL, 0x00000001UL, 0x00000001UL, 0x00000000UL, 0x00000001UL, 0x00000000UL, 0, 0},
    {0x00000003UL, 0x80000000UL, 0x80000003UL, 0x80000003UL, 0x00000000UL, 0x80000003UL, 0x80000003UL, 0x80000000UL, 0x00000000UL, 0x00000003UL, 0x00000000UL, 0x00000003UL, 1, 0},
    {0x00010000UL, 0x0000FFFFUL, 0x0001FFFFUL, 0x00000001UL, 0x00000000UL, 0x0001FFFFUL, 0x0001FFFFUL, 0xFFFF0000UL, 0x00000001UL, 0x00000001UL, 0x00000001UL, 0x00000001UL, 0, 0},
};

/* value, count, <<, >> unsigned, >> signed, rotate left, rotate right */
static const struct {
    unsigned long v;
    /* Counts go past the width of a long on purpose: at 32 and 40 a shift has pushed out every
       bit, while a rotation goes on modulo 32. */
    unsigned char n;
    /* For 0x80000001 and count 40, shl and ushr are 0, sshr is all sign bits (0xFFFFFFFF), and rol
       is 0x00000180, the same as for count 8. A count of 0 must return the value unchanged. */
    unsigned long shl, ushr, sshr, rol, ror;
} __code shifts[] = {
    {0x80000001UL, 0, 0x80000001UL, 0x80000001UL, 0x80000001UL, 0x80000001UL, 0x80000001UL},
    {0x80000001UL, 1, 0x00000002UL, 0x40000000UL, 0xC0000000UL, 0x00000003UL, 0xC0000000UL},
    {0x80000001UL, 7, 0x00000080UL, 0x01000000UL, 0xFF000000UL, 0x000000C0UL, 0x03000000UL},
    {0x80000001UL, 8, 0x00000100UL, 0x00800000UL, 0xFF800000UL, 0x00000180UL, 0x01800000UL},
    {0x80000001UL, 15, 0x00008000UL, 0x00010000UL, 0xFFFF0000UL, 0x0000C000UL, 0x00030000UL},
    {0x80000001UL, 16, 0x00010000UL, 0x00008000UL, 0xFFFF8000UL, 0x00018000UL, 0x00018000UL},
    {0x80000001UL, 31, 0x80000000UL, 0x00000001UL, 0xFFFFFFFFUL, 0xC0000000UL, 0x00000003UL},
    {0x80000001UL, 32, 0x00000000UL, 0x00000000UL, 0xFFFFFFFFUL, 0x80000001UL, 0x80000001UL},
    {0x80000001UL, 40, 0x00000000UL, 0x00000000UL, 0xFFFFFFFFUL, 0x00000180UL, 0x01800000UL},
    {0x12345678UL, 0, 0x12345678UL, 0x12345678UL, 0x12345678UL, 0x12345678UL, 0x12345678UL},
    {0x12345678UL, 1, 0x2468ACF0UL, 0x091A2B3CUL, 0x091A2B3CUL, 0x2468ACF0UL, 0x091A2B3CUL},
    {0x12345678UL, 7, 0x1A2B3C00UL, 0x002468ACUL, 0x002468ACUL, 0x1A2B3C09UL, 0xF02468ACUL},
    {0x12345678UL, 8, 0x34567800UL, 0x00123456UL, 0x00123456UL, 0x34567812UL, 0x78123456UL},
    {0x12345678UL, 15, 0x2B3C0000UL, 0x00002468UL, 0x00002468UL, 0x2B3C091AUL, 0xACF02468UL},
    {0x12345678UL, 16, 0x56780000UL, 0x00001234UL, 0x00001234UL, 0x56781234UL, 0x56781234UL},
    {0x12345678UL, 31, 0x00000000UL, 0x00000000UL, 0x00000000UL, 0x091A2B3CUL, 0x2468ACF0UL},
    {0x12345678UL, 32, 0x00000000UL, 0x00000000UL, 0x00000000UL, 0x12345678UL, 0x12345678UL},
    {0x12345678UL, 40, 0x00000000UL, 0x00000000UL, 0x00000000UL, 0x34567812UL, 0x78123456UL},
    {0xFFFFFFFFUL, 0, 0xFFFFFFFFUL, 0xFFFFFFFFUL, 0xFFFFFFFFUL, 0xFFFFFFFFUL, 0xFFFFFFFFUL},
    {0xFFFFFFFFUL, 1, 0xFFFFFFFEUL, 0x7FFFFFFFUL, 0xFFFFFFFFUL, 0xFFFFFFFFUL, 0xFFFFFFFFUL},
    {0xFFFFFFFFUL, 7, 0xFFFFFF80UL, 0x01FFFFFFUL, 0xFFFFFFFFUL, 0xFFFFFFFFUL, 0xFFFFFFFFUL},
    {0xFFFFFFFFUL, 8, 0xFFFFFF00UL, 0x00FFFFFFUL, 0xFFFFFFFFUL, 0xFFFFFFFFUL, 0xFFFFFFFFUL},
    {0xFFFFFFFFUL, 15, 0xFFFF8000UL, 0x0001FFFFUL, 0xFFFFFFFFUL, 0xFFFFFFFFUL, 0xFFFFFFFFUL},
    {0xFFFFFFFFUL, 16, 0xFFFF0000UL, 0x0000FFFFUL, 0xFFFFFFFFUL, 0xFFFFFFFFUL, 0xFFFFFFFFUL},
    {0xFFFFFFFFUL, 31, 0x80000000UL, 0x00000001UL, 0xFFFFFFFFUL, 0xFFFFFFFFUL, 0xFFFFFFFFUL},
    {0xFFFFFFFFUL, 32, 0x00000000UL, 0x00000000UL, 0xFFFFFFFFUL, 0xFFFFFFFFUL, 0xFFFFFFFFUL},
    {0xFFFFFFFFUL, 40, 0x00000000UL, 0x00000000UL, 0xFFFFFFFFUL, 0xFFFFFFFFUL, 0xFFFFFFFFUL},
};

/* int a, int b, (long)a * b */
static const struct {
    unsigned int a, b;
    /* The full signed product, which needs the operands sign-extended: 0x04D2 * 0xFF85 is 1234 *
       -123 = -151782, or 0xFFFDAF1A. */
    unsigned long product;
} __code int_products[] = {
    {0x7FFFU, 0x7FFFU, 0x3FFF0001UL},
    {0x8000U, 0x8000U, 0x40000000UL},
    {0xFFFFU, 0xFFFFU, 0x00000001UL},
    {0xFFFFU, 0x0001U, 0xFFFFFFFFUL},
    {0x04D2U, 0xFF85U, 0xFFFDAF1AUL},
    {0x0000U, 0x8000U, 0x00000000UL},
    {0x8000U, 0x7FFFU, 0xC0008000UL},
};

/* Row index shared by the loops and the helpers they call, which read pairs[i] or shifts[i]
   without taking a parameter, so a helper must not change it. As an unsigned char it can't reach
   256, so a table of that many rows would loop forever. */
static unsigned char i;

/* Runs a routine on the pair i: left operand in R4..R7, right in R0..R3. */
static void run_pair(void (*routine)(void), unsigned char carry)
{
    clear_regs();
    set_long(REG_R4, pairs[i].a);
    set_long(REG_R0, pairs[i].b);
    /* Sets the carry the routine sees on entry, which matters to the compares. Assigning the whole
       byte also zeroes the register bank bits, so bank 0 stays selected. */
    rimg[REG_PSW] = carry ? PSW_CY : 0;
    routine_target = routine;
    invoke();
}

/* The binary operators that leave the right operand in R0..R3. */
static void check_binary(void (*routine)(void), unsigned long want)
{
    run_pair(routine, 0);
    CHECK(get_long(REG_R4), want);
    CHECK(get_long(REG_R0), pairs[i].b);
}

static void arithmetic(void)
{
    group_begin("add sub and or xor");
    for (i = 0; i < COUNT(pairs); ++i) {
        case_begin(i);
        check_binary(qc_qladd, pairs[i].add);
        check_binary(qc_qlsub, pairs[i].sub);
        check_binary(qc_qland, pairs[i].and_);
        check_binary(qc_qlor, pairs[i].or_);
        check_binary(qc_qlxor, pairs[i].xor_);
    }
    group_end();
    group_begin("neg not xch");
    for (i = 0; i < COUNT(pairs); ++i) {
        case_begin(i);
        /* Negation and complement use only the left operand, but going through check_binary also
           proves that R0..R3 are left alone. Negating 0x80000000 gives 0x80000000 again. */
        check_binary(qc_qlneg, 0UL - pairs[i].a);
        check_binary(qc_qlnot, ~pairs[i].a);
        /* The exchange changes both operands, so check_binary, which expects the right one to
           survive, can't be used. */
        run_pair(qc_qlxch, 0);
        CHECK(get_long(REG_R4), pairs[i].b);
        CHECK(get_long(REG_R0), pairs[i].a);
    }
    group_end();
    group_begin("mul");
    for (i = 0; i < COUNT(pairs); ++i) {
        case_begin(i);
        /* Only the product is compared here; nothing is required of R0..R3 afterwards. */
        run_pair(qc_qlmul, 0);
        CHECK(get_long(REG_R4), pairs[i].mul);
    }
    for (i = 0; i < COUNT(int_products); ++i) {
        /* The offset keeps these case numbers apart from those of the pairs loop in the same
           group, which has 18 rows. */
        case_begin(100 + i);
        clear_regs();
        /* The int operands sit in the two halves of R4..R7, and the long product then replaces
           both. */
        set_int(REG_R6, int_products[i].a);
        set_int(REG_R4, int_products[i].b);
        routine_target = qc_qlimul;
        invoke();
        CHECK(get_long(REG_R4), int_products[i].product);
    }
    group_end();
}

static void division(void)
{
    unsigned char sp;
    group_begin("uldiv sldiv");
    /* An addition is run just to learn what the stack pointer reads after a normal return. Its
       operands don't matter; i still holds a valid row from the loop before. */
    run_pair(qc_qladd, 0);
    sp = rimg[REG_SP];
    for (i = 0; i < COUNT(pairs); ++i) {
        case_begin(i);
        run_pair(qc_quldiv, 0);
        CHECK(get_long(REG_R4), pairs[i].uq);
        CHECK(get_long(REG_R0), pairs[i].ur);
        /* A division that left a byte on the stack, or took one too many off, would show up here
           even with a correct quotient and remainder. */
        CHECK(rimg[REG_SP], sp);
        run_pair(qc_qsldiv, 0);
        CHECK(get_long(REG_R4), pairs[i].sq);
        CHECK(get_long(REG_R0), pairs[i].sr);
        CHECK(rimg[REG_SP], sp);
    }
    group_end();
}

/* After CLR C: C = below, A = 0 when equal; after SETB C: C = below or equal. */
static void check_compare(void (*routine)(void), unsigned char below)
{
    unsigned char equal = pairs[i].a == pairs[i].b;
    run_pair(routine, 0);
    /* The comparison with 0 turns the flag bit into 0 or 1, the form in which the table holds the
       expected answer. */
    CHECK((rimg[REG_PSW] & PSW_CY) != 0, below);
    CHECK(rimg[REG_A] == 0, equal);
    CHECK(get_long(REG_R4), pairs[i].a);
    CHECK(get_long(REG_R0), pairs[i].b);
    /* With carry set on entry the routine acts as a subtraction with borrow, a - b - 1, which also
       borrows when the operands are equal. For the pair 1 and 1 carry is 0 after the first run and
       1 after this one, so a caller can test for "below or equal" without swapping operands. */
    run_pair(routine, 1);
    CHECK((rimg[REG_PSW] & PSW_CY) != 0, below || equal);
}

static void compares(void)
{
    group_begin("ulcmp slcmp");
    for (i = 0; i < COUNT(pairs); ++i) {
        case_begin(i);
        check_compare(qc_qulcmp, pairs[i].ult);
        check_compare(qc_qslcmp, pairs[i].slt);
    }
    group_end();
}

static void check_shift(void (*routine)(void), unsigned long want)
{
    clear_regs();
    set_long(REG_R4, shifts[i].v);
    /* The count is a single byte in R0, so the other three bytes of R0..R3 stay cleared. */
    rimg[REG_R0] = shifts[i].n;
    routine_target = routine;
    invoke();
    CHECK(get_long(REG_R4), want);
}

static void shift_and_rotate(void)
{
    group_begin("shifts rotations");
    for (i = 0; i < COUNT(shifts); ++i) {
        case_begin(i);
        check_shift(qc_qlshl, shifts[i].shl);
        check_shift(qc_qulshr, shifts[i].ushr);
        check_shift(qc_qslshr, shifts[i].sshr);
        check_shift(qc_qlrol, shifts[i].rol);
        check_shift(qc_qlror, shifts[i].ror);
    }
    group_end();
}

void main(void)
{
    prog_begin("longmath: long arithmetic, compares, shifts");
    arithmetic();
    division();
    compares();
    shift_and_rotate();
    prog_end();
}

/* Float conversions, comparisons, negation and classification: ?C?FCASTC ?C?FCASTI ?C?FCASTL
 * ?C?CASTF ?C?FPCMP ?C?FPCMP3 ?C?FPNEG ?C?CHKFLOAT. Float bit patterns and the expected values
 * were computed on the host (IEEE single precision, rounding to nearest, ties to even). */
#include "prog.h"
#include "routine.h"

extern void qc_qfcastc(void), qc_qfcasti(void), qc_qfcastl(void), qc_qcastf(void);
extern void qc_qfpcmp(void), qc_qfpcmp3(void), qc_qfpneg(void), qc_qchkfloat(void);

#define COUNT(t) (sizeof(t) / sizeof(t[0]))

/* long value, sign source (A), float bits */
static const struct {
    unsigned long v;
    /* The top bit tells whether v is negative: with 0xFF the value 0xFFFFFFFF is -1, with 0x00 it
       is 4294967295. Signed rows pass the value's own top byte. */
    unsigned char sign;
    /* A float keeps 24 significant bits, so large values round. 16777217 lies halfway between
       16777216 and 16777218 and goes to the even mantissa, 0x4B800000; 16777219 is halfway too and
       goes up to 16777220. */
    unsigned long f;
} __code longs[] = {
    {0x00000000UL, 0x00, 0x00000000UL}, /* 0 */
    {0x00000001UL, 0x00, 0x3F800000UL}, /* 1 */
    {0xFFFFFFFFUL, 0xFF, 0xBF800000UL}, /* -1 */
    {0x7FFFFFFFUL, 0x7F, 0x4F000000UL}, /* 2147483647 */
    {0x80000000UL, 0x80, 0xCF000000UL}, /* -2147483648 */
    {0xFFFFFFFFUL, 0x00, 0x4F800000UL}, /* 4294967295 */
    {0x01000001UL, 0x01, 0x4B800000UL}, /* 16777217 */
    {0x01000003UL, 0x01, 0x4B800002UL}, /* 16777219 */
    {0x075BCD15UL, 0x07, 0x4CEB79A3UL}, /* 123456789 */
    {0x80000000UL, 0x00, 0x4F000000UL}, /* 2147483648 */
    {0xFFFFFF7FUL, 0x00, 0x4F7FFFFFUL}, /* 4294967167 */
    {0xFFFFFF80UL, 0x00, 0x4F800000UL}, /* 4294967168 */
};

/* Values of 16 bits fit in the 24-bit mantissa, so these rows are exact and test sign and scaling. */
static const struct {
    unsigned int v;
    unsigned char sign;
    unsigned long f;
} __code ints[] = {
    {0x8000U, 0x80, 0xC7000000UL}, /* -32768 */
    {0xFFFFU, 0x00, 0x477FFF00UL}, /* 65535 */
    {0xFFFFU, 0xFF, 0xBF800000UL}, /* -1 */
    {0x7FFFU, 0x7F, 0x46FFFE00UL}, /* 32767 */
    {0x0000U, 0x00, 0x00000000UL}, /* 0 */
};

static const struct {
    unsigned char v, sign;
    unsigned long f;
} __code chars[] = {
    {0x80, 0x80, 0xC3000000UL}, /* -128 */
    {0xFF, 0x00, 0x437F0000UL}, /* 255 */
    {0xFF, 0xFF, 0xBF800000UL}, /* -1 */
    {0x00, 0x00, 0x00000000UL}, /* 0 */
    {0x7F, 0x7F, 0x42FE0000UL}, /* 127 */
};

/* float bits, integer part as a 32-bit two's complement value */
static const struct {
    /* The fraction is cut off towards zero, so -1.5 gives -1 and -0.5 gives 0. Values above the
       signed range come out as unsigned, 4294967040.0 as 0xFFFFFF00, and 10000000000.0, too large
       for 32 bits, gives 0xFFFFFFFF. */
    unsigned long f, i;
} __code truncations[] = {
    {0x3FC00000UL, 0x00000001UL}, /* 1.5 */
    {0xBFC00000UL, 0xFFFFFFFFUL}, /* -1.5 */
    {0x3F7D70A4UL, 0x00000000UL}, /* 0.99 */
    {0xBF000000UL, 0x00000000UL}, /* -0.5 */
    {0x4F000000UL, 0x80000000UL}, /* 2147483648.0 */
    {0x4F7FFFFFUL, 0xFFFFFF00UL}, /* 4294967040.0 */
    {0x47F12065UL, 0x0001E240UL}, /* 123456.789 */
    {0xC7F12065UL, 0xFFFE1DC0UL}, /* -123456.789 */
    {0x00000000UL, 0x00000000UL}, /* 0.0 */
    {0x477FFF00UL, 0x0000FFFFUL}, /* 65535.0 */
    {0xC7000000UL, 0xFFFF8000UL}, /* -32768.0 */
    {0x501502F9UL, 0xFFFFFFFFUL}, /* 10000000000.0 */
};

/* left, right, exact: -1 below, 0 equal, 1 above; the same with the lowest 3 bits ignored */
static const struct {
    unsigned long a, b;
    /* 0x3F800000 and 0x3F800001 differ only in bit 0 and are equal in the fuzzy order; 0x3F800008
       differs in bit 3 and stays above. */
    signed char exact, fuzzy;
} __code compares[] = {
    {0x3F800000UL, 0x40000000UL, -1, -1}, /* 1.0, 2.0 */
    {0x40000000UL, 0x3F800000UL, 1, 1},
    {0xBF800000UL, 0x3F800000UL, -1, -1}, /* -1.0, 1.0 */
    {0x3F800000UL, 0xBF800000UL, 1, 1},
    {0xC0000000UL, 0xBF800000UL, -1, -1}, /* -2.0, -1.0 */
    {0xBF800000UL, 0xC0000000UL, 1, 1},
    {0x00000000UL, 0x80000000UL, 0, 0},   /* 0.0, -0.0 */
    {0x3F800000UL, 0x3F800001UL, -1, 0},  /* 1.0 and the next float */
    {0xBF800007UL, 0xBF800000UL, -1, 0},
    {0x3F800008UL, 0x3F800000UL, 1, 1},
    {0x7F800000UL, 0x7F7FFFFFUL, 1, 1},   /* infinity, the largest float */
    {0x42F60000UL, 0x42F60000UL, 0, 0},   /* 123.0 */
};

/* float bits, class */
static const struct {
    unsigned long f;
    /* The sign of zero does not matter, so 0x80000000 is class 1, while the denormal 0x00000001
       counts as a number. 0xFF800001 has the exponent of an infinity but a nonzero fraction, which
       makes it not a number. */
    unsigned char class_;
} __code classes[] = {
    {0x00000000UL, 1}, {0x80000000UL, 1}, {0x3F800000UL, 0}, {0x00000001UL, 0},
    {0x7F800000UL, 2}, {0xFF800000UL, 3}, {0x7FC00000UL, 4}, {0xFF800001UL, 4},
};

/* Shared by the loops and by compare(), which takes its row from it. */
static unsigned char i;

static void conversions(void)
{
    group_begin("int to float");
    for (i = 0; i < COUNT(longs); ++i) {
        case_begin(i);
        clear_regs();
        set_long(REG_R4, longs[i].v);
        rimg[REG_A] = longs[i].sign;
        routine_target = qc_qfcastl;
        invoke();
        CHECK(get_long(REG_R4), longs[i].f);
    }
    for (i = 0; i < COUNT(ints); ++i) {
        /* The offsets 100 and 200 keep the case numbers of the three tables in this group apart. */
        case_begin(100 + i);
        clear_regs();
        set_int(REG_R4, ints[i].v);
        rimg[REG_A] = ints[i].sign;
        routine_target = qc_qfcasti;
        invoke();
        CHECK(get_long(REG_R4), ints[i].f);
    }
    for (i = 0; i < COUNT(chars); ++i) {
        case_begin(200 + i);
        clear_regs();
        rimg[REG_R4] = chars[i].v;
        rimg[REG_A] = chars[i].sign;
        routine_target = qc_qfcastc;
        invoke();
        CHECK(get_long(REG_R4), chars[i].f);
    }
    group_end();
    group_begin("float to int");
    for (i = 0; i < COUNT(truncations); ++i) {
        case_begin(i);
        clear_regs();
        set_long(REG_R4, truncations[i].f);
        routine_target = qc_qcastf;
        invoke();
        CHECK(get_long(REG_R4), truncations[i].i);
    }
    group_end();
}

/* Runs a compare and turns C and A into -1, 0 or 1. */
static signed char compare(void (*routine)(void), unsigned char mask)
{
    clear_regs();
    /* The left operand goes in R4 to R7, the right one in R0 to R3, and A carries the mask for the
       lowest byte. */
    set_long(REG_R4, compares[i].a);
    set_long(REG_R0, compares[i].b);
    rimg[REG_A] = mask;
    routine_target = routine;
    invoke();
    /* The carry comes first: A tells equal from above only when the carry is clear. */
    if (rimg[REG_PSW] & PSW_CY)
        return -1;
    return rimg[REG_A] ? 1 : 0;
}

static void comparisons(void)
{
    group_begin("compare");
    for (i = 0; i < COUNT(compares); ++i) {
        case_begin(i);
        CHECK(compare(qc_qfpcmp, 0xFF), compares[i].exact);
        /* The 0 in A shows that this routine does not take its mask from there: with a mask of 0,
           0x3F800008 and 0x3F800000 would compare equal instead of 1. */
        CHECK(compare(qc_qfpcmp3, 0), compares[i].fuzzy);
        /* 0xF8 clears the lowest three bits, which must give the same order as qc_qfpcmp3. */
        CHECK(compare(qc_qfpcmp, 0xF8), compares[i].fuzzy);
    }
    group_end();
    group_begin("negate and classify");
    for (i = 0; i < COUNT(classes); ++i) {
        case_begin(i);
        clear_regs();
        set_long(REG_R4, classes[i].f);
        routine_target = qc_qchkfloat;
        invoke();
        CHECK(rimg[REG_A], classes[i].class_);
        /* The operand must survive, as the negation below runs on the registers this call left. */
        CHECK(get_long(REG_R4), classes[i].f);
        routine_target = qc_qfpneg;
        invoke();
        CHECK(get_long(REG_R4), classes[i].f ^ 0x80000000UL);
    }
    group_end();
}

void main(void)
{
    prog_begin("floats: conversions, compares, classes");
    conversions();
    comparisons();
    prog_end();
}

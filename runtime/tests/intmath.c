/* Char and int multiplication and division: ?C?IMUL, ?C?UIDIV, ?C?SIDIV, ?C?SCDIV with edge values
 * (0, 1, -1, the minimum and maximum, divisors of both signs, division by zero). The expected
 * values were computed on the host with 16-bit and 8-bit arithmetic. */
#include "prog.h"
#include "routine.h"

/* Runs 16-bit multiplication, unsigned and signed 16-bit division and signed 8-bit division over
   two tables and compares the results with stored answers. For each row the operands go into the
   register image rimg, routine_target names the routine, invoke() runs it, and the results are
   read back from the same image. One int table serves three routines, so the same operand bits are
   read as unsigned in one pass and as signed in another. Marker values placed in other registers
   are compared afterwards to show that the routine kept them. */
extern void qc_qimul(void);
extern void qc_quidiv(void);
extern void qc_qsidiv(void);
extern void qc_qscdiv(void);

/* left, right, product, unsigned quotient and remainder, signed quotient and remainder */
static const struct {
    /* Signed quotients truncate toward zero and the remainder takes the sign of the dividend:
       0xCFC7 / 7 is -12345 / 7, giving -1763 (0xF91D) and -4 (0xFFFC), while unsigned it is 53191
       / 7, giving 0x1DAE and 5. Division by zero has a fixed answer, quotient 0xFFFF with the
       dividend as remainder, and signed 0x8000 / 0xFFFF wraps back to 0x8000. */
    unsigned int a, b, mul, uq, ur, sq, sr;
} __code int_cases[] = {
    {0x1234U, 0x5678U, 0x0060U, 0x0000U, 0x1234U, 0x0000U, 0x1234U},
    {0xFFFFU, 0xFFFFU, 0x0001U, 0x0001U, 0x0000U, 0x0001U, 0x0000U},
    {0x8000U, 0xFFFFU, 0x8000U, 0x0000U, 0x8000U, 0x8000U, 0x0000U},
    {0x7FFFU, 0x0002U, 0xFFFEU, 0x3FFFU, 0x0001U, 0x3FFFU, 0x0001U},
    {0x012CU, 0x012CU, 0x5F90U, 0x0001U, 0x0000U, 0x0001U, 0x0000U},
    {0x0000U, 0x0005U, 0x0000U, 0x0000U, 0x0000U, 0x0000U, 0x0000U},
    {0x0005U, 0x0000U, 0x0000U, 0xFFFFU, 0x0005U, 0xFFFFU, 0x0005U},
    {0xFFFFU, 0x0001U, 0xFFFFU, 0xFFFFU, 0x0000U, 0xFFFFU, 0x0000U},
    {0x00FFU, 0x0101U, 0xFFFFU, 0x0000U, 0x00FFU, 0x0000U, 0x00FFU},
    {0x9C40U, 0x0003U, 0xD4C0U, 0x3415U, 0x0001U, 0xDEC0U, 0x0000U},
    {0x0003U, 0x9C40U, 0xD4C0U, 0x0000U, 0x0003U, 0x0000U, 0x0003U},
    {0x8000U, 0x8000U, 0x0000U, 0x0001U, 0x0000U, 0x0001U, 0x0000U},
    {0x3039U, 0xFFF9U, 0xAE71U, 0x0000U, 0x3039U, 0xF91DU, 0x0004U},
    {0xCFC7U, 0x0007U, 0xAE71U, 0x1DAEU, 0x0005U, 0xF91DU, 0xFFFCU},
    {0xFF9CU, 0xFFF9U, 0x02BCU, 0x0000U, 0xFF9CU, 0x000EU, 0xFFFEU},
    {0x0064U, 0xFFF9U, 0xFD44U, 0x0000U, 0x0064U, 0xFFF2U, 0x0002U},
    {0x0007U, 0x0064U, 0x02BCU, 0x0000U, 0x0007U, 0x0000U, 0x0007U},
    {0x7FFFU, 0x7FFFU, 0x0001U, 0x0001U, 0x0000U, 0x0001U, 0x0000U},
    {0x8001U, 0xFFFFU, 0x7FFFU, 0x0000U, 0x8001U, 0x7FFFU, 0x0000U},
    {0x0001U, 0xFFFFU, 0xFFFFU, 0x0000U, 0x0001U, 0xFFFFU, 0x0000U},
};

/* dividend, divisor, quotient, remainder (signed chars) */
static const struct {
    /* 0x9C / 0x03 is -100 / 3, so q is -33 (0xDF) and r is -1 (0xFF). 0x80 / 0xFF would be +128,
       which does not fit, so 0x80 with remainder 0 is expected. */
    unsigned char a, b, q, r;
} __code char_cases[] = {
    {0x07, 0x02, 0x03, 0x01}, {0xF9, 0x02, 0xFD, 0xFF}, {0x07, 0xFE, 0xFD, 0x01},
    {0xF9, 0xFE, 0x03, 0xFF}, {0x7F, 0x01, 0x7F, 0x00}, {0x80, 0x01, 0x80, 0x00},
    {0x80, 0xFF, 0x80, 0x00}, {0x00, 0x05, 0x00, 0x00}, {0x01, 0xFF, 0xFF, 0x00},
    {0xFF, 0x01, 0xFF, 0x00}, {0x64, 0xFD, 0xDF, 0x01}, {0x9C, 0x03, 0xDF, 0xFF},
    {0x05, 0x07, 0x00, 0x05}, {0xFB, 0x07, 0x00, 0xFB}, {0x7F, 0x80, 0x00, 0x7F},
    {0x80, 0x7F, 0xFF, 0xFF}, {0x80, 0x80, 0x01, 0x00},
};

#define COUNT(t) (sizeof(t) / sizeof(t[0]))

/* Sets the operands and marks the registers the routine must keep. */
static void load_int_operands(unsigned char i)
{
    /* Has to come before the operands and markers are set, or it would wipe them. */
    clear_regs();
    set_int(REG_R6, int_cases[i].a);
    set_int(REG_R4, int_cases[i].b);
    rimg[REG_R1] = 0x11;
    rimg[REG_R2] = 0x22;
    rimg[REG_R3] = 0x33;
    rimg[REG_DPL] = 0x44;
    rimg[REG_DPH] = 0x55;
}

static void check_kept(void)
{
    CHECK(rimg[REG_R1], 0x11);
    CHECK(rimg[REG_R2], 0x22);
    CHECK(rimg[REG_R3], 0x33);
    CHECK(rimg[REG_DPH], 0x55);
    CHECK(rimg[REG_DPL], 0x44);
}

static void int_multiply(void)
{
    unsigned char i;
    group_begin("imul");
    for (i = 0; i < COUNT(int_cases); ++i) {
        case_begin(i);
        load_int_operands(i);
        routine_target = qc_qimul;
        invoke();
        CHECK(get_int(REG_R6), int_cases[i].mul);
        /* Multiplication must leave the right operand where it was; the divisions return the
           remainder in the same place. */
        CHECK(get_int(REG_R4), int_cases[i].b);
        check_kept();
    }
    group_end();
}

static void int_divide(void)
{
    unsigned char i;
    group_begin("uidiv");
    for (i = 0; i < COUNT(int_cases); ++i) {
        case_begin(i);
        load_int_operands(i);
        routine_target = qc_quidiv;
        invoke();
        CHECK(get_int(REG_R6), int_cases[i].uq);
        CHECK(get_int(REG_R4), int_cases[i].ur);
        check_kept();
    }
    group_end();
    group_begin("sidiv");
    for (i = 0; i < COUNT(int_cases); ++i) {
        case_begin(i);
        load_int_operands(i);
        routine_target = qc_qsidiv;
        invoke();
        CHECK(get_int(REG_R6), int_cases[i].sq);
        CHECK(get_int(REG_R4), int_cases[i].sr);
        check_kept();
    }
    group_end();
}

static void char_divide(void)
{
    unsigned char i;
    group_begin("scdiv");
    for (i = 0; i < COUNT(char_cases); ++i) {
        case_begin(i);
        clear_regs();
        rimg[REG_A] = char_cases[i].a;
        rimg[REG_B] = char_cases[i].b;
        /* R0 is the only marker here, since A and B carry the operands in and the quotient and
           remainder out. */
        rimg[REG_R0] = 0x99;
        routine_target = qc_qscdiv;
        invoke();
        CHECK(rimg[REG_A], char_cases[i].q);
        CHECK(rimg[REG_B], char_cases[i].r);
        CHECK(rimg[REG_R0], 0x99);
    }
    group_end();
}

void main(void)
{
    prog_begin("intmath: ?C?IMUL ?C?UIDIV ?C?SIDIV ?C?SCDIV");
    int_multiply();
    int_divide();
    char_divide();
    prog_end();
}

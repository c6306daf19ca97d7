/* The rules of README's "Where tamsk differs from standard C", each with the example the README
 * gives: RULE(tamsk, c) is the value tamsk's rule gives (the check on the tamsk road) and the value
 * standard C gives (the check on the SDCC road, SDCC computing as C does), so that the program
 * states both; a rule that agrees with C has one value. The operands are globals so that no
 * compiler folds them. */
#include "prog.h"
#include <stdarg.h>

#ifdef __SDCC
#define RULE(tamsk, c) (c)
#else
#define RULE(tamsk, c) (tamsk)
#endif

unsigned char u1 = 250, u2 = 251, u3 = 252, uc = 0, u200 = 200, u233 = 233, u244 = 244, u253 = 253;
signed char s100 = 100, s_128 = -128, s_1 = -1, s_3 = -3, s_17 = -17;
int i300 = 300;
unsigned int u57512 = 57512U;
bit flag;

struct fields {
    signed int seven : 7;
    signed int one : 1;
    unsigned int four : 4;
    unsigned int seven_u : 7;
    unsigned char three : 3;
};
struct fields f;

unsigned char xdata *xnull;
unsigned char *generic;

/* Unsigned char operands are computed in unsigned int: C's int value where the result is converted
 * or compared, unsigned where it is divided by a byte or shifted right (as C's int beside an int
 * that is no byte), and a product widened to long is not sign-extended (C's int product of
 * 200 * 200 wraps). - and ~ of an unsigned char are its low byte where divided or shifted, and ~
 * where compared. Constants fold to the values their variables compute. */
static long returned_product(unsigned char x, unsigned char y) { return x * y; }

static void unsigned_char_arithmetic(void)
{
    group_begin("unsigned char arithmetic");
    CHECK((long)(u1 - u2), -1);
    CHECK((long)((unsigned char)250 - (unsigned char)251), -1);
    CHECK(100 / ((unsigned char)251 - (unsigned char)252), RULE(0, -100));
    CHECK(((unsigned char)0xE9 | (signed char)-17) / 2, RULE(32759, -8));
    CHECK((u233 | s_17) / 2, RULE(32759, -8));
    CHECK(u1 - u2 < 0, 1);
    CHECK(100 / (u2 - u3), RULE(0, -100));
    CHECK(1000 / (u2 - u3), -1000);
    CHECK((s_3 - u253) / 3, RULE(21760, -85));
    CHECK(((signed char)-3 - u253) / 3, RULE(21760, -85));
    CHECK(100 / -u1, RULE(16, 0));
    CHECK(100 / -(unsigned char)250, RULE(16, 0));
    CHECK(100 / ~u1, RULE(20, 0));
    CHECK(-u1 < 0, 1);
    CHECK((u2 - u3) / 2, RULE(32767, 0));
    CHECK((u2 - u3) >> 1, RULE(32767, -1));
    CHECK(~uc < 0, RULE(0, 1));
    CHECK((long)~uc, -1);
    CHECK((long)(u200 * u200), RULE(40000L, -25536L));
    CHECK(returned_product(u200, u200), RULE(40000L, -25536L));
    CHECK((int)(u200 * u200), -25536);
    CHECK((long)(~u233 << 1), RULE(65068L, -468L));
    group_end();
}

/* Quotients and remainders of chars: an unsigned char by a negative int constant takes the
 * constant's low byte; two signed chars divide in 8 bits; a signed and an unsigned char divide
 * their int values; a compound assignment divides in the target's type. */
static void char_quotients(void)
{
    signed char c = s100;
    group_begin("char quotients");
    CHECK(u244 / -3, RULE(0, -81));
    CHECK(u244 % -3, RULE(244, 1));
    CHECK(u244 / 3, 81);
    CHECK(s_128 / s_1, RULE(-128, 128));
    CHECK(s_128 % s_1, 0);
    CHECK(-s_128 / 3, 42);
    CHECK(u253 / s_3, -84);
    CHECK(u253 % s_3, 1);
    c /= i300;
    CHECK(c, RULE(2, 0));
    group_end();
}

/* Bit-fields read back unsigned, and an int field is an unsigned int in arithmetic (C: an int, the
 * field being narrower); a char field is a char operand. Character constants are unsigned chars. */
static void fields_and_characters(void)
{
    group_begin("bit-fields and character constants");
    f.seven = 0xF0;
    f.one = 1;
    f.four = 3;
    f.seven_u = 5;
    f.three = 3;
    CHECK(f.seven, RULE(112, -16));
    CHECK(f.one, RULE(1, -1));
    CHECK((long)(f.four - 36), RULE(65503L, -33L));
    CHECK(f.seven_u - 101 < 0, RULE(0, 1));
    CHECK((long)(f.three - 36), -33L);
    CHECK('\200', RULE(128, -128));
    CHECK(~'\200', RULE(-129, 127));
    group_end();
}

/* A bit with a number: * and the bitwise operators take it as 0 or 1 (+, -, /, %, the shifts and
 * the relations refuse it: error 193, compiler/tests/semantics_test.cpp); cast for a sum. */
static void bits_with_numbers(void)
{
    unsigned char five = 5;
    group_begin("bits with numbers");
    flag = 1;
    CHECK(flag * five, 5);
    CHECK(flag & five, 1);
    CHECK(flag ^ five, 4);
    CHECK(flag == 1, 1);
    CHECK((unsigned char)flag + five, 6);
    flag = 0;
    CHECK(flag * five, 0);
    group_end();
}

/* A null xdata pointer made generic at run time keeps its memory-type byte: not null. */
static void null_pointers(void)
{
    group_begin("null pointers made generic");
    xnull = 0;
    CHECK(xnull == 0, 1);
    generic = xnull;
    CHECK(generic == 0, RULE(0, 1));
    group_end();
}

/* Variable arguments travel in their own type: an unfixed constant of 0 to 255 is one byte, so two
 * of them read as one int give both bytes (high byte first); cast to int they read as C's. So is a
 * relation or !, a char of 0 or 1; && and || are ints. */
static int first_int(unsigned char count, ...)
{
    va_list ap;
    int value;
    va_start(ap, count);
    value = va_arg(ap, int);
    va_end(ap);
    return value;
}

static void variable_arguments(void)
{
    group_begin("variable arguments");
    CHECK(first_int(2, 10, 20), RULE(2580, 10));
    CHECK(first_int(2, (int)10, (int)20), 10);
    CHECK(first_int(2, u200 ? 10 : 0, 20), RULE(2580, 10));
    CHECK(first_int(2, u1 < u2, 0x77), RULE(0x0177, 1));
    CHECK(first_int(2, !uc, 0x77), RULE(0x0177, 1));
    CHECK(first_int(2, (int)(u1 < u2), 0x77), 1);
    CHECK(first_int(2, u1 && u2, 0x77), 1);
    group_end();
}

/* A conditional of values of one char type in C's int is that char; an unsigned or long
 * conditional keeps C's type, also inside another. */
static void conditionals(void)
{
    group_begin("conditionals");
    CHECK(sizeof(u200 ? 1 : 2), RULE(1, 2));
    CHECK(sizeof(u200 ? u1 : 5), RULE(1, 2));
    CHECK(sizeof(uc ? u57512 : (u200 ? 1UL : 145UL)), 4);
    CHECK(uc ? u57512 : (!u57512 ? 1UL : -66), 0xFFFFFFBEUL);
    group_end();
}

/* The result of char arithmetic has a char type whatever width it is computed in: sizeof is 1
 * (C: 2, the int of the promotion); ! and the relations are 2, as is an int operand's result, but
 * count as a char as the operand of char arithmetic or the arms of a conditional; && and || are
 * ints.
 * SDCC 4.2 gives 1 for sizeof(u1 | u2) (sdcc-known-failures). */
static void char_results(void)
{
    group_begin("char results");
    CHECK(sizeof(u1 | u2), RULE(1, 2));
    CHECK(sizeof(u1 + u2), RULE(1, 2));
    CHECK(sizeof(-u1), RULE(1, 2));
    CHECK(sizeof(u1 << 1), RULE(1, 2));
    CHECK(sizeof(s_3 - u253), RULE(1, 2));
    CHECK(sizeof(!u1), 2);
    CHECK(sizeof(u1 < u2), 2);
    CHECK(sizeof(u1 + 300), 2);
    CHECK(sizeof((u57512 < 25706U) << uc), RULE(1, 2));
    CHECK(sizeof((u1 < u2) + 1), RULE(1, 2));
    CHECK(sizeof(!u1 + 1), RULE(1, 2));
    CHECK(sizeof(uc ? (u1 != u2) : (u2 < u1)), RULE(1, 2));
    CHECK(sizeof((u1 < u2) + i300), 2);
    CHECK(sizeof((u1 && u2) + 1), 2);
    group_end();
}

void main(void)
{
    prog_begin("dialect_rules: where tamsk differs from standard C");
    unsigned_char_arithmetic();
    char_quotients();
    fields_and_characters();
    bits_with_numbers();
    null_pointers();
    variable_arguments();
    conditionals();
    char_results();
    prog_end();
}

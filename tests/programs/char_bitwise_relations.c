/* &, |, ^, << and >> of two chars, each sign pairing, compared by each relation with constants
 * inside and outside 0..255 (support/char_relations.h). C compares the int value: u | s is -17
 * for s = -17, u = 0xE9, so (u | s) < 0xB1 holds; tamsk once compared the unsigned byte 0xEF
 * (| and ^ of a signed and an unsigned char), also in a statement's condition, where an
 * equality of a byte &, | or ^ with a constant is decided in the byte, and where constants alone
 * were folded. SDCC 4.2 gets the groups with constants and conditions partly wrong, and shifts of
 * a signed char right in LARGE (sdcc-known-failures). */
#include "prog.h"
#include "char_relations.h"

OPERATOR(and, &, s2, u2, is2, iu2)
OPERATOR(or, |, s2, u2, is2, iu2)
OPERATOR(xor, ^, s2, u2, is2, iu2)
/* The shifts by the count m (a signed char) and n (an unsigned char). */
OPERATOR(shl, <<, m, n, m, n)
OPERATOR(shr, >>, m, n, m, n)

#define EACH_OPERATOR(suffix) \
    do {                      \
        and_##suffix();       \
        or_##suffix();        \
        xor_##suffix();       \
        shl_##suffix();       \
        shr_##suffix();       \
    } while (0)

PAIRINGS

/* A char with a char constant of the other sign (a cast, or a constant from 128 to 255, which is
 * unsigned), and an operation over such a result: one function each. */
#define EXPRESSION(name, e, v) \
    static void name(void) { RELATIONS(e, v); }
EXPRESSION(signed_or_0x80, s1 | 0x80, is1 | 0x80)
EXPRESSION(signed_xor_0xB1, s1 ^ 0xB1, is1 ^ 0xB1)
EXPRESSION(cast_0x80_xor_signed, (unsigned char)0x80 ^ s1, 0x80 ^ is1)
EXPRESSION(unsigned_or_cast_minus_17, u1 | (signed char)-17, iu1 | -17)
EXPRESSION(unsigned_xor_cast_minus_1, u1 ^ (signed char)-1, iu1 ^ -1)
EXPRESSION(and_or_signed, (s1 & u1) | s1, (is1 & iu1) | is1)
EXPRESSION(mixed_or_and_unsigned, (u1 | s1) & u2, (iu1 | is1) & iu2)
EXPRESSION(sum_and_unsigned, (u1 + u2) & u1, (iu1 + iu2) & iu1)
/* Constants alone fold to what the same operation of variables gives. */
EXPRESSION(folded_or, (unsigned char)0xE9 | (signed char)-17, 0xE9 | -17)
EXPRESSION(folded_xor, (signed char)-128 ^ (unsigned char)0x80, -128 ^ 0x80)

static void with_constants(void)
{
    unsigned char i;
    group_begin("constants of the other sign, nested operations");
    /* Rows 0, 3 and 6: a negative and a positive signed char. */
    for (i = 0; i < sizeof rows / sizeof rows[0]; i += 3) {
        load(i);
        signed_or_0x80();
        signed_xor_0xB1();
        cast_0x80_xor_signed();
        unsigned_or_cast_minus_17();
        unsigned_xor_cast_minus_1();
        and_or_signed();
        mixed_or_and_unsigned();
        sum_and_unsigned();
    }
    group_end();
}

static void folded_constants(void)
{
    group_begin("constants alone");
    folded_or();
    folded_xor();
    group_end();
}

/* The relation as a statement's condition, and the operation tested for truth. */
static unsigned char as_conditions(void)
{
    unsigned char bits = 0;
    if ((u1 | s1) == -17) bits |= 1;
    if ((u1 | s1) != -17) bits |= 2;
    if ((u1 ^ s1) == 0xEF) bits |= 4;
    if ((u1 ^ s1) != 0xEF) bits |= 8;
    if ((u1 | s1) < 0xB1) bits |= 16;
    if (((u1 + u2) | u2) == 0x111) bits |= 32;
    if ((u1 ^ s1) == 0) bits |= 64;
    if (u1 ^ s1) bits |= 128;
    return bits;
}

static unsigned char as_int_conditions(void)
{
    int x = iu1 | is1, y = iu1 ^ is1;
    return (x == -17 ? 1 : 2) | (y == 0xEF ? 4 : 8) | (x < 0xB1 ? 16 : 0) | (((iu1 + iu2) | iu2) == 0x111 ? 32 : 0) |
           (y == 0 ? 64 : 0) | (y ? 128 : 0);
}

static void conditions(void)
{
    unsigned char i;
    group_begin("relations as conditions");
    ROWS {
        load(i);
        CHECK(as_conditions(), as_int_conditions());
    }
    /* 0xEF | -17 is -17, 0xEF ^ -17 is 0xFF00: not 0 but 0 in its low byte. */
    s1 = -17;
    u1 = 0xEF;
    u2 = 0x11;
    CHECK(as_conditions(), 0xB9);
    group_end();
}

void main(void)
{
    prog_begin("char_bitwise_relations: relations of char &, |, ^, << and >>");
    signed_signed();
    signed_unsigned();
    unsigned_signed();
    unsigned_unsigned();
    with_constants();
    folded_constants();
    conditions();
    prog_end();
}

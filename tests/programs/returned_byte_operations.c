/* A function's value computed in a byte though the function returns a wider type: an &, | or ^ of
 * an unsigned char and a constant that its byte holds, written with an unsigned int, long or
 * unsigned long constant, is done in the byte and then widened; the widening stays (it was dropped,
 * and the byte written into the int's high byte, 3 ^ 0x80U giving 8303H). The results were worked
 * out by hand. */
#include "prog.h"

static unsigned int xor_uint(unsigned char v) { return v ^ 0x80U; }
static unsigned int or_uint(unsigned char v) { return v | 0x10U; }
static unsigned int and_uint(unsigned char v) { return v & 0xF0U; }
static long xor_long(unsigned char v) { return v ^ 0x80L; }
static unsigned long or_ulong(unsigned char v) { return v | 0x41UL; }
static int xor_signed(signed char c) { return c ^ (signed char)0x40; }

void main(void)
{
    prog_begin("returned_byte_operations: byte operations returned in a wider type");
    group_begin("widened after the byte");
    CHECK(xor_uint(3), 0x83);
    CHECK(xor_uint(0x80), 0);
    CHECK(or_uint(0xC3), 0xD3);
    CHECK(and_uint(0xC3), 0xC0);
    CHECK(xor_long(3), 0x83L);
    CHECK(or_ulong(0x82), 0xC3L);
    CHECK(xor_signed(-1), -65);
    group_end();
    prog_end();
}

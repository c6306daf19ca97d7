/* Logic and bit operations: && || ! with short-circuit evaluation, & | ^ ~ of char, int and long,
 * bit variables, and the conditional operator. */
#include "prog.h"

signed char c;
unsigned char uc;
int i;
unsigned int u;
long l;
unsigned long ul;
bit flag1, flag2;
static unsigned char calls;

/* Bits declared over bit-addressable variables: each names a bit of its own variable, wherever the
 * linker places the variables. SDCC has no such declaration: there the variables lie at fixed
 * places of the bit-addressable area (bytes 2CH to 2FH) and the bits at the matching bit
 * addresses. */
#ifdef __SDCC
__data __at(0x2C) unsigned char b_pad;
__data __at(0x2D) unsigned char b_status;
__data __at(0x2E) unsigned char b_pair[2];
__sbit __at(0x68) status0;
__sbit __at(0x6F) status7;
__sbit __at(0x7B) pair11;
#else
unsigned char bdata b_pad;
unsigned char bdata b_status;
unsigned char bdata b_pair[2];
sbit status0 = b_status ^ 0;
sbit status7 = b_status ^ 7;
sbit pair11 = b_pair[1] ^ 3;
#endif

/* One-bit fields of a bit-addressable structure, which tamsk sets, clears and tests as bits. */
struct bit_flags {
    unsigned char ready : 1;
    unsigned char error : 1;
    unsigned char rest : 6;
};
#ifdef __SDCC
__data __at(0x2B) struct bit_flags b_flags;
#else
struct bit_flags bdata b_flags;
#endif
#define FLAGS_BYTE (*(unsigned char data *)&b_flags)

/* One-bit fields of structures in DATA and XDATA read as values: a field on its own (returned,
 * assigned) reads 0 or 1 in its own type, not its byte masked (these once returned the masked
 * byte in the wrong half of an int, or 2 for the second bit). */
struct value_flags {
    unsigned int low : 1;
    unsigned int second : 1;
    unsigned char byte_low : 1;
    unsigned char byte_second : 1;
};
struct value_flags data d_flags;
struct value_flags xdata x_flags;

static unsigned int int_low(void) { return d_flags.low; }
static unsigned int int_second(void) { return d_flags.second; }
static unsigned char char_second(void) { return d_flags.byte_second; }
static unsigned int xdata_second(void) { return x_flags.second; }
static unsigned int stored_then_read(unsigned int v)
{
    d_flags.low = v;
    return d_flags.low;
}

/* Counts its calls, so that a skipped operand of && or || shows. */
static int counted(int value)
{
    ++calls;
    return value;
}

static void logical_operators(void)
{
    group_begin("&& || !");
    calls = 0;
    CHECK(counted(0) && counted(1), 0);
    CHECK(calls, 1);
    CHECK(counted(2) && counted(-1), 1);
    CHECK(calls, 3);
    CHECK(counted(1) || counted(1), 1);
    CHECK(calls, 4);
    CHECK(counted(0) || counted(0), 0);
    CHECK(calls, 6);
    l = 0x10000L;
    CHECK(!l, 0);
    CHECK(!!l, 1);
    CHECK(l && 1, 1);
    ul = 0;
    CHECK(!ul, 1);
    CHECK(ul || 0, 0);
    i = 256;
    CHECK(!i, 0);
    CHECK(i && uc, 0);
    c = -128;
    CHECK(!c, 0);
    CHECK(c || 0, 1);
    group_end();
}

/* && and || whose value is not used (the left side of a comma, a branch of a ?: statement, a
 * cast to void, a for loop's step) still evaluate their right operand where the left one does not
 * decide, and only there. */
static void unused_logical_values(void)
{
    unsigned char k;
    group_begin("&& || of unused value");
    calls = 0;
    i = 0;
    c = -3;
    (c && (i = 5)), ++u;
    CHECK(i, 5);
    (counted(0) || counted(2)), counted(3);
    CHECK(calls, 3);
    (counted(0) && counted(4)), (counted(1) || counted(5));
    CHECK(calls, 5);
    u = ((uc || (i = 6)), 7);
    CHECK(i, 6);
    CHECK(u, 7);
    l = 0x10000L;
    (l && c && (i = 8)), 0;
    CHECK(i, 8);
    c ? (l && (i = 9)) : (i = 1);
    CHECK(i, 9);
    (void)(c || (i = 2));
    CHECK(i, 9);
    (void)(uc || counted(6));
    CHECK(calls, 6);
    for (k = 0; k < 4; k++, (k & 1) && ++i)
        ;
    CHECK(i, 11);
    group_end();
}

static void bit_operators(void)
{
    group_begin("& | ^ ~");
    c = 0x5A;
    uc = 0xF0;
    CHECK(c & uc, 0x50);
    CHECK(c | uc, 0xFA);
    CHECK(c ^ uc, 0xAA);
    CHECK(~c, -0x5B);
    CHECK((unsigned char)~uc, 0x0F);
    CHECK((int)~uc, -0xF1);
    c = -1;
    CHECK(c & 0x0F, 0x0F);
    CHECK(c ^ 0x7F, -128);
    i = 0x1234;
    u = 0xFF00;
    CHECK(i & u, 0x1200);
    CHECK(i | u, 0xFF34);
    CHECK(i ^ u, 0xED34);
    CHECK(~i, (int)0xEDCB);
    CHECK(~u, 0x00FF);
    i = -1;
    CHECK(i & 0x00FF, 0xFF);
    CHECK(i ^ 0x8000, 0x7FFF);
    l = 0x12345678L;
    ul = 0xFFFF0000UL;
    CHECK(l & ul, 0x12340000L);
    CHECK(l | ul, 0xFFFF5678UL);
    CHECK(l ^ ul, 0xEDCB5678UL);
    CHECK(~l, (long)0xEDCBA987UL);
    CHECK(~ul, 0x0000FFFFL);
    CHECK(l & 0x00FF00FFL, 0x00340078L);
    CHECK(l | 0x80000000UL, 0x92345678UL);
    l = -1;
    CHECK(l ^ 0x80000000UL, 0x7FFFFFFFL);
    /* A char operand widens with its sign before it meets a long. */
    c = -2;
    CHECK(c & 0xFFFF0000UL, 0xFFFF0000UL);
    ul = 0x12345678UL;
    CHECK(ul & c, 0x12345678UL);
    group_end();
}

static void assignments(void)
{
    group_begin("&= |= ^=");
    uc = 0x0F;
    uc |= 0xA0;
    CHECK(uc, 0xAF);
    uc &= 0x3C;
    CHECK(uc, 0x2C);
    uc ^= 0xFF;
    CHECK(uc, 0xD3);
    i = 0x00FF;
    i |= 0x0F00;
    CHECK(i, 0x0FFF);
    i &= 0xF0F0;
    CHECK(i, 0x00F0);
    i ^= -1;
    CHECK(i, (int)0xFF0F);
    l = 0;
    l |= 0x80000001UL;
    CHECK(l, (long)0x80000001UL);
    l &= 0xFFFF;
    CHECK(l, 1);
    l ^= 0x00FF00FFL;
    CHECK(l, 0x00FF00FEL);
    group_end();
}

static void bits_and_conditionals(void)
{
    group_begin("bit variables and ?:");
    flag1 = 1;
    flag2 = 0;
    CHECK(flag1, 1);
    CHECK(flag2, 0);
    CHECK(flag1 && !flag2, 1);
    CHECK(flag1 & flag2, 0);
    CHECK(flag1 ^ flag2, 1);
    flag2 = flag1;
    CHECK(flag2, 1);
    flag1 = !flag1;
    CHECK(flag1, 0);
    i = 512;
    flag1 = i;
    CHECK(flag1, 1);
    l = 0x1000000L;
    flag2 = l != 0;
    CHECK(flag2, 1);
    i = flag1 ? 1000 : -1000;
    CHECK(i, 1000);
    flag1 = 0;
    l = flag1 ? 1 : MIN_LONG;
    CHECK(l, MIN_LONG);
    c = -5;
    CHECK(c < 0 ? -c : c, 5);
    u = 65535u;
    CHECK(u > 10 ? u : 10, 65535u);
    group_end();
}

static void bits_of_variables(void)
{
    group_begin("bits of bit-addressable variables");
    b_pad = 0;
    b_status = 0;
    b_pair[0] = 0;
    b_pair[1] = 0;
    status0 = 1;
    CHECK(b_status, 0x01);
    status7 = 1;
    CHECK(b_status, 0x81);
    CHECK(b_pad, 0);
    status0 = 0;
    CHECK(b_status, 0x80);
    CHECK(status7, 1);
    b_status = 0x01;
    CHECK(status0, 1);
    CHECK(status7, 0);
    pair11 = 1;
    CHECK(b_pair[1], 0x08);
    CHECK(b_pair[0], 0);
    CHECK(b_pad | b_status, 0x01);
    group_end();
}

/* A bit of a variable with another bit: the bit of the variable is read into the carry after the
 * other bit, which waits on the stack meanwhile. */
static int status7_and(bit b) { return status7 & b; }
static int status7_xor(bit b) { return status7 ^ b; }
static int status7_or_eq(bit b) { return status7 |= b; }
static int either_and_either(bit a, bit b, bit c) { return (a | b) & (c | status7); }

static void bits_of_variables_with_bits(void)
{
    group_begin("bits of bit-addressable variables with bits");
    b_status = 0x80;
    CHECK(status7_and(1), 1);
    CHECK(status7_and(0), 0);
    CHECK(status7_xor(1), 0);
    CHECK(status7_xor(0), 1);
    b_status = 0;
    CHECK(status7_and(1), 0);
    CHECK(status7_xor(1), 1);
    CHECK(status7_or_eq(0), 0);
    CHECK(b_status, 0);
    CHECK(status7_or_eq(1), 1);
    CHECK(b_status, 0x80);
    CHECK(either_and_either(1, 0, 0), 1);
    b_status = 0;
    CHECK(either_and_either(1, 0, 0), 0);
    CHECK(either_and_either(0, 1, 1), 1);
    CHECK(either_and_either(0, 0, 1), 0);
    group_end();
}

static void bit_fields_of_bit_addressable_structure(void)
{
    group_begin("one-bit fields of a bit-addressable structure");
    b_pad = 0x01;
    b_status = 0;
    FLAGS_BYTE = 0;
    b_flags.error = 1;
    CHECK(FLAGS_BYTE, 0x02);
    b_flags.ready = 1;
    CHECK(FLAGS_BYTE, 0x03);
    b_flags.error = 0;
    CHECK(FLAGS_BYTE, 0x01);
    CHECK(b_flags.ready, 1);
    CHECK(b_flags.error, 0);
    CHECK(b_flags.ready ? 5 : 6, 5);
    b_flags.ready = 0;
    CHECK(FLAGS_BYTE, 0);
    FLAGS_BYTE = 0x02;
    CHECK(b_flags.error, 1);
    CHECK(b_flags.ready, 0);
    CHECK(b_pad, 0x01);
    CHECK(b_status, 0);
    group_end();
}

static void one_bit_fields_as_values(void)
{
    unsigned int read;
    group_begin("one-bit fields read as values");
    d_flags.low = 1;
    d_flags.second = 1;
    d_flags.byte_low = 0;
    d_flags.byte_second = 1;
    x_flags.second = 1;
    CHECK(int_low(), 1);
    CHECK(int_second(), 1);
    CHECK(char_second(), 1);
    CHECK(xdata_second(), 1);
    CHECK(stored_then_read(0x0101), 1);
    CHECK(stored_then_read(0x0102), 0);
    read = x_flags.second;
    CHECK(read, 1);
    d_flags.second = 0;
    CHECK(int_second(), 0);
    group_end();
}

/* The value of an assignment to a bit or a one-bit field used again: returned, passed, assigned
 * on, tested, switched on and computed with. A bit assigned from a number is 1 for any non-zero
 * value; a one-bit field assigned 0 or 1 has that value, not its byte's (these once ended in
 * error 253 or gave the whole byte). */
static bit bit_from_bit(bit b) { return flag1 = b; }
static bit bit_from_char(signed char v) { return flag1 = v; }
static bit bit_from_int(int v) { return flag1 = v; }
static bit bit_from_long(long v) { return flag1 = v; }
/* SDCC 4.2 stops with an internal error on a float assigned to a bit: it is given the test. */
#ifdef __SDCC
static bit bit_from_float(float v) { return flag1 = v != 0; }
#else
static bit bit_from_float(float v) { return flag1 = v; }
#endif
static bit bit_set(void) { return flag1 = 1; }
static unsigned char bit_value(bit b) { return b; }
static bit flipped(bit b) { return !b; }
static unsigned char two_bits(bit high, bit low) { return (unsigned char)((unsigned char)high * 2 + (unsigned char)low); }
static unsigned char bit_tested(bit b)
{
    if (flag1 = b) return 5;
    return 6;
}
static unsigned char bit_plus_one(bit b) { return uc = (unsigned char)(flag1 = b) + 1; }
static unsigned char field_from_bit(bit b) { return b_flags.error = b; }
static unsigned char field_set(void) { return b_flags.error = 1; }
static unsigned char byte_field_set(void) { return d_flags.byte_second = 1; }
static unsigned char byte_field_cleared(void) { return d_flags.byte_second = 0; }
static unsigned char byte_field_is_set(void) { return d_flags.byte_second == 1; }
static unsigned char byte_field_switched(void)
{
    switch (d_flags.byte_second) {
    case 1: return 7;
    default: return 8;
    }
}

static void bit_assignments_as_values(void)
{
    group_begin("bit and one-bit field assignments used as values");
    CHECK(bit_from_bit(1), 1);
    CHECK(flag1, 1);
    CHECK(bit_from_bit(0), 0);
    CHECK(flag1, 0);
    CHECK(bit_from_char(-128), 1);
    CHECK(bit_from_int(0x100), 1);
    CHECK(bit_from_long(0x10000L), 1);
    CHECK(bit_from_float(0.5), 1);
    CHECK(flag1, 1);
    CHECK(bit_from_long(0), 0);
    CHECK(bit_set(), 1);
    CHECK(bit_value(flag1 = 0), 0);
    CHECK(flag1, 0);
    flag2 = 0;
    flag2 = flag1 = 1;
    CHECK(flag2, 1);
    uc = flag1 = 0;
    CHECK(uc, 0);
    CHECK(two_bits(flag1 = 1, flipped(1)), 2);
    CHECK(two_bits(flag1 = 0, flipped(0)), 1);
    CHECK(bit_tested(1), 5);
    CHECK(bit_tested(0), 6);
    CHECK(bit_plus_one(1), 2);
    CHECK(uc, 2);
    FLAGS_BYTE = 0xFC;
    CHECK(field_from_bit(1), 1);
    CHECK(FLAGS_BYTE, 0xFE);
    CHECK(field_from_bit(0), 0);
    CHECK(field_set(), 1);
    d_flags.low = 1;
    d_flags.byte_low = 1;
    CHECK(byte_field_set(), 1);
    CHECK(byte_field_is_set(), 1);
    CHECK(byte_field_switched(), 7);
    CHECK(byte_field_cleared(), 0);
    CHECK(byte_field_is_set(), 0);
    CHECK(byte_field_switched(), 8);
    CHECK(d_flags.byte_low, 1);
    group_end();
}

void main(void)
{
    prog_begin("logic: && || ! & | ^ ~, bits and ?:");
    logical_operators();
    unused_logical_values();
    bit_operators();
    assignments();
    bits_and_conditionals();
    bits_of_variables();
    bits_of_variables_with_bits();
    bit_fields_of_bit_addressable_structure();
    one_bit_fields_as_values();
    bit_assignments_as_values();
    prog_end();
}

/* An address stored into a number without a cast (C requires a diagnostic; tamsk converts as a
 * cast does): the number holds the object's address, never the object's contents. Each check
 * compares the number with the explicit cast of the same address and reads the object back
 * through the number made a pointer of its space again. Objects in every space, a structure, an
 * array, an element and a member, a local; into unsigned int, unsigned char (one-byte spaces) and
 * unsigned long; from pointer variables too. */
#ifndef __SDCC
/* A generic address stored into a narrower number gives warning C260 "pointer truncation", which
 * this program means: only errors are reported. */
#pragma WARNINGLEVEL(0)
#define AS_NUMBER(type, address) (address)
#else
/* SDCC refuses an address stored into a number without a cast (error 47). */
#define AS_NUMBER(type, address) ((type)(address))
#endif
#include "prog.h"

unsigned char xdata x_byte = 0x11;
unsigned char data d_byte = 0x22;
unsigned char idata i_byte = 0x33;
unsigned char pdata p_byte = 0x44;
unsigned char code c_byte = 0x55;
unsigned char xdata x_row[4] = { 1, 2, 3, 4 };
struct pair { unsigned char a, b; };
struct pair xdata x_pair = { 0x61, 0x62 };
struct pair data d_pair = { 0x71, 0x72 };
unsigned int number;
unsigned char byte_number;
unsigned long long_number;
unsigned char xdata *x_pointer;
unsigned char *g_pointer;

static void into_unsigned_int(void)
{
    group_begin("into unsigned int");
    number = AS_NUMBER(unsigned int, &x_byte);
    CHECK(number == (unsigned int)&x_byte, 1);
    CHECK(*(unsigned char xdata *)number, 0x11);
    number = AS_NUMBER(unsigned int, &d_byte);
    CHECK(number == (unsigned int)&d_byte, 1);
    CHECK(*(unsigned char data *)number, 0x22);
    number = AS_NUMBER(unsigned int, &i_byte);
    CHECK(number == (unsigned int)&i_byte, 1);
    CHECK(*(unsigned char idata *)number, 0x33);
    number = AS_NUMBER(unsigned int, &p_byte);
    CHECK(number == (unsigned int)&p_byte, 1);
    CHECK(*(unsigned char pdata *)number, 0x44);
    number = AS_NUMBER(unsigned int, &c_byte);
    CHECK(number == (unsigned int)&c_byte, 1);
    CHECK(*(unsigned char code *)number, 0x55);
    number = AS_NUMBER(unsigned int, &x_pair);
    CHECK(number == (unsigned int)&x_pair, 1);
    CHECK(((struct pair xdata *)number)->b, 0x62);
    number = AS_NUMBER(unsigned int, &d_pair);
    CHECK(number == (unsigned int)&d_pair, 1);
    CHECK(((struct pair data *)number)->b, 0x72);
    number = AS_NUMBER(unsigned int, x_row);
    CHECK(number == (unsigned int)x_row, 1);
    CHECK(((unsigned char xdata *)number)[3], 4);
    number = AS_NUMBER(unsigned int, &x_row[2]);
    CHECK(number == (unsigned int)&x_row[2], 1);
    CHECK(*(unsigned char xdata *)number, 3);
    number = AS_NUMBER(unsigned int, &x_pair.b);
    CHECK(number == (unsigned int)&x_pair.b, 1);
    CHECK(*(unsigned char xdata *)number, 0x62);
    group_end();
}

static void into_other_numbers(void)
{
    unsigned int local_number = AS_NUMBER(unsigned int, &x_byte);
    unsigned char local_byte = 0x99;

    group_begin("into other numbers");
    CHECK(local_number == (unsigned int)&x_byte, 1);
    CHECK(*(unsigned char xdata *)local_number, 0x11);
    local_number = AS_NUMBER(unsigned int, &local_byte);
    CHECK(local_number == (unsigned int)&local_byte, 1);
    CHECK(local_byte, 0x99);
    byte_number = AS_NUMBER(unsigned char, &d_byte);
    CHECK(byte_number == (unsigned char)&d_byte, 1);
    CHECK(*(unsigned char data *)byte_number, 0x22);
    byte_number = AS_NUMBER(unsigned char, &i_byte);
    CHECK(byte_number == (unsigned char)&i_byte, 1);
    CHECK(*(unsigned char idata *)byte_number, 0x33);
    long_number = AS_NUMBER(unsigned long, &x_byte);
    CHECK(long_number == (unsigned long)&x_byte, 1);
    x_pointer = &x_byte;
    number = AS_NUMBER(unsigned int, x_pointer);
    CHECK(number == (unsigned int)&x_byte, 1);
    g_pointer = &x_byte;
    number = AS_NUMBER(unsigned int, g_pointer);
    CHECK(number == (unsigned int)&x_byte, 1);
    group_end();
}

void main(void)
{
    prog_begin("address_numbers: an address stored into a number without a cast");
    into_unsigned_int();
    into_other_numbers();
    prog_end();
}

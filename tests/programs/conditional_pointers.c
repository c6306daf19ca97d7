/* The type of a conditional expression of pointers: a null constant takes the other operand's
 * pointer type, and pointers into two spaces meet in a generic pointer that reaches the object of
 * either; the results were worked out by hand from C's rules. */
#ifndef __SDCC
/* Pointers into two spaces meet with warning C185 "different memory space", which this program
 * means: only errors are reported. */
#pragma WARNINGLEVEL(0)
#endif
#include "prog.h"

/* Pointers: a null constant takes the other operand's pointer type; pointers into different
 * spaces meet in a generic pointer, which reaches either object. */
unsigned char xdata x_byte = 0x5A;
unsigned char data d_byte = 0xA5;
unsigned char code c_byte = 0x3C;

static unsigned char xdata *x_or_null(char k, unsigned char xdata *xp) { return k ? xp : 0; }
static unsigned char xdata *null_or_x(char k, unsigned char xdata *xp) { return k ? 0 : xp; }
static unsigned char read_x_or_d(char k, unsigned char xdata *xp, unsigned char data *dp) { return *(k ? xp : dp); }
static unsigned char read_d_or_c(char k, unsigned char data *dp, unsigned char code *cp) { return *(k ? dp : cp); }
static unsigned char read_g_or_x(char k, unsigned char *gp, unsigned char xdata *xp) { return *(k ? gp : xp); }
static unsigned char read_x_or_g(char k, unsigned char xdata *xp, unsigned char *gp) { return *(k ? xp : gp); }
static unsigned char *generic_of(char k, unsigned char xdata *xp, unsigned char data *dp) { return k ? xp : dp; }

static void pointers_and_null(void)
{
    group_begin("pointers and null");
    CHECK(x_or_null(0, &x_byte) == 0, 1);
    CHECK(*x_or_null(1, &x_byte), 0x5A);
    CHECK(null_or_x(1, &x_byte) == 0, 1);
    CHECK(*null_or_x(0, &x_byte), 0x5A);
    CHECK(read_x_or_d(1, &x_byte, &d_byte), 0x5A);
    CHECK(read_x_or_d(0, &x_byte, &d_byte), 0xA5);
    CHECK(read_d_or_c(1, &d_byte, &c_byte), 0xA5);
    CHECK(read_d_or_c(0, &d_byte, &c_byte), 0x3C);
    CHECK(read_g_or_x(1, &d_byte, &x_byte), 0xA5);
    CHECK(read_g_or_x(0, &d_byte, &x_byte), 0x5A);
    CHECK(read_x_or_g(1, &x_byte, &d_byte), 0x5A);
    CHECK(read_x_or_g(0, &x_byte, &d_byte), 0xA5);
    CHECK(*generic_of(0, &x_byte, &d_byte), 0xA5);
    CHECK(*generic_of(1, &x_byte, &d_byte), 0x5A);
    group_end();
}

void main(void)
{
    prog_begin("conditional_pointers: the type of a conditional of pointers");
    pointers_and_null();
    prog_end();
}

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

/* Addresses of objects in every space beside a null constant, a null pointer, another address
 * or a pointer variable, made generic or kept memory-specific: the null arm is the result type's
 * null, and the address arm the object's address in that type's form. */
unsigned char idata i_byte = 0x69;
unsigned char pdata p_byte = 0x77;
/* A one-byte pointer holding offset 0 of the PDATA page is null (README), and p_byte may lie
 * there: a PDATA pointer tested for null is set to an element beyond the first. */
unsigned char pdata p_row[2] = { 0x70, 0x71 };
unsigned char xdata x_other = 0x0F;
unsigned char xdata x_row[4] = { 1, 2, 3, 4 };
struct pair { unsigned char a, b; };
struct pair xdata x_pair = { 0x21, 0x43 };

static unsigned char *g_x(char k) { return k ? &x_byte : 0; }
static unsigned char *g_d(char k) { return k ? &d_byte : 0; }
static unsigned char *g_i(char k) { return k ? &i_byte : 0; }
static unsigned char *g_p(char k) { return k ? &p_byte : 0; }
static unsigned char code *g_c_target(char k) { return k ? &c_byte : 0; }
static const unsigned char *g_c(char k) { return k ? &c_byte : 0; }
static unsigned char *g_null_x(char k) { return k ? 0 : &x_byte; }
static unsigned char *g_void_null_x(char k) { return k ? &x_byte : (void *)0; }
static unsigned char *g_row(char k) { return k ? x_row : 0; }
static unsigned char *g_element(char k) { return k ? &x_row[2] : 0; }
static unsigned char *g_member(char k) { return k ? &x_pair.b : 0; }
static unsigned char xdata *m_x(char k) { return k ? &x_byte : 0; }
static unsigned char xdata *m_null_x(char k) { return k ? 0 : &x_byte; }
static unsigned char data *m_d(char k) { return k ? &d_byte : 0; }
static unsigned char idata *m_i(char k) { return k ? &i_byte : 0; }
static unsigned char pdata *m_p(char k) { return k ? &p_byte : 0; }
static unsigned char xdata *m_x_or_other(char k) { return k ? &x_byte : &x_other; }
static unsigned char *g_x_or_other(char k) { return k ? &x_byte : &x_other; }
static unsigned char *g_x_or_pointer(char k, unsigned char xdata *xp) { return k ? &x_byte : xp; }
static unsigned char read_x_or_d_byte(char k) { return *(k ? &x_byte : &d_byte); }
static unsigned char read_p_or_c_byte(char k) { return *(k ? &p_byte : &c_byte); }
static unsigned char read_x_or_null(char k)
{
    unsigned char *p = k ? &x_byte : 0;
    return p ? *p : 1;
}
static unsigned char read_p_or_null(char k)
{
    unsigned char pdata *p;
    p = k ? &p_row[1] : 0;
    return p ? *p : 1;
}
static char is_null(char k) { return (k ? &x_byte : 0) == 0; }
static char is_other(char k) { return (k ? &x_other : 0) == &x_other; }
static char tested(char k)
{
    if (k ? &i_byte : 0) return 1;
    return 0;
}

static void addresses_and_null(void)
{
    group_begin("addresses and null");
    CHECK(*g_x(1), 0x5A);
    CHECK(g_x(0) == 0, 1);
    CHECK(*g_d(1), 0xA5);
    CHECK(g_d(0) == 0, 1);
    CHECK(*g_i(1), 0x69);
    CHECK(g_i(0) == 0, 1);
    CHECK(*g_p(1), 0x77);
    CHECK(g_p(0) == 0, 1);
    CHECK(*g_c_target(1), 0x3C);
    CHECK(g_c_target(0) == 0, 1);
    CHECK(*g_c(1), 0x3C);
    CHECK(g_c(0) == 0, 1);
    CHECK(*g_null_x(0), 0x5A);
    CHECK(g_null_x(1) == 0, 1);
    CHECK(*g_void_null_x(1), 0x5A);
    CHECK(g_void_null_x(0) == 0, 1);
    CHECK(g_row(1)[3], 4);
    CHECK(g_row(0) == 0, 1);
    CHECK(*g_element(1), 3);
    CHECK(g_element(0) == 0, 1);
    CHECK(*g_member(1), 0x43);
    CHECK(g_member(0) == 0, 1);
    CHECK(*m_x(1), 0x5A);
    CHECK(m_x(0) == 0, 1);
    CHECK(*m_null_x(0), 0x5A);
    CHECK(m_null_x(1) == 0, 1);
    CHECK(*m_d(1), 0xA5);
    CHECK(m_d(0) == 0, 1);
    CHECK(*m_i(1), 0x69);
    CHECK(m_i(0) == 0, 1);
    CHECK(*m_p(1), 0x77);
    CHECK(m_p(0) == 0, 1);
    CHECK(*m_x_or_other(1), 0x5A);
    CHECK(*m_x_or_other(0), 0x0F);
    CHECK(*g_x_or_other(1), 0x5A);
    CHECK(*g_x_or_other(0), 0x0F);
    CHECK(*g_x_or_pointer(1, &x_other), 0x5A);
    CHECK(*g_x_or_pointer(0, &x_other), 0x0F);
    CHECK(read_x_or_d_byte(1), 0x5A);
    CHECK(read_x_or_d_byte(0), 0xA5);
    CHECK(read_p_or_c_byte(1), 0x77);
    CHECK(read_p_or_c_byte(0), 0x3C);
    CHECK(read_x_or_null(1), 0x5A);
    CHECK(read_x_or_null(0), 1);
    CHECK(read_p_or_null(1), 0x71);
    CHECK(read_p_or_null(0), 1);
    CHECK(is_null(0), 1);
    CHECK(is_null(1), 0);
    CHECK(is_other(1), 1);
    CHECK(is_other(0), 0);
    CHECK(tested(1), 1);
    CHECK(tested(0), 0);
    group_end();
}

void main(void)
{
    prog_begin("conditional_pointers: the type of a conditional of pointers");
    pointers_and_null();
    addresses_and_null();
    prog_end();
}

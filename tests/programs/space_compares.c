/* Pointers into different memory spaces compared (tamsk warns C185 "different memory space", which
 * this program silences with WARNINGLEVEL(1)). Two one- or two-byte pointers into different spaces
 * compare as the generic pointers they convert to: the memory-type byte tells the spaces apart, so
 * the same offset in XDATA, CODE and DATA is three different addresses, while DATA and IDATA, one
 * memory, share theirs. A generic pointer against a memory-specific one compares the same way.
 * SDCC refuses comparisons of pointers into different spaces, so this program runs on the tamsk
 * road only. */
#pragma WARNINGLEVEL(1)
#include "prog.h"

int data d_cells[2];
int idata i_cells[2];
int xdata x_cells[2];
int code c_cells[2] = { 1, 2 };

int xdata *xdata x_ptr;
int code *xdata c_ptr;
int data *xdata d_ptr;
int idata *xdata i_ptr;
int *xdata g_ptr;
long relation;

static void one_offset_in_two_spaces(void)
{
    /* Each pointer holds the offset of d_cells[0], but in its own space. */
    unsigned int offset = (unsigned int)&d_cells[0];
    group_begin("one offset in two spaces");
    x_ptr = (int xdata *)offset;
    c_ptr = (int code *)offset;
    CHECK(x_ptr == &d_cells[0], 0);
    CHECK(x_ptr != &d_cells[0], 1);
    CHECK(&d_cells[0] == x_ptr, 0);
    CHECK(c_ptr == &d_cells[0], 0);
    CHECK(c_ptr != &d_cells[0], 1);
    CHECK(x_ptr == c_ptr, 0);
    relation = (x_ptr == &d_cells[0]);
    CHECK(relation, 0);
    x_ptr = (int xdata *)(unsigned int)&c_cells[1];
    CHECK(x_ptr == &c_cells[1], 0);
    c_ptr = (int code *)(unsigned int)&x_cells[1];
    CHECK(c_ptr == &x_cells[1], 0);
    CHECK(c_ptr != &x_cells[1], 1);
    group_end();
}

static void one_memory_two_spaces(void)
{
    group_begin("DATA and IDATA are one memory");
    d_ptr = (int data *)(unsigned char)(unsigned int)&i_cells[1];
    i_ptr = &i_cells[1];
    CHECK(d_ptr == &i_cells[1], 1);
    CHECK(d_ptr == i_ptr, 1);
    CHECK(d_ptr != i_ptr, 0);
    i_ptr = &i_cells[0];
    CHECK(d_ptr == i_ptr, 0);
    group_end();
}

static void generic_against_specific(void)
{
    group_begin("generic pointers against memory-specific ones");
    g_ptr = &d_cells[0];
    x_ptr = (int xdata *)(unsigned int)&d_cells[0];
    CHECK(g_ptr == x_ptr, 0);
    CHECK(g_ptr == &d_cells[0], 1);
    g_ptr = &x_cells[1];
    x_ptr = &x_cells[1];
    CHECK(g_ptr == x_ptr, 1);
    CHECK(g_ptr != x_ptr, 0);
    group_end();
}

void main(void)
{
    prog_begin("space_compares: pointers into different memory spaces compared");
    one_offset_in_two_spaces();
    one_memory_two_spaces();
    generic_against_specific();
    prog_end();
}

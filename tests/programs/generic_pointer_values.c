/* Pointers whose values a function compares or returns, with the operands in registers:
 * a generic pointer kept in DATA compared with a generic parameter that LARGE and COMPACT hold in
 * XDATA or PDATA (the parameter, read first, is stacked while the variable is read into R1..R3,
 * and the compare takes it off the stack itself: it once came back into R1..R3 over the variable,
 * which was then compared with itself); and the value of a store through a generic pointer
 * returned, with the pointer and the value in registers from OPTIMIZE(4) (the byte store's routine
 * keeps the value in A, the word store's its low byte in B; these once returned what the return
 * registers held before); and two-byte pointers stepped by an int variable where the value is
 * used (in SMALL below OPTIMIZE(4) the int was added as its own address). */
#include "prog.h"

static char xdata compared_bytes[4];
static char *data held_pointer;

static char held_equals(char *q) { return held_pointer == q; }
static char held_below(char *q) { return held_pointer < q; }

static void held_pointer_compares(void)
{
    group_begin("generic pointer in DATA compared");
    held_pointer = &compared_bytes[2];
    CHECK(held_equals(&compared_bytes[2]), 1);
    CHECK(held_equals(&compared_bytes[3]), 0);
    CHECK(held_below(&compared_bytes[3]), 1);
    CHECK(held_below(&compared_bytes[1]), 0);
    group_end();
}

static signed char stored_byte(signed char *p, signed char b) { return *p = b; }
static unsigned char stored_ubyte(unsigned char *p, unsigned char b) { return *p = b; }
static int stored_word(int *p, int b) { return *p = b; }
static unsigned int stored_uword(unsigned int *p, unsigned int b) { return *p = b; }

static signed char idata byte;
static unsigned char xdata ubyte;
static int xdata word;
static unsigned int idata uword;

static void returned_stores(void)
{
    group_begin("stores through generic pointers returned");
    CHECK(stored_byte(&byte, -5), -5);
    CHECK(byte, -5);
    CHECK(stored_ubyte(&ubyte, 200), 200);
    CHECK(ubyte, 200);
    CHECK(stored_word(&word, 0x1234), 0x1234);
    CHECK(word, 0x1234);
    CHECK(stored_uword(&uword, 0xFEDCu), 0xFEDCu);
    CHECK(uword, 0xFEDCu);
    group_end();
}

static char xdata bytes[8];
static const char code table[8] = {0, 1, 2, 3, 4, 5, 6, 7};
static char xdata *xdata_sum(char xdata *p, int n) { return p += n; }
static const char code *code_sum(const char code *p, int n) { return p += n; }
static char read_at_sum(char xdata *p, int n) { return *(p += n); }

static void variable_pointer_steps(void)
{
    group_begin("pointers stepped by a variable");
    bytes[4] = 9;
    CHECK(xdata_sum(&bytes[1], 2) == &bytes[3], 1);
    CHECK(xdata_sum(&bytes[3], -2) == &bytes[1], 1);
    CHECK(*code_sum(&table[1], 5), 6);
    CHECK(read_at_sum(&bytes[1], 3), 9);
    group_end();
}

void main(void)
{
    prog_begin("generic_pointer_values: pointers compared, stored through and stepped");
    held_pointer_compares();
    returned_stores();
    variable_pointer_steps();
    prog_end();
}

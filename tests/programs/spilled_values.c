/* Values pushed to free their registers while a routine or a call needs them: a value pushed after
 * another comes off the stack first when the other is used, and waits in registers of its own
 * until its use. The results were computed by hand. */
#include "prog.h"

int word;
unsigned char byte;
signed char sbyte;
unsigned int xdata table[4];
int seen_a, seen_b;
unsigned char seen_c;

static unsigned int pick(int a, int b, unsigned char c)
{
    seen_a = a;
    seen_b = b;
    seen_c = c;
    return table[byte & 3];
}

/* word is pushed across the division routine, the remainder is pushed across word / 16, which
 * takes word back from under it. */
static unsigned int remainder_and_quotient(unsigned int n)
{
    unsigned char v;
    unsigned int c;
    v = (unsigned char)~(n - 1U);
    c = pick(0, (int)table[v & 3], (unsigned char)table[byte & 3]);
    word = ~-(sbyte ^ byte);
    return (unsigned int)v % 7U + (unsigned int)word / 16U;
}

static void out_of_order(void)
{
    unsigned char k;
    group_begin("used out of stack order");
    for (k = 0; k < 4; ++k)
        table[k] = 0x100 + k;
    byte = 224;
    sbyte = 1;
    CHECK(remainder_and_quotient(0xFFF7), 16);
    CHECK(word, 224);
    CHECK(seen_b, 0x101);
    sbyte = -2;
    CHECK(remainder_and_quotient(0xFFFE), 2 + 0x0FF1);
    CHECK(word, -227);
    group_end();
}

signed char xdata flags[8];
long wide;

/* The compare's value (1 in one arm, 0 in the other) is pushed while the element's address is
 * made: in both arms, so that the stack is the same where they join. */
static void compare_stored(long v, unsigned char limit) {
    wide = v;
    flags[(unsigned char)wide & 7] = (signed char)((int)((unsigned int)(int)wide % 10U) > (int)limit);
}

static void conditional_value(void) {
    group_begin("conditional value pushed");
    flags[0] = 5;
    flags[1] = 5;
    compare_stored(819200L, 2);
    CHECK(flags[0], 1);
    compare_stored(819201L, 9);
    CHECK(flags[1], 0);
    group_end();
}

unsigned int xdata words[4];
unsigned int first;
unsigned char second;
long difference;

/* At OPTIMIZE(5) second & 3 is computed once and kept; the long compare needs all eight registers,
 * so it is pushed above the first element, which is pushed earlier and taken back first. */
static void element_minus_unequal(void)
{
    difference = (long)words[second & 3] - (long)((long)words[second & 3] != (long)words[first & 3]);
}

static void above_a_compare(void)
{
    group_begin("pushed above a compare's operand");
    words[1] = 1000;
    words[2] = 40000;
    first = 6;
    second = 5;
    element_minus_unequal();
    CHECK(difference, 999);
    first = 9;
    element_minus_unequal();
    CHECK(difference, 1000);
    group_end();
}

long xdata wide_target;
long *volatile wide_pointer = &wide_target;
int addend;
unsigned char counted;
long flipped;

static unsigned char plus_one(unsigned char a)
{
    return (unsigned char)(a + 1);
}

/* The long operand of *p ^= v waits on the stack while the long is read through the generic
 * pointer (a routine that takes the registers); the pointer, needed again for the store, is pushed
 * above it and waits in B, A and DPL while the operand comes back (in SMALL the pointer is read
 * from its DATA variable again instead). */
static void flip_word(void)
{
    *wide_pointer ^= (long)(addend + 1);
}

static void flip_word_used(void)
{
    flipped = (*wide_pointer ^= (long)(addend + 1));
}

static unsigned char flip_flag_tested(void)
{
    if ((*wide_pointer ^= (plus_one(counted) != 0U)) != 0)
        return 1;
    return 0;
}

long target;
long other;
long *volatile xdata target_ptr;

/* The operand is converted to long before the volatile pointer (in XDATA, pushed when it is
 * spilled) is read; loading *target_ptr
 * through the routine's registers pushes the long, and the pointer, still needed by the store,
 * is pushed above it: it waits in B, A and DPL while the long comes back. */
static void or_int(int v)
{
    *target_ptr |= v;
}

static void and_int(int v)
{
    *target_ptr &= v;
}

static void xor_byte(unsigned char v)
{
    *target_ptr ^= v;
}

static void pointer_above_a_long(void)
{
    group_begin("pointer pushed above a long");
    wide_target = 0x12345678L;
    addend = 0x0FFF;
    flip_word();
    CHECK(wide_target, 0x12344678L);
    flip_word_used();
    CHECK(flipped, 0x12345678L);
    CHECK(wide_target, 0x12345678L);
    counted = 4;
    CHECK(flip_flag_tested(), 1);
    CHECK(wide_target, 0x12345679L);
    counted = 0xFF;
    wide_target = 0;
    CHECK(flip_flag_tested(), 0);
    CHECK(wide_target, 0);
    group_end();
}

static void pointer_above_a_long_operand(void)
{
    group_begin("pointer pushed above a long operand");
    target = 0x12340000L;
    other = 0x55L;
    target_ptr = &target;
    or_int(0x00F0);
    CHECK(target, 0x123400F0L);
    and_int(-256);
    CHECK(target, 0x12340000L);
    xor_byte(0x81);
    CHECK(target, 0x12340081L);
    target_ptr = &other;
    or_int(-32768);
    CHECK(other, 0xFFFF8055L);
    CHECK(target, 0x12340081L);
    group_end();
}

long idata inner_cells[2];
long idata near_cell_value;
long xdata operand;
unsigned char xdata made;

static long idata *inner_cell(void)
{
    ++made;
    return &inner_cells[1];
}

static long data *near_cell(void)
{
    ++made;
    return (long data *)&near_cell_value;
}

/* The address that the call returns waits in R0 for the store; the long operand, read before the
 * call and pushed across it, comes back into R0..R3 for the division (?C?SLDIV) or the
 * subtraction, so the address is set aside while it comes off the stack. */
static void divide_inner(void) { *inner_cell() /= operand; }
static void subtract_near(void) { *near_cell() -= operand; }
static void subtract_indexed(void) { inner_cells[made & 1] -= operand; }

static void address_above_a_long_operand(void)
{
    group_begin("one-byte address pushed above a long operand");
    made = 0;
    inner_cells[1] = -1000000L;
    operand = -300L;
    divide_inner();
    CHECK(inner_cells[1], 3333);
    CHECK(made, 1);
    near_cell_value = 0x10000L;
    operand = 1;
    subtract_near();
    CHECK(near_cell_value, 0xFFFFL);
    CHECK(made, 2);
    inner_cells[0] = 5;
    operand = 0x10005L;
    subtract_indexed();
    CHECK(inner_cells[0], -0x10000L);
    CHECK(inner_cells[1], 3333);
    group_end();
}

long xdata cells[8];
long *xdata from_rows[4][3];
long *xdata to_rows[4][3];
int row;

/* At OPTIMIZE(5) row * 9 and row * 3 are made once for both elements. The row (in XDATA from
 * COMPACT) is pushed first, then the pointer read and the destination row's address above it;
 * when the row comes back for the last element offset, both wait in their own registers
 * (R1..R3 and DPTR) while it is popped from under them. */
static void copy_cell(void)
{
    to_rows[row + 1][row] = from_rows[row + 1][row];
}

static void two_above_an_index(void)
{
    group_begin("two values pushed above an index");
    from_rows[2][1] = &cells[5];
    from_rows[3][2] = &cells[7];
    cells[5] = 0x01020304L;
    cells[7] = -7L;
    row = 1;
    copy_cell();
    CHECK(to_rows[2][1] == &cells[5], 1);
    CHECK(*to_rows[2][1], 0x01020304L);
    CHECK(to_rows[2][0] == 0 && to_rows[2][2] == 0 && to_rows[1][1] == 0, 1);
    row = 2;
    copy_cell();
    CHECK(*to_rows[3][2], -7L);
    CHECK(to_rows[3][1] == 0, 1);
    group_end();
}

long xdata addressed;
long xdata mask_value;
unsigned long xdata masked;

static long add_to(long *p, long v)
{
    return *p + v;
}

/* The address argument is made first, in R1..R3, and not kept there: the call makes it again.
 * Meanwhile mask_value is read into R0..R3 and masked ^ 1 is pushed from R4..R7 above it; the
 * AND takes masked ^ 1 back into R0..R3, which the address does not hold until the call. */
static long address_then_and(void)
{
    return add_to(&addressed, ((masked ^ 1) & mask_value) > 5);
}

static long address_then_or(void)
{
    return add_to(&addressed, ((masked ^ 1) | mask_value) >= masked);
}

static void address_made_again(void)
{
    group_begin("address made again at its call");
    addressed = 100;
    mask_value = 0xF0;
    masked = 0x36;
    CHECK(address_then_and(), 101);
    masked = 0x0F;
    CHECK(address_then_and(), 100);
    addressed = -70000L;
    masked = 0x80000000UL;
    CHECK(address_then_or(), -69999L);
    masked = 0xFFFFFFFFUL;
    CHECK(address_then_or(), -70000L);
    group_end();
}

void main(void)
{
    prog_begin("spilled_values: values pushed and taken back");
    out_of_order();
    conditional_value();
    above_a_compare();
    pointer_above_a_long();
    pointer_above_a_long_operand();
    address_above_a_long_operand();
    two_above_an_index();
    address_made_again();
    prog_end();
}

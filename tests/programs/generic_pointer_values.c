/* Generic pointers whose values a function compares or returns, with the operands in registers:
 * a generic pointer kept in DATA compared with a generic parameter that LARGE and COMPACT hold in
 * XDATA or PDATA (the parameter, read first, is stacked while the variable is read into R1..R3,
 * and the compare takes it off the stack itself: it once came back into R1..R3 over the variable,
 * which was then compared with itself). */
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

void main(void)
{
    prog_begin("generic_pointer_values: generic pointers compared and stored through");
    held_pointer_compares();
    prog_end();
}

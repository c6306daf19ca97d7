/* Found by csmith (seed 322): a relation (<, <=, >, >=) one of whose operands is a bitwise
 * operation of the constants 0 and 1, such as x < (1 ^ 0) or x > (0 | 0). C computes the
 * constant in int; tamsk refuses the relation with error 193 "bad operand type", the message for
 * a relation of two bits, in every model and level. == and !=, other constants (2 | 0) and a
 * cast to int compile. */
#include "prog.h"

static int x = 0;

void main(void)
{
    prog_begin("relation with a constant bitwise operation of 0 and 1");
    group_begin("relations");
    CHECK(x < (1 ^ 0), 1);
    CHECK(x > (0 | 0), 0);
    CHECK((1 & 1) <= x, 0);
    CHECK(x >= (1 ^ 1), 1);
    group_end();
    prog_end();
}

/* Found by csmith (seed 29): a comma expression whose value is a long, passed to an unsigned char
 * parameter that another parameter follows, as in f((x, l), 1). C converts the long to unsigned
 * char (its low byte). tamsk pushes the four bytes of the long and pops one into R7, so the stack
 * keeps three bytes and the RET of the function that made the call jumps into them: the program
 * starts again from the top and runs away. SMALL and LARGE, every level. With one parameter, or
 * an int value, it is right; converted to an int parameter it is error 253 (ASMGEN -
 * TRIPLE=[28060000]), the outside code's generated/03: the same conversion of a comma's value. */
#include "prog.h"

static long g_long = 0x12345678L;
static long *g_p = &g_long;
static int g_int = 0x1234;

static unsigned char sum8(unsigned char x, unsigned char y)
{
    return x + y;
}

static unsigned char long_value(void)
{
    return sum8((0, g_long), 1);
}

static unsigned char long_through_pointer(void)
{
    return sum8((g_int, *g_p), 2);
}

static unsigned char int_value(void)
{
    return sum8((0, g_int), 3);
}

void main(void)
{
    prog_begin("comma value of a long as a char argument");
    group_begin("first of two unsigned char parameters");
    CHECK(long_value(), 0x79);
    CHECK(long_through_pointer(), 0x7A);
    CHECK(int_value(), 0x37);
    group_end();
    prog_end();
}

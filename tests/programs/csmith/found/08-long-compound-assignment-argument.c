/* Found by csmith (seed 264): a compound assignment to a long in DATA (|=, &=, ^=, +=, -=) as the
 * first argument of a call whose next argument is read into the same registers. The value waits
 * on the stack meanwhile, but tamsk stored it into the variable and never pushed it, then popped
 * four bytes for the call anyway: the callee got the wrong value, and the caller's RET took its
 * address from below the stack, so the program started again (a runaway in SMALL, from
 * OPTIMIZE(0) on). */
#include "prog.h"

static long xdata later[2] = {0x01020304L, 0x05060708L};
static long got_first, got_second;

static void take_two(long first, long second)
{
    got_first = first;
    got_second = second;
}

void main(void)
{
    long l = 0x14FFD814L;
    signed char c = -1;
    prog_begin("long compound assignment as an argument");
    group_begin("or-assignment passed on");
    take_two((l |= c), later[1]);
    CHECK(got_first, -1);
    CHECK(got_second, 0x05060708L);
    CHECK(l, -1);
    group_end();
    prog_end();
}

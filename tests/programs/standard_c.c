/* Forms of standard C that code written for other compilers uses and this project's own programs
 * did not: bit parameters in every model, a block-scope extern declaration hiding a local. */
#include "prog.h"

int shadowed = 7;
bit flag;

static void set_flag(bit b) { flag = b; }

static bit inverted(bit b) { return !b; }

/* A bit between bytes: the bytes travel in registers or the parameter block, the bit apart. */
static unsigned char pick(unsigned char a, bit first, unsigned char b) { return first ? a : b; }

static void bit_parameters(void)
{
    group_begin("bit parameters");
    set_flag(1);
    CHECK(flag, 1);
    CHECK(inverted(flag), 0);
    set_flag(inverted(flag));
    CHECK(flag, 0);
    CHECK(pick(0x12, 1, 0x34), 0x12);
    CHECK(pick(0x12, flag, 0x34), 0x34);
    group_end();
}

static void block_extern(void)
{
    unsigned char shadowed;
    int sum = 0;
    group_begin("block-scope extern");
    for (shadowed = 0; shadowed < 4; shadowed++) {
        extern int shadowed; /* the module's shadowed, 7 */
        sum += shadowed;
    }
    CHECK(sum, 28);
    CHECK(shadowed, 4);
    {
        extern int shadowed;
        shadowed = 9;
    }
    CHECK(shadowed, 4);
    {
        extern int shadowed;
        CHECK(shadowed, 9);
    }
    group_end();
}

void main(void)
{
    prog_begin("standard_c: forms of standard C from outside code");
    bit_parameters();
    block_extern();
    prog_end();
}

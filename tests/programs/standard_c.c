/* Forms of standard C that code written for other compilers uses and this project's own programs
 * did not: bit parameters in every model, a block-scope extern declaration hiding a local, the
 * address of a member reached through a constant pointer (the usual offsetof). */
#include "prog.h"

int shadowed = 7;
bit flag;

struct inner { char x; char y; };
struct record { char first; int b; char c[3]; struct inner s; long l; };
#define OFFSET_OF(t, m) ((unsigned int)&((t *)0)->m)
#define AT_1000 ((struct record xdata *)0x1000)
/* In static initialisers too. */
unsigned int code offsets[] = { OFFSET_OF(struct record, b), OFFSET_OF(struct record, s.y),
                                OFFSET_OF(struct record, l) };
char xdata *const member_at = &AT_1000->s.y;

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

static void member_addresses(void)
{
    group_begin("member addresses through constant pointers");
    CHECK(OFFSET_OF(struct record, first), 0);
    CHECK(OFFSET_OF(struct record, b), 1);
    CHECK(OFFSET_OF(struct record, c[2]), 5);
    CHECK(OFFSET_OF(struct record, s), 6);
    CHECK(OFFSET_OF(struct record, s.y), 7);
    CHECK(OFFSET_OF(struct record, l), 8);
    CHECK((unsigned int)&AT_1000->b, 0x1001);
    CHECK((unsigned int)&AT_1000->c[1], 0x1004);
    CHECK((unsigned int)&AT_1000->l - 2, 0x1006);
    CHECK(offsets[0], 1);
    CHECK(offsets[1], 7);
    CHECK(offsets[2], 8);
    CHECK((unsigned int)member_at, 0x1007);
    group_end();
}

void main(void)
{
    prog_begin("standard_c: forms of standard C from outside code");
    bit_parameters();
    block_extern();
    member_addresses();
    prog_end();
}

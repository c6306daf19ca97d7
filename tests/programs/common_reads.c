/* A value read through a computed XDATA address that an expression uses twice: from OPTIMIZE(5)
 * the second use reads it again through DPTR, which must step from where the first read left it
 * (found by a random program). */
#include "prog.h"

static int xdata words[4];
static unsigned char k;

void main(void)
{
    prog_begin("common_reads: a value read twice through DPTR");
    words[0] = 0x2C38;
    words[1] = 0x1234;
    words[2] = -2;
    group_begin("element read twice");
    k = 0;
    CHECK((int)(((unsigned int)words[k & 3] >> 15) + words[k & 3]), 0x2C38);
    k = 2;
    CHECK((int)(((unsigned int)words[k & 3] >> 15) + words[k & 3]), -1);
    k = 1;
    CHECK((int)(((unsigned int)words[k & 3] >> 8) + words[k & 3]), 0x1234 + 0x12);
    group_end();
    prog_end();
}

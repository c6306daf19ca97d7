/* Prints one passing check; its expected text claims two, so the harness must report it. */
#include "prog.h"

void main(void)
{
    prog_begin("wrong_count");
    group_begin("one check");
    CHECK(1 + 1, 2);
    group_end();
    prog_end();
}

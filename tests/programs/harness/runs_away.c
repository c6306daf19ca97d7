/* Never stops the simulator: the harness must end the run by its timeout and fail. */
#include "prog.h"

void main(void)
{
    prog_begin("runs_away");
    for (;;)
        ;
}

/* Does not compile: the harness must report a build error. */
#include "prog.h"

void main(void)
{
    undeclared_name = 1;
}

/* Operands of the run-time routines placed in their registers: the words of a long product
 * taken from a register variable that sits where the routine wants the other word. The results
 * were computed by hand. */
#include "prog.h"

unsigned long xdata xl;

/* The quotient is a register variable in R6/R7, where the product routine wants its first word:
 * n goes to the other pair. */
static unsigned long tenth_times(unsigned int n)
{
    unsigned int v;
    v = (unsigned int)xl / 10U;
    return (unsigned long)n * v;
}

static void register_variable_operand(void)
{
    group_begin("register variable operand");
    xl = 1000;
    CHECK(tenth_times(130), 13000UL);
    xl = 65530UL;
    CHECK(tenth_times(65535), 429450855UL);
    group_end();
}

void main(void)
{
    prog_begin("routine_operands: operands placed for the run-time routines");
    register_variable_operand();
    prog_end();
}

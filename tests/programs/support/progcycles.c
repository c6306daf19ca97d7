/* Cycle counting of the self-checking programs (see prog.h), a module of its own so that a program
 * that does not count cycles does not link it (nor its interrupt function). */
#include "prog.h"
#include "sfr51.h"

#define TMOD_T0_16BIT 0x01

static unsigned int idata cycle_overflows;

void cycles_overflow(void) INTERRUPT(1)
{
    ++cycle_overflows;
}

void cycles_start(void)
{
    TR0 = 0;
    TMOD = (TMOD & 0xF0) | TMOD_T0_16BIT;
    TH0 = 0;
    TL0 = 0;
    TF0 = 0;
    cycle_overflows = 0;
    ET0 = 1;
    EA = 1;
    TR0 = 1;
}

unsigned long cycles_stop(void)
{
    TR0 = 0;
    ET0 = 0;
    if (TF0) {
        TF0 = 0;
        ++cycle_overflows;
    }
    return ((unsigned long)cycle_overflows << 16) | (((unsigned int)TH0 << 8) | TL0);
}

void cycles_print(const char *label, unsigned long cycles)
{
    out_str("# cycles ");
    out_str(label);
    out_str(": ");
    out_long((long)cycles);
    out_newline();
}

/* A program whose main returns: main prints its checks, starts sending a last character with the
 * serial interrupt enabled and returns; the start-up code then waits in its endless loop, where
 * the serial interrupt (the character has gone out, some hundred cycles later) finds the program
 * after main and ends it. The program has no initialised data (the linker binds ?C_START to main). */
#include "prog.h"
#include "sfr51.h"

SBIT(ES, 0xAC);

static unsigned char returning;
static unsigned int count;

static const char code last_lines[] = "the interrupt came after main returned\nPASS 2\n";

/* The interrupt function shares no function with main (the linker would warn that their local
 * data may overlap): it sends its text and stops the simulator by itself. */
void after_main(void) INTERRUPT(4)
{
    unsigned char k;
    ES = 0;
    for (k = 0; returning && last_lines[k]; ++k) {
        while (!TI)
            ;
        TI = 0;
        SBUF = last_lines[k];
    }
    while (!TI)
        ;
    *(volatile unsigned char xdata *)0xFFFF = 's';
}

void main(void)
{
    prog_begin("main_returns: main returns into the start-up's loop");
    group_begin("before returning");
    count = 3;
    CHECK(count * 2, 6);
    CHECK(returning, 0);
    group_end();
    /* The last line, "PASS n", comes from the interrupt function. */
    while (!TI)
        ;
    TI = 0;
    returning = 1;
    ES = 1;
    EA = 1;
    SBUF = '\n';
}

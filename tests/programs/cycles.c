/* The cycle counter for benchmarks: Timer 0 counts machine cycles, its interrupt counts the
 * overflows past 65535. The counts depend on the compiler, so they are printed as remarks ('#'
 * lines, not compared) and the checks only bound them: an empty measurement is short, a loop
 * twice as long counts about twice the cycles, and a measurement longer than 65536 cycles
 * carries the overflows. */
#include "prog.h"

static volatile unsigned int sink;

static void spin(unsigned int rounds)
{
    while (rounds--)
        sink += rounds;
}

void main(void)
{
    unsigned long empty, single, twice, long_run;
    prog_begin("cycles: Timer 0 as a cycle counter");
    cycles_start();
    empty = cycles_stop();
    cycles_start();
    spin(1000);
    single = cycles_stop();
    cycles_start();
    spin(2000);
    twice = cycles_stop();
    cycles_start();
    spin(20000);
    long_run = cycles_stop();
    cycles_print("empty", empty);
    cycles_print("spin(1000)", single);
    cycles_print("spin(2000)", twice);
    cycles_print("spin(20000)", long_run);
    group_begin("cycle counts");
    CHECK(empty < 200, 1);
    CHECK(single > 1000, 1);
    CHECK(twice > single + single / 2, 1);
    CHECK(twice < single * 2 + single / 2, 1);
    CHECK(long_run > 65536UL, 1);
    CHECK(long_run > single * 15 && long_run < single * 25, 1);
    group_end();
    prog_end();
}

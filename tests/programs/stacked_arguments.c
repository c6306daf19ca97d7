/* Arguments pushed while a later argument of the same call is computed (the registers run short
 * at OPTIMIZE(0), where every value is made in its first registers): before the call they come
 * off the stack, the last pushed first, each into its parameter registers. The results were
 * computed by hand. */
#include "prog.h"

int word;
unsigned char byte;
long wide;
unsigned long index;
unsigned char xdata bytes[4];
unsigned char got_first, got_third;
unsigned int got_second;

static void take_three(unsigned char a, unsigned int b, unsigned char c)
{
    got_first = a;
    got_second = b;
    got_third = c;
}

static void pushed_arguments(void)
{
    group_begin("arguments pushed before the call");
    word = 7;
    byte = 0;
    wide = 0x100;
    index = 127;
    bytes[3] = 106;
    take_three((unsigned char)(3U - (unsigned int)word),
               (unsigned int)wide | (unsigned int)bytes[(unsigned char)index & 3],
               (unsigned char)((unsigned int)byte >> 15));
    CHECK(got_first, 0xFC);
    CHECK(got_second, 0x16A);
    CHECK(got_third, 0);
    group_end();
}

void main(void)
{
    prog_begin("stacked_arguments: arguments pushed and taken back for the call");
    pushed_arguments();
    prog_end();
}

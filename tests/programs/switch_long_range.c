/* A sparse switch on long whose cases span the whole range, from the minimum to the maximum: a
 * compiler that measures the case range in 32 bits overflows here. SDCC 4.2 does not finish
 * compiling this program (it loops when a long switch of six or more cases spans the range; entry
 * in sdcc-known-failures). */
#include "prog.h"

static int full_range(long v)
{
    switch (v) {
    case MIN_LONG: return 1;
    case -65536L: return 2;
    case -1: return 3;
    case 0: return 4;
    case 0xFFFFL: return 5;
    case 0x12345678L: return 6;
    case 2147483647L: return 7;
    }
    return 0;
}

void main(void)
{
    prog_begin("switch_long_range: a long switch from the minimum to the maximum");
    group_begin("full-range long switch");
    CHECK(full_range(MIN_LONG), 1);
    CHECK(full_range(MIN_LONG + 1), 0);
    CHECK(full_range(-65536L), 2);
    CHECK(full_range(-1), 3);
    CHECK(full_range(0), 4);
    CHECK(full_range(1), 0);
    CHECK(full_range(0xFFFFL), 5);
    CHECK(full_range(0x12345678L), 6);
    CHECK(full_range(2147483646L), 0);
    CHECK(full_range(2147483647L), 7);
    group_end();
    prog_end();
}

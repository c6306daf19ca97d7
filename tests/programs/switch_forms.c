/* The dispatch forms of switch statements: runs of cases of one label tested as one range (with
 * cases of other labels inside the range, at both ends of a byte, next to another range), the case
 * whose code follows the dispatch tested last, a jump table over the densest run with the cases
 * outside it tested before it, and int selectors whose cases share the high byte or the low byte
 * (the shared byte tested once, the other dispatched) read from registers, from DATA and XDATA
 * variables and through pointers, unsigned chars widened to int, and values held in registers
 * across a switch in a loop. Each value just outside a range and each value that matches a case
 * in one byte only is checked too. */
#include "prog.h"

static unsigned char range_first(unsigned char v)
{
    unsigned char r = 0;
    switch (v) {
    case 1: case 2: case 3: case 4: case 5: r = 1; break;
    case 9: r = 2; break;
    case 40: break;
    default: r = 3;
    }
    return r;
}

/* 3 lies inside the range of 1, 2, 4, 5 and jumps elsewhere. */
static int range_with_inside(unsigned char v)
{
    switch (v) {
    case 1: case 2: case 4: case 5: return 10;
    case 3: return 20;
    case 7: return 30;
    }
    return 0;
}

static int adjacent_ranges(unsigned char v)
{
    switch (v) {
    case 10: case 11: case 12: case 13: case 14: return 1;
    case 15: case 16: case 17: case 18: case 19: return 2;
    case 20: return 3;
    default: return 4;
    }
}

static int byte_edges(unsigned char v)
{
    switch (v) {
    case 0: case 1: case 2: case 3: return 1;
    case 250: case 251: case 252: case 253: case 254: case 255: return 2;
    }
    return 0;
}

/* -2 and -1 lie at the top of the byte, 0 .. 2 at its bottom. */
static int signed_around_zero(signed char v)
{
    switch (v) {
    case -2: case -1: case 0: case 1: case 2: return 1;
    case -100: return 2;
    default: return 3;
    }
}

/* The body starts with the default: the last test of the chain jumps to the default. */
static int default_first(unsigned char v)
{
    int r = 0;
    switch (v) {
    default: r = 9; break;
    case 6: case 7: case 8: r = 1; break;
    case 12: r = 2; break;
    }
    return r;
}

/* A dense run (0 .. 9) and two cases far from it. */
static int table_and_outliers(unsigned char v)
{
    switch (v) {
    case 0: return 50;
    case 1: return 51;
    case 2: return 52;
    case 3: return 53;
    case 4: return 54;
    case 5: return 55;
    case 6: return 56;
    case 7: return 57;
    case 9: return 59;
    case 100: return 60;
    case 200: return 61;
    }
    return -1;
}

static int high_byte_shared(int v)
{
    switch (v) {
    case 1: return 1;
    case 2: return 2;
    case 3: case 4: case 5: return 3;
    case 6: return 4;
    }
    return 0;
}

static int high_byte_page(unsigned int v)
{
    switch (v) {
    case 0x1201: return 1;
    case 0x1205: return 2;
    case 0x1210: return 3;
    case 0x12FF: return 4;
    default: return 0;
    }
}

static int low_byte_shared(int v)
{
    switch (v) {
    case 0x0010: return 1;
    case 0x1010: return 2;
    case 0x2010: return 3;
    case (int)0xF010: return 4;
    default: return 0;
    }
}

static int widened_uchar(unsigned char c)
{
    switch ((unsigned int)c) {
    case 1: return 1;
    case 2: return 2;
    case 3: return 3;
    case 200: return 4;
    }
    return 0;
}

int data_selector;
int xdata xdata_selector;

static int from_data(void)
{
    switch (data_selector) {
    case 0x301: return 1;
    case 0x302: return 2;
    case 0x303: return 3;
    }
    return 0;
}

static int from_xdata(void)
{
    switch (xdata_selector) {
    case -4: return 1;
    case -3: return 2;
    case -2: return 3;
    case -1: return 4;
    }
    return 0;
}

static int through_pointer(int xdata *p)
{
    switch (*p) {
    case 0x0044: return 1;
    case 0x4444: return 2;
    case 0x7F44: return 3;
    }
    return 0;
}

/* A long sum, a pointer and a counter held over switches in a loop. */
static long loop_of_switches(const unsigned char *p, unsigned char n)
{
    long sum = 0x10000L;
    unsigned char i;
    for (i = 0; i < n; ++i) {
        switch (p[i]) {
        case 'a': case 'b': case 'c': case 'd': sum += 1; break;
        case 'x': sum += 100; break;
        case 'y': sum -= 1000; break;
        default: sum += 0x10000L;
        }
    }
    return sum;
}

static void char_ranges(void)
{
    group_begin("ranges of char cases");
    CHECK(range_first(0), 3);
    CHECK(range_first(1), 1);
    CHECK(range_first(3), 1);
    CHECK(range_first(5), 1);
    CHECK(range_first(6), 3);
    CHECK(range_first(9), 2);
    CHECK(range_first(40), 0);
    CHECK(range_first(41), 3);
    CHECK(range_first(255), 3);
    CHECK(range_with_inside(0), 0);
    CHECK(range_with_inside(1), 10);
    CHECK(range_with_inside(2), 10);
    CHECK(range_with_inside(3), 20);
    CHECK(range_with_inside(4), 10);
    CHECK(range_with_inside(5), 10);
    CHECK(range_with_inside(6), 0);
    CHECK(range_with_inside(7), 30);
    CHECK(range_with_inside(8), 0);
    CHECK(adjacent_ranges(9), 4);
    CHECK(adjacent_ranges(10), 1);
    CHECK(adjacent_ranges(14), 1);
    CHECK(adjacent_ranges(15), 2);
    CHECK(adjacent_ranges(19), 2);
    CHECK(adjacent_ranges(20), 3);
    CHECK(adjacent_ranges(21), 4);
    CHECK(byte_edges(0), 1);
    CHECK(byte_edges(3), 1);
    CHECK(byte_edges(4), 0);
    CHECK(byte_edges(249), 0);
    CHECK(byte_edges(250), 2);
    CHECK(byte_edges(255), 2);
    CHECK(signed_around_zero(-3), 3);
    CHECK(signed_around_zero(-2), 1);
    CHECK(signed_around_zero(-1), 1);
    CHECK(signed_around_zero(0), 1);
    CHECK(signed_around_zero(2), 1);
    CHECK(signed_around_zero(3), 3);
    CHECK(signed_around_zero(-100), 2);
    CHECK(signed_around_zero(127), 3);
    CHECK(signed_around_zero(-128), 3);
    CHECK(default_first(5), 9);
    CHECK(default_first(6), 1);
    CHECK(default_first(8), 1);
    CHECK(default_first(9), 9);
    CHECK(default_first(12), 2);
    group_end();
}

static void char_tables(void)
{
    group_begin("table and cases tested before it");
    CHECK(table_and_outliers(0), 50);
    CHECK(table_and_outliers(4), 54);
    CHECK(table_and_outliers(7), 57);
    CHECK(table_and_outliers(8), -1);
    CHECK(table_and_outliers(9), 59);
    CHECK(table_and_outliers(10), -1);
    CHECK(table_and_outliers(99), -1);
    CHECK(table_and_outliers(100), 60);
    CHECK(table_and_outliers(101), -1);
    CHECK(table_and_outliers(200), 61);
    CHECK(table_and_outliers(255), -1);
    group_end();
}

static void int_bytes(void)
{
    int xdata cell;
    static const unsigned char text[] = "abxzdy";
    group_begin("int cases sharing a byte");
    CHECK(high_byte_shared(0), 0);
    CHECK(high_byte_shared(1), 1);
    CHECK(high_byte_shared(4), 3);
    CHECK(high_byte_shared(6), 4);
    CHECK(high_byte_shared(7), 0);
    CHECK(high_byte_shared(0x101), 0);
    CHECK(high_byte_shared(-255), 0);
    CHECK(high_byte_shared(0x7F05), 0);
    CHECK(high_byte_page(0x1201), 1);
    CHECK(high_byte_page(0x1205), 2);
    CHECK(high_byte_page(0x1210), 3);
    CHECK(high_byte_page(0x12FF), 4);
    CHECK(high_byte_page(0x1200), 0);
    CHECK(high_byte_page(0x1301), 0);
    CHECK(high_byte_page(0x0205), 0);
    CHECK(high_byte_page(0x0010), 0);
    CHECK(low_byte_shared(0x0010), 1);
    CHECK(low_byte_shared(0x1010), 2);
    CHECK(low_byte_shared(0x2010), 3);
    CHECK(low_byte_shared((int)0xF010), 4);
    CHECK(low_byte_shared(0x1011), 0);
    CHECK(low_byte_shared(0x3010), 0);
    CHECK(low_byte_shared(0x10), 1);
    CHECK(widened_uchar(0), 0);
    CHECK(widened_uchar(1), 1);
    CHECK(widened_uchar(3), 3);
    CHECK(widened_uchar(200), 4);
    CHECK(widened_uchar(201), 0);
    data_selector = 0x302;
    CHECK(from_data(), 2);
    data_selector = 0x202;
    CHECK(from_data(), 0);
    data_selector = 0x303;
    CHECK(from_data(), 3);
    xdata_selector = -1;
    CHECK(from_xdata(), 4);
    xdata_selector = -4;
    CHECK(from_xdata(), 1);
    xdata_selector = -5;
    CHECK(from_xdata(), 0);
    xdata_selector = 0xFE;
    CHECK(from_xdata(), 0);
    cell = 0x4444;
    CHECK(through_pointer(&cell), 2);
    cell = 0x7F44;
    CHECK(through_pointer(&cell), 3);
    cell = 0x0044;
    CHECK(through_pointer(&cell), 1);
    cell = 0x4445;
    CHECK(through_pointer(&cell), 0);
    cell = 0x4544;
    CHECK(through_pointer(&cell), 0);
    CHECK(loop_of_switches(text, 6), 0x10000L + 1 + 1 + 100 + 0x10000L + 1 - 1000);
    CHECK(loop_of_switches(text, 0), 0x10000L);
    group_end();
}

void main(void)
{
    prog_begin("switch forms: ranges, tables, int bytes");
    char_ranges();
    char_tables();
    int_bytes();
    prog_end();
}

/* Switch statements on char, unsigned char, int and long: dense case ranges (which compilers
 * turn into jump tables), sparse values (compare chains), negative and extreme case values,
 * default, fall-through and values just outside each range. A long switch whose cases span the
 * whole range is in switch_long_range.c. */
#include "prog.h"

static int dense_char(signed char v)
{
    switch (v) {
    case -2: return 100;
    case -1: return 101;
    case 0: return 102;
    case 1: return 103;
    case 2: return 104;
    case 3: return 105;
    case 4: return 106;
    case 5: return 107;
    case 6:
    case 7: return 108;
    default: return -1;
    }
}

static int sparse_char(signed char v)
{
    switch (v) {
    case -128: return 1;
    case -1: return 2;
    case 0: return 3;
    case 64: return 4;
    case 127: return 5;
    }
    return 0;
}

static int dense_uchar(unsigned char v)
{
    int r = 0;
    switch (v) {
    case 250: r += 1;
    case 251: r += 10;
    case 252: r += 100;
        break;
    case 253: r = 7;
        break;
    case 254: r = 8;
        break;
    case 255: r = 9;
        break;
    default: r = -1;
    }
    return r;
}

static int dense_int(int v)
{
    switch (v) {
    case 1000: return 0;
    case 1001: return 1;
    case 1002: return 2;
    case 1003: return 3;
    case 1004: return 4;
    case 1005: return 5;
    case 1006: return 6;
    case 1007: return 7;
    case 1008: return 8;
    case 1009: return 9;
    case 1010: return 10;
    case 1011: return 11;
    }
    return -1;
}

static int sparse_int(int v)
{
    switch (v) {
    case MIN_INT: return 1;
    case -256: return 2;
    case -1: return 3;
    case 0: return 4;
    case 255: return 5;
    case 256: return 6;
    case 0x1234: return 7;
    case 32767: return 8;
    default: return 0;
    }
}

static int dense_long(long v)
{
    switch (v) {
    case 0x10000L: return 0;
    case 0x10001L: return 1;
    case 0x10002L: return 2;
    case 0x10003L: return 3;
    case 0x10004L: return 4;
    case 0x10005L: return 5;
    case 0x10006L: return 6;
    case 0x10007L: return 7;
    default: return -1;
    }
}

/* A char selector is promoted to int and every case label converted to int: a label beyond the
 * char's range matches no value (case -1 is not 255 for an unsigned char, case 0x105 not 5) and
 * is no duplicate of the label that shares its low byte (case 0 beside case 0x100); the
 * statements after it are reached by falling into them. */
static int wide_uchar(unsigned char v)
{
    int r = 0;
    switch (v) {
    case -1: return 1;
    case 0: r = 10;
    case 0x100: r += 1;
        break;
    case 0x105: return 3;
    case 5: return 4;
    case 0x180: return 5;
    default: return -1;
    }
    return r;
}

static int wide_char(signed char v)
{
    switch (v) {
    case 0xFF: return 1;
    case -1: return 2;
    case 0x80: return 3;
    case -128: return 4;
    case 300: return 5;
    default: return -1;
    }
}

static int sparse_long(long v)
{
    switch (v) {
    case MIN_LONG: return 1;
    case -65536L: return 2;
    case -1: return 3;
    case 0: return 4;
    case 0xFFFFL: return 5;
    case 0x12345678L: return 6;
    }
    return 0;
}

static void char_switches(void)
{
    group_begin("switch on char");
    CHECK(dense_char(-3), -1);
    CHECK(dense_char(-2), 100);
    CHECK(dense_char(0), 102);
    CHECK(dense_char(5), 107);
    CHECK(dense_char(6), 108);
    CHECK(dense_char(7), 108);
    CHECK(dense_char(8), -1);
    CHECK(dense_char(-128), -1);
    CHECK(dense_char(127), -1);
    CHECK(sparse_char(-128), 1);
    CHECK(sparse_char(-127), 0);
    CHECK(sparse_char(-1), 2);
    CHECK(sparse_char(0), 3);
    CHECK(sparse_char(64), 4);
    CHECK(sparse_char(127), 5);
    CHECK(sparse_char(126), 0);
    CHECK(dense_uchar(249), -1);
    CHECK(dense_uchar(250), 111);
    CHECK(dense_uchar(251), 110);
    CHECK(dense_uchar(252), 100);
    CHECK(dense_uchar(253), 7);
    CHECK(dense_uchar(255), 9);
    CHECK(dense_uchar(0), -1);
    CHECK(dense_uchar(122), -1);
    group_end();
    group_begin("labels beyond a char's range");
    CHECK(wide_uchar(255), -1);
    CHECK(wide_uchar(0), 11);
    CHECK(wide_uchar(5), 4);
    CHECK(wide_uchar(0x80), -1);
    CHECK(wide_uchar(1), -1);
    CHECK(wide_char(-1), 2);
    CHECK(wide_char(-128), 4);
    CHECK(wide_char(44), -1);
    CHECK(wide_char(127), -1);
    group_end();
}

static void int_switches(void)
{
    group_begin("switch on int");
    CHECK(dense_int(999), -1);
    CHECK(dense_int(1000), 0);
    CHECK(dense_int(1005), 5);
    CHECK(dense_int(1011), 11);
    CHECK(dense_int(1012), -1);
    CHECK(dense_int(1000 + 256), -1);
    CHECK(dense_int(1005 - 256), -1);
    CHECK(dense_int(-1), -1);
    CHECK(sparse_int(MIN_INT), 1);
    CHECK(sparse_int(MIN_INT + 1), 0);
    CHECK(sparse_int(-256), 2);
    CHECK(sparse_int(-1), 3);
    CHECK(sparse_int(0), 4);
    CHECK(sparse_int(255), 5);
    CHECK(sparse_int(256), 6);
    CHECK(sparse_int(0x1234), 7);
    CHECK(sparse_int(0x1334), 0);
    CHECK(sparse_int(32767), 8);
    CHECK(sparse_int(0xFF), 5);
    CHECK(sparse_int(0x2FF), 0);
    group_end();
}

static void long_switches(void)
{
    group_begin("switch on long");
    CHECK(dense_long(0xFFFFL), -1);
    CHECK(dense_long(0x10000L), 0);
    CHECK(dense_long(0x10004L), 4);
    CHECK(dense_long(0x10007L), 7);
    CHECK(dense_long(0x10008L), -1);
    CHECK(dense_long(0x20004L), -1);
    CHECK(dense_long(4), -1);
    CHECK(sparse_long(MIN_LONG), 1);
    CHECK(sparse_long(-65536L), 2);
    CHECK(sparse_long(-65535L), 0);
    CHECK(sparse_long(-1), 3);
    CHECK(sparse_long(0), 4);
    CHECK(sparse_long(0xFFFFL), 5);
    CHECK(sparse_long(0x1FFFFL), 0);
    CHECK(sparse_long(0x12345678L), 6);
    CHECK(sparse_long(0x12340000L), 0);
    CHECK(sparse_long(2147483647L), 0);
    group_end();
}

void main(void)
{
    prog_begin("switches: dense and sparse, char, int and long");
    char_switches();
    int_switches();
    long_switches();
    prog_end();
}

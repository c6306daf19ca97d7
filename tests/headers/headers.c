/* The headers of the tool chain's inc/ folder, each included as a user includes it and each
 * checked against what tamsk and the run-time library really do: the limits against the types'
 * arithmetic, the float characteristics against the float routines, offsetof against member
 * addresses, va_arg against the arguments of variadic functions in every model, the string
 * routines and intrinsics through their declarations, and the 8052's registers through their
 * names. Runs on the tamsk road only (tests/headers/CMakeLists.txt). */
/* Float comparisons exact: by default they ignore the lowest three mantissa bits. */
#pragma FLOATFUZZY(0)
#include <limits.h>
#include <float.h>
#include <stddef.h>
#include <stdarg.h>
#include <string.h>
#include <intrinsics.h>
#include <sfr8052.h>
#include "prog.h"

static void limits(void)
{
    char c = CHAR_MAX;
    int i = INT_MAX;
    long l = LONG_MAX;
    group_begin("limits.h");
    CHECK(sizeof(char) * CHAR_BIT, 8);
    CHECK(sizeof(int) * CHAR_BIT, 16);
    CHECK(sizeof(long) * CHAR_BIT, 32);
    ++c;
    CHECK(c == CHAR_MIN, 1);
    CHECK(CHAR_MIN, -128);
    CHECK((unsigned char)(UCHAR_MAX + 1), 0);
    ++i;
    CHECK(i == INT_MIN, 1);
    CHECK((unsigned int)(UINT_MAX + 1u), 0);
    CHECK(SHRT_MAX == INT_MAX && SHRT_MIN == INT_MIN && USHRT_MAX == UINT_MAX, 1);
    ++l;
    CHECK(l == LONG_MIN, 1);
    CHECK(ULONG_MAX + 1uL, 0);
    CHECK(SCHAR_MIN == CHAR_MIN && SCHAR_MAX == CHAR_MAX, 1);
    group_end();
}

/* Values go through variables, so that the run-time routines compute them, not the compiler. */
static float volatile one = 1.0f, two = 2.0f;
static float volatile epsilon = FLT_EPSILON, largest = FLT_MAX, smallest = FLT_MIN;

static void floats(void)
{
    long mantissa = 1L << FLT_MANT_DIG;
    float f;
    group_begin("float.h");
    CHECK(sizeof(float), 4);
    CHECK(sizeof(double), 4);
    CHECK(one + epsilon != one, 1);
    CHECK(one + epsilon / two == one, 1);
    CHECK(_chkfloat_(largest), 0);
    CHECK(_chkfloat_(largest * two), 2);
    CHECK(_chkfloat_(-largest * two), 3);
    CHECK(_chkfloat_(smallest), 0);
    CHECK(_chkfloat_(smallest / two), 1);
    f = (float)mantissa;
    CHECK(f + one == f, 1);
    f = (float)(mantissa / 2);
    CHECK(f + one == f, 0);
    CHECK(FLT_RADIX == 2 && DBL_MANT_DIG == FLT_MANT_DIG && LDBL_MAX == FLT_MAX, 1);
    group_end();
}

struct record {
    char tag;
    long value;
    char name[3];
    int count;
};
static struct record xdata records[2];

static void sizes(void)
{
    ptrdiff_t apart = &records[1] - &records[0];
    size_t size = sizeof(struct record);
    char *nothing = NULL;
    group_begin("stddef.h");
    CHECK(offsetof(struct record, tag), 0);
    CHECK(offsetof(struct record, value), 1);
    CHECK(offsetof(struct record, name), 5);
    CHECK(offsetof(struct record, count), 8);
    CHECK((char xdata *)&records[1].count - (char xdata *)&records[1], offsetof(struct record, count));
    CHECK(size, 10);
    CHECK(sizeof(size_t), 2);
    CHECK(apart, 1);
    CHECK(nothing == 0, 1);
    group_end();
}

/* The sum of n ints. */
static long sum_ints(unsigned char n, ...)
{
    va_list ap;
    long total = 0;
    va_start(ap, n);
    while (n--)
        total += va_arg(ap, int);
    va_end(ap);
    return total;
}

/* Arguments of several types as the format names them: c char, i int, l long, s string. */
static long mixed(const char *format, ...)
{
    va_list ap;
    long total = 0;
    const char *s;
    va_start(ap, format);
    for (; *format; ++format) {
        switch (*format) {
        case 'c': total += va_arg(ap, char); break;
        case 'i': total += va_arg(ap, int); break;
        case 'l': total += va_arg(ap, long); break;
        case 's':
            s = va_arg(ap, char *);
            while (*s)
                total += *s++;
            break;
        }
    }
    va_end(ap);
    return total;
}

static void arguments(void)
{
    char c = -5;
    group_begin("stdarg.h");
    CHECK(sum_ints(0), 0);
    CHECK(sum_ints(3, (int)1, (int)2, (int)300), 303);
    CHECK(sum_ints(2, -1000, (int)-7), -1007);
    CHECK(mixed("cil", c, (int)1000, 100000L), 100995L);
    CHECK(mixed("sc", "AB", (char)1), 'A' + 'B' + 1);
    CHECK(mixed("lsi", -1L, "a", (int)-97), -1);
    group_end();
}

static char xdata x_text[8];
static char idata i_text[8];
static unsigned char xdata x_bytes[6];

static void strings(void)
{
    char *found;
    group_begin("string.h");
    CHECK(strcpy(x_text, "wxyz") == x_text, 1);
    CHECK(x_text[3], 'z');
    CHECK(x_text[4], 0);
    strcpy(i_text, x_text);
    CHECK(strcmp(i_text, "wxyz"), 0);
    CHECK(strcmp(i_text, "wxz") < 0, 1);
    CHECK(strcmp("wy", i_text) > 0, 1);
    CHECK(memset(x_bytes, 0xA5, sizeof x_bytes) == x_bytes, 1);
    CHECK(x_bytes[0] == 0xA5 && x_bytes[5] == 0xA5, 1);
    memcpy(x_bytes, "\001\002\003\004", 4);
    CHECK(memcmp(x_bytes, "\001\002\003\004\245", 5), 0);
    CHECK(memcmp(x_bytes, "\001\002\377", 3) < 0, 1);
    memmove(x_bytes + 1, x_bytes, 4);
    CHECK(x_bytes[1] == 1 && x_bytes[4] == 4, 1);
    found = memchr(x_text, 'y', 4);
    CHECK(found == x_text + 2, 1);
    CHECK(memchr(x_text, 'q', 4) == NULL, 1);
    group_end();
}

static bit flag;

static void intrinsics(void)
{
    unsigned char byte = 0x81;
    unsigned int word = 0x8001;
    unsigned long dword = 0x80000001uL;
    unsigned char n = 3;
    group_begin("intrinsics.h");
    CHECK(_crol_(byte, 1), 0x03);
    CHECK(_cror_(byte, n), 0x30);
    CHECK(_irol_(word, 4), 0x0018);
    CHECK(_iror_(word, n), 0x3000);
    CHECK(_lrol_(dword, 8), 0x00000180L);
    CHECK(_lror_(dword, 4), 0x18000000L);
    _nop_();
    flag = 1;
    CHECK(_testbit_(flag), 1);
    CHECK(flag, 0);
    CHECK(_testbit_(flag), 0);
    group_end();
}

static void registers(void)
{
    group_begin("sfr8052.h");
    RCAP2L = 0x5A;
    RCAP2H = 0xA5;
    CHECK(RCAP2L, 0x5A);
    CHECK(RCAP2H, 0xA5);
    TR2 = 1;
    CHECK(T2CON & 0x04, 0x04);
    TR2 = 0;
    CHECK(T2CON & 0x04, 0);
    CHECK(TI, 1);
    CHECK(SCON & 0x40, 0x40);
    group_end();
}

void main(void)
{
    prog_begin("headers");
    limits();
    floats();
    sizes();
    arguments();
    strings();
    intrinsics();
    registers();
    prog_end();
}

/* Initialised data in every memory space (data, idata, xdata, pdata, code): scalars of each
 * width, arrays (partly initialised: the rest is zero), strings, structures, pointers holding
 * addresses, static locals initialised once, local tables in code; and uninitialised data, which
 * starts as zero. */
#include "prog.h"

struct pair {
    signed char c;
    long l;
};

signed char data d_char = -5;
int data d_int = -1234;
long idata i_long = 0x12345678L;
unsigned char idata i_bytes[4] = { 1, 2 };
int xdata x_ints[5] = { MIN_INT, -1, 0, 1, 32767 };
struct pair xdata x_pair = { -128, MIN_LONG };
char xdata x_text[] = "xdata";
unsigned int pdata p_uint = 0xBEEF;
long pdata p_longs[2] = { -1, 65536L };
static const char code c_text[] = "code text";
static const long code c_longs[3] = { 2147483647L, MIN_LONG, 0 };
static const struct pair code c_pairs[2] = { { 1, 100000L }, { -1, -100000L } };
static int xdata *const code c_pointer = &x_ints[4];
static const char *const code c_strings[2] = { "first", "second" };
unsigned char xdata *d_pointer = (unsigned char xdata *)&x_pair;

unsigned char data d_zero;
int idata i_zero[2];
long xdata x_zero;
unsigned char pdata p_zero[3];

static unsigned char counter(void)
{
    static unsigned char count = 5;
    static long xdata total = -10;
    ++count;
    total += count;
    return count + (unsigned char)total;
}

static unsigned char length(const char *s)
{
    unsigned char n = 0;
    while (*s++)
        ++n;
    return n;
}

/* Automatic locals initialised from the first element of an array: the initialiser reads the
 * element through the array's address. */
static long first_elements(void)
{
    int x_first = x_ints[0];
    signed char x_char = x_text[0];
    long c_first = c_longs[0];
    long p_first = p_longs[0];
    unsigned char i_first = i_bytes[0];
    return x_first + x_char + c_first + p_first + i_first;
}

/* Local tables in code with initialisers, written without static as firmware writes them: they
 * are constants of the module's code, whatever the level, never local data without their values
 * (a function with other locals, one without, one in a nested block). */
static unsigned char reload_value(unsigned char baud)
{
    unsigned char code reloads[] = { 0x100 - 0, 0x100 - 3, 0x100 - 13, 0x100 - 26 };
    return reloads[baud];
}

static unsigned char count_of(char wanted)
{
    const char code text[] = "MAX/MIN:";
    unsigned char i, n = 0;
    for (i = 0; text[i]; i++)
        n += text[i] == wanted;
    return n;
}

static int step_of(unsigned char i)
{
    int step = 0;
    if (i < 3) {
        const int code steps[3] = { 1000, -2000, 30000 };
        step = steps[i];
    }
    return step;
}

void main(void)
{
    prog_begin("initdata: initialised data in every space");
    group_begin("initialised scalars and arrays");
    CHECK(d_char, -5);
    CHECK(d_int, -1234);
    CHECK(i_long, 0x12345678L);
    CHECK(i_bytes[1], 2);
    CHECK(i_bytes[2], 0);
    CHECK(i_bytes[3], 0);
    CHECK(x_ints[0], MIN_INT);
    CHECK(x_ints[1], -1);
    CHECK(x_ints[4], 32767);
    CHECK(x_pair.c, -128);
    CHECK(x_pair.l, MIN_LONG);
    CHECK(p_uint, 0xBEEF);
    CHECK(p_longs[0], -1);
    CHECK(p_longs[1], 65536L);
    CHECK(c_longs[0], 2147483647L);
    CHECK(c_longs[1], MIN_LONG);
    CHECK(c_pairs[1].c, -1);
    CHECK(c_pairs[1].l, -100000L);
    CHECK(c_pairs[0].l, 100000L);
    group_end();
    group_begin("initialised strings and pointers");
    CHECK(sizeof x_text, 6);
    CHECK(x_text[0], 'x');
    CHECK(x_text[5], 0);
    CHECK(length(x_text), 5);
    CHECK(length(c_text), 9);
    CHECK(c_text[5], 't');
    CHECK(*c_pointer, 32767);
    CHECK(c_pointer == &x_ints[4], 1);
    CHECK(length(c_strings[1]), 6);
    CHECK(c_strings[0][4], 't');
    CHECK(d_pointer == (unsigned char xdata *)&x_pair, 1);
    group_end();
    group_begin("zero-initialised data");
    CHECK(d_zero, 0);
    CHECK(i_zero[0], 0);
    CHECK(i_zero[1], 0);
    CHECK(x_zero, 0);
    CHECK(p_zero[0], 0);
    CHECK(p_zero[2], 0);
    group_end();
    group_begin("static locals");
    CHECK(counter(), (6 + 252) & 0xFF);
    CHECK(counter(), 7 + 3);
    CHECK(counter(), 8 + 11);
    group_end();
    group_begin("automatic locals from array elements");
    CHECK(first_elements(), MIN_INT + 'x' + 2147483647L - 1 + 1);
    group_end();
    group_begin("local tables in code");
    CHECK(reload_value(1), 253);
    CHECK(reload_value(2), 243);
    CHECK(reload_value(3), 230);
    CHECK(count_of('M'), 2);
    CHECK(count_of(':'), 1);
    CHECK(step_of(1), -2000);
    CHECK(step_of(2), 30000);
    CHECK(step_of(3), 0);
    group_end();
    prog_end();
}

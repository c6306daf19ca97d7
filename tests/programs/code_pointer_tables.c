/* Pointers and ints read from tables in CODE, at constant and variable indexes, and used while
 * other values are live in the registers: indexed by an int or a char beside a long sum, read
 * through (CODE and XDATA pointers), stored into XDATA, compared and passed. A word read from
 * CODE into DPTR once wrote its high byte into DPH before its low byte was read through the same
 * DPTR (MOV DPH,A / MOV A,#01H / MOVC A,@A+DPTR), so the low byte came from elsewhere whenever the
 * table and the object lay in different 256-byte pages; the padding below puts every table in a
 * page of its own. The operands are globals or parameters, so that the reads happen at run
 * time. */
#include "prog.h"

static const char code s_abc[] = "abc";
static const unsigned char code pad_1[256] = { 1 };
static const char code s_wxyz[] = "wxyz";
static const unsigned char code pad_2[256] = { 2 };
static const char code *const code text[3] = { s_wxyz, s_abc, s_wxyz };
static const unsigned char code pad_3[256] = { 3 };
static const int code words[4] = { 0x1234, -2, 0x7F01, 300 };
static unsigned char xdata x_bytes_a[4] = { 0x5A, 1, 2, 3 }, x_bytes_b[4] = { 0xA5, 10, 20, 30 };
static unsigned char xdata *const code x_ptrs[2] = { x_bytes_a, x_bytes_b };

static int xdata x_word;
static const char code *xdata x_text;
static unsigned char k1 = 1, k2 = 2;

/* A generic pointer in R1..R3 and a long sum in R4..R7 live while a pointer is read from the
 * table at a constant index into DPTR and the index, in R2:R3 or R3, is added to it. */
static long sum_char_index(const char *p, unsigned char i) { return *p + 1 + text[1][i % 4]; }
static long sum_halved_index(const char *p, unsigned char i) { return *p + 1 + text[2][i >> 1]; }
static long sum_masked_index(const char *p, unsigned char i) { return *p + 1 + text[0][i & 1]; }
static long sum_quotient_index(const char *p, unsigned char i) { return *p + 1 + text[1][i / 2]; }
static long sum_two_reads(const char *p, unsigned char i) { return *p + 1 + text[1][i % 4] + text[2][i % 3]; }
static long sum_xdata_read(const char *p, unsigned char i) { return *p + 1 + x_ptrs[1][i % 4]; }
static long difference_xdata_read(long a, const char *p, unsigned char i) { return a - *p - x_ptrs[0][i & 1]; }

/* Other reads of the tables beside live values. */
static long sum_int_index(long acc, int i) { return acc + text[2][i]; }
static long sum_both_tables(long acc, int i, unsigned char k) { return acc + *(text[k] + i) + words[i & 3]; }
static long sum_int_words(long acc, unsigned char k) { return acc + words[k] + words[1]; }
static char at(unsigned char k, unsigned char i) { return text[k][i]; }
static unsigned char through_xdata(unsigned char k) { return *x_ptrs[k]; }
static unsigned char code_length(const char code *p)
{
    unsigned char n = 0;
    while (*p++) ++n;
    return n;
}

static void indexed(void)
{
    group_begin("code pointers indexed with live registers");
    CHECK(sum_char_index("x", 5), 'x' + 1 + 'b');
    CHECK(sum_char_index("x", 2), 'x' + 1 + 'c');
    CHECK(sum_halved_index("x", 7), 'x' + 1 + 'z');
    CHECK(sum_masked_index("x", 3), 'x' + 1 + 'x');
    CHECK(sum_quotient_index("x", 5), 'x' + 1 + 'c');
    CHECK(sum_two_reads("x", 5), 'x' + 1 + 'b' + 'y');
    CHECK(sum_xdata_read("x", 6), 'x' + 1 + 20);
    CHECK(difference_xdata_read(1000L, "x", 1), 1000L - 'x' - 1);
    CHECK(sum_int_index(100000L, 3), 100000L + 'z');
    CHECK(sum_int_index(-1L, 0), -1L + 'w');
    CHECK(sum_both_tables(70000L, 1, 1), 70000L + 'b' - 2);
    CHECK(sum_both_tables(70000L, 2, 2), 70000L + 'y' + 0x7F01);
    CHECK(sum_int_words(1L, 3), 1L + 300 - 2);
    CHECK(sum_int_words(0x10000L, 0), 0x10000L + 0x1234 - 2);
    CHECK(at(0, 3), 'z');
    CHECK(at(1, 0), 'a');
    CHECK(at(k2, k1), 'x');
    group_end();
}

static void read_through(void)
{
    group_begin("code pointers read through, stored, compared and passed");
    CHECK(*text[1], 'a');
    CHECK(text[k2][k2], 'y');
    CHECK(through_xdata(0), 0x5A);
    CHECK(through_xdata(k1), 0xA5);
    CHECK(*x_ptrs[k1] + *x_ptrs[0], 0xFF);
    CHECK(x_ptrs[k1][3], 30);
    x_word = words[k2];
    CHECK(x_word, 0x7F01);
    x_word = words[1];
    CHECK(x_word, -2);
    x_text = text[k1];
    CHECK(x_text[2], 'c');
    CHECK(text[k1] == s_abc, 1);
    CHECK(text[k2] == s_abc, 0);
    CHECK(code_length(text[k1]), 3);
    CHECK(code_length(text[k2]), 4);
    CHECK(pad_1[0] + pad_2[0] + pad_3[0], 6);
    group_end();
}

void main(void)
{
    prog_begin("code_pointer_tables: pointers and words read from CODE tables");
    indexed();
    read_through();
    prog_end();
}

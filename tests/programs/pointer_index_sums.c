/* An index that is a sum or difference of chars, or of a char and a constant, taken through a
 * pointer: the index is C's int, so u - 1 with u = 0 is -1, k + 1 with k = 127 is 128 and u + v
 * with u = 150, v = 110 is 260, never a value wrapped within the byte. The pointers point into
 * the middle of a table of their element's own numbers, so that each check reads the element it
 * names. */
#include "prog.h"

int xdata words[400];
unsigned char xdata bytes[400];
int xdata *wp;
int *gp;
unsigned char xdata *bp;
volatile unsigned char u, v;
volatile signed char k;

static int word_before(void) { return wp[u - 1]; }
static int word_after(void) { return wp[u + 1]; }
static int signed_after(void) { return wp[k + 1]; }
static int signed_before(void) { return wp[k - 1]; }
static int word_from(void) { return wp[3 - u]; }
static int signed_leading(void) { return wp[1 + k]; }
static int generic_before(void) { return gp[u - 1]; }
static unsigned char byte_before(void) { return bp[u - 1]; }
static int word_sum(void) { return wp[u + v]; }
static int word_array_sum(void) { return words[u + v]; }

void main(void)
{
    unsigned int i;
    prog_begin("pointer_index_sums: char index sums through pointers");
    for (i = 0; i < 400; i++) {
        words[i] = (int)i;
        bytes[i] = (unsigned char)i;
    }
    wp = &words[130];
    gp = &words[130];
    bp = &bytes[130];
    group_begin("through pointers");
    u = 0;
    CHECK(word_before(), 129);
    CHECK(generic_before(), 129);
    CHECK(byte_before(), 129);
    u = 255;
    CHECK(word_after(), 130 + 256);
    k = 127;
    CHECK(signed_after(), 130 + 128);
    CHECK(signed_leading(), 130 + 128);
    k = -128;
    CHECK(signed_before(), 130 - 129);
    u = 5;
    CHECK(word_before(), 134);
    CHECK(word_after(), 136);
    CHECK(word_from(), 130 + 3 - 5);
    k = -5;
    CHECK(signed_after(), 126);
    CHECK(signed_before(), 124);
    u = 150;
    v = 110;
    CHECK(word_sum(), 130 + 260);
    CHECK(word_array_sum(), 260);
    group_end();
    prog_end();
}

/* memcpy, memmove, memcmp, strcmp, strcpy, memset and memchr, which tamsk expands into calls of
 * its block routines with the pointers and the count in registers: copies between memory spaces,
 * an overlapping move in both directions, comparisons that differ in their first, a middle or no
 * byte (taken unsigned), a string copy whose result is the destination, and fills and searches
 * whose pointer argument is loaded for them after another routine left a pointer in R1..R3, and
 * fills and searches of blocks whose pointers an array holds, with a byte computed from the index
 * (the byte's register must not hold the length meanwhile). */
#include "prog.h"

#ifdef __SDCC
#include <string.h>
#else
extern void *memcpy(void *, void *, int);
extern void *memmove(void *, void *, int);
extern char memcmp(void *, void *, int);
extern char strcmp(char *, char *);
extern char *strcpy(char *, char *);
extern void *memset(void *, char, int);
extern void *memchr(void *, char, int);
#endif

/* The sign of a comparison's result: its size differs between the roads. */
#define SIGN(r) ((r) < 0 ? -1 : (r) > 0 ? 1 : 0)

unsigned char xdata x_buf[8];
unsigned char idata i_buf[8];
unsigned char d_buf[8];
static const unsigned char code c_bytes[8] = { 1, 2, 3, 4, 5, 6, 7, 8 };
char xdata x_text[8];
char idata i_text[8];
char *result;

static void copies(void)
{
    memcpy(x_buf, (void *)c_bytes, 8);
    CHECK(x_buf[0], 1);
    CHECK(x_buf[7], 8);
    memcpy(i_buf, x_buf + 2, 4);
    CHECK(i_buf[0], 3);
    CHECK(i_buf[3], 6);
    memcpy(d_buf, i_buf, 0);
    CHECK(d_buf[0], 0);
    memmove(x_buf + 1, x_buf, 6);
    CHECK(x_buf[1], 1);
    CHECK(x_buf[6], 6);
    CHECK(x_buf[7], 8);
    memmove(x_buf, x_buf + 1, 6);
    CHECK(x_buf[0], 1);
    CHECK(x_buf[5], 6);
}

static void comparisons(void)
{
    memcpy(d_buf, (void *)c_bytes, 8);
    CHECK(SIGN(memcmp(d_buf, (void *)c_bytes, 8)), 0);
    d_buf[5] = 0xF0;
    CHECK(SIGN(memcmp(d_buf, (void *)c_bytes, 8)), 1);
    CHECK(SIGN(memcmp((void *)c_bytes, d_buf, 8)), -1);
    CHECK(SIGN(memcmp((void *)c_bytes, d_buf, 5)), 0);
}

static void fills(void)
{
    unsigned char k;
    for (k = 0; k < 8; k++)
        d_buf[k] = k;
    memset(d_buf, 0x55, 4);
    CHECK(d_buf[0], 0x55);
    CHECK(d_buf[3], 0x55);
    CHECK(d_buf[4], 4);
    CHECK(memchr(d_buf, 6, 8) == (void *)(d_buf + 6), 1);
    CHECK(memchr(d_buf, 0x77, 8) == (void *)0, 1);
    /* The copy leaves its destination in R1..R3; the fill and the search take their own. */
    memcpy(x_buf, d_buf, 8);
    memset(d_buf, 'x', 3);
    CHECK(d_buf[0], 'x');
    CHECK(d_buf[2], 'x');
    CHECK(d_buf[3], 0x55);
    CHECK(x_buf[0], 0x55);
    memcpy(i_buf, x_buf, 8);
    CHECK(memchr(d_buf, 7, 8) == (void *)(d_buf + 7), 1);
    memmove(x_buf, x_buf + 4, 4);
    memset(i_buf, 0, 2);
    CHECK(i_buf[1], 0);
    CHECK(i_buf[2], 0x55);
    CHECK(x_buf[0], 4);
    CHECK(x_buf[3], 7);
}

static void strings(void)
{
    result = strcpy(x_text, "abc");
    CHECK(result == x_text, 1);
    CHECK(x_text[2], 'c');
    CHECK(x_text[3], 0);
    strcpy(i_text, x_text);
    CHECK(i_text[1], 'b');
    CHECK(SIGN(strcmp(i_text, x_text)), 0);
    CHECK(SIGN(strcmp(i_text, "abd")), -1);
    CHECK(SIGN(strcmp("abcd", x_text)), 1);
}

static unsigned char xdata pool[32];
static unsigned char used;

static char *take(void)
{
    char *r = (char *)(pool + used);
    used += 8;
    return r;
}

static void indexed_fills(void)
{
    unsigned char i;
    char *p[4];
    char *found[4];
    for (i = 0; i < 4; i++) {
        p[i] = take();
        memset(p[i], 'a' + i, 4);
    }
    for (i = 0; i < 4; i++)
        found[i] = memchr(p[i], 'a' + i, 8);
    CHECK(pool[0], 'a');
    CHECK(pool[3], 'a');
    CHECK(pool[4], 0);
    CHECK(pool[8], 'b');
    CHECK(pool[27], 'd');
    CHECK(found[0] == p[0], 1);
    CHECK(found[3] == p[3], 1);
    CHECK(memchr(p[1], 'a' + 1 + used, 8) == (void *)0, 1);
}

void main(void)
{
    prog_begin("block_routines: memcpy, memmove, memcmp, strcmp, strcpy, memset and memchr");
    group_begin("copies");
    copies();
    group_end();
    group_begin("comparisons");
    comparisons();
    group_end();
    group_begin("strings");
    strings();
    group_end();
    group_begin("fills and searches");
    fills();
    group_end();
    group_begin("fills of blocks an array points at");
    indexed_fills();
    group_end();
    prog_end();
}

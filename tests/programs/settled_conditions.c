/* Conditions whose result is settled by a constant (x || 5, x && 0, an empty if): the conditional
 * jump goes to the label right after it and is dropped, and so must be the comparison that only
 * fed it. Left without its jump, a long or float comparison called its run-time routine, whose
 * registers no one had reserved, while the first argument of the call waited in R6/R7: the callee
 * got 0 for it (csmith seed 7272219). The results were worked out by hand from C's rules. */
#include "prog.h"

static long g_long = 2;
static long g_zero_long;
static float g_float = 1.5;
static int g_int = -3;
static unsigned char g_char = 0x80;
static unsigned char xdata g_bytes[2] = {1, 2};
static unsigned char xdata *g_pointer = g_bytes;
static unsigned int reads;

/* a * 256 + b, which shows both arguments: a in R6/R7, b in R4/R5. */
static int pair(int a, int b) { return a * 256 + b; }

/* A first argument of one byte (R7) and a second of two (R4/R5). */
static int byte_pair(unsigned char a, int b) { return a * 256 + b; }

static long counted(void)
{
    ++reads;
    return g_long;
}

/* The operand of the settled condition is read once for its side effects (an increment, a call)
 * and its value left; the other argument keeps its value. */
static void settled_arguments(void)
{
    long *p = &g_long;
    unsigned char c = 0x12;
    int i = 0x34;
    CHECK(pair(c, *p || 0xF0F13A53), 0x1201);
    CHECK(pair(c, g_long || 5), 0x1201);
    CHECK(pair(c, g_zero_long || 5), 0x1201);
    CHECK(pair(i, *p && 0), 0x3400);
    CHECK(pair(i, g_float || 1), 0x3401);
    CHECK(pair(i, g_float && 0), 0x3400);
    CHECK(pair(c, g_int || 7), 0x1201);
    CHECK(pair(c, g_char || 7), 0x1201);
    CHECK(pair(c, g_pointer || 7), 0x1201);
    CHECK(pair(c, (g_long < 5L) || 1), 0x1201);
    CHECK(pair(c, !g_long || 1), 0x1201);
    CHECK(byte_pair(c, g_long || 5), 0x1201);
    CHECK(byte_pair(c, g_float || 5), 0x1201);
    reads = 0;
    CHECK(pair(i, counted() || 9), 0x3401);
    CHECK(reads, 1);
    g_long = 2;
    CHECK(pair(i, (*p)++ || 9), 0x3401);
    CHECK(g_long, 3);
    g_long = 2;
}

/* The same inside a function whose locals the optimiser keeps in registers across the empty
 * statements. */
static int settled_statements(int a, long l, float f)
{
    int b = a + 1;
    if (l) {
    }
    if (f) ;
    if (l || 1) b += 2;
    if (f && 0) b += 100;
    return a * 256 + b;
}

void main(void)
{
    prog_begin("settled_conditions: conditions that a constant settles");
    group_begin("settled conditions as arguments");
    settled_arguments();
    group_end();
    group_begin("empty and settled if statements");
    CHECK(settled_statements(0x12, 5L, 1.5), 0x1215);
    CHECK(settled_statements(0x21, 0L, 0.0), 0x2124);
    group_end();
    prog_end();
}

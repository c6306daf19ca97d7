/* The debugger's parameter hook: a call of a function declared while GD_PARMS is in force first
 * names the registers that carry its arguments to GD_PARMS in A (R0 80H down to R7 01H: chars in
 * R7, R5 and R3 15H, ints in R6/R7 and R4/R5 0FH, a long in R4..R7 0FH, a generic pointer in R1..R3
 * and a char in R5 74H), and so do the intrinsics declared under it, their arguments loaded; a call
 * whose arguments all wait in the parameter block, one without arguments and one of a function
 * declared under GD_NOPARMS call no hook. GD_PARMS here notes A and counts its calls in a register
 * bank of its own, so the caller's R0..R7 keep the arguments for the callee. SDCC knows no such
 * hook nor these intrinsics (C stands in for them): on its road no call reaches it. */
#include "prog.h"

#ifdef __SDCC
#define OWN_BANK __using(1)
#else
#define OWN_BANK using 1
#endif

SFR(ACC, 0xE0);

static unsigned char data hook_mask, hook_calls;

void GD_PARMS(void) OWN_BANK
{
    hook_mask = ACC;
    ++hook_calls;
}

#ifdef __SDCC
#define HOOKED(mask) 0
#include <string.h>
static unsigned char _crol_(unsigned char v, unsigned char n) { return (unsigned char)((v << n) | (v >> (8 - n))); }
static unsigned int _iror_(unsigned int v, unsigned char n) { return (v >> n) | (v << (16 - n)); }
#define _nop_()
#else
#define HOOKED(mask) (mask)
#pragma GD_PARMS
#include <intrinsics.h>
#include <string.h>
#endif

static unsigned char data in_block;

char add_c(char a, char b, char c) { return a + b + c; }
int add_i(int a, int b) { return a - b; }
long twice(long v) { return v + v; }
char pick(const char *p, char n) { return p[n]; }
char four(char a, char b, char c, char d) { return a + b + c + d; }
void nothing(void) { ++in_block; }
long wide_then_char(long a, char b) { return a + b; }

#ifndef __SDCC
#pragma GD_NOPARMS
#endif
char plain(char a) { return a + 1; }

static const char code letters[] = "hook";

/* Clears what the hook saw before each call. */
static void before(void)
{
    hook_mask = 0;
    hook_calls = 0;
}

static void registers_named(void)
{
    group_begin("argument registers named to the hook");
    before();
    CHECK(add_c(1, 2, 3), 6);
    CHECK(hook_mask, HOOKED(0x15));
    CHECK(hook_calls, HOOKED(1));
    before();
    CHECK(add_i(1000, -24), 1024);
    CHECK(hook_mask, HOOKED(0x0F));
    before();
    CHECK(twice(-40000L), -80000L);
    CHECK(hook_mask, HOOKED(0x0F));
    before();
    CHECK(pick(letters, 2), 'o');
    CHECK(hook_mask, HOOKED(0x74));
    before();
    CHECK(four(1, 2, 3, 4), 10);
    CHECK(hook_mask, HOOKED(0x15));
    before();
    CHECK(wide_then_char(70000L, 5), 70005L);
    CHECK(hook_mask, HOOKED(0x0F));
    group_end();
}

static unsigned char xdata block[4];
static char xdata word[] = "hoop";

/* An intrinsic names its argument registers once they are loaded: a rotation's value (R7, R6/R7)
 * and count (R0), memset's pointer (R1..R3), byte (R5) and length (R6/R7), strcmp's second pointer
 * (its first travels in B, DPH and DPL); _nop_ has none. */
static void intrinsics_named(unsigned char n)
{
    group_begin("intrinsics name their argument registers");
    before();
    CHECK(_crol_(0x81, n), 0x06);
    CHECK(hook_mask, HOOKED(0x81));
    CHECK(hook_calls, HOOKED(1));
    before();
    CHECK(_iror_(0x1234, n), 0x048D);
    CHECK(hook_mask, HOOKED(0x83));
    before();
    memset(block, 'k', 3);
    CHECK(block[0] + block[2], 'k' + 'k');
    CHECK(block[3], 0);
    CHECK(hook_mask, HOOKED(0x77));
    before();
    CHECK(strcmp(word, "hoop") == 0, 1);
    CHECK(hook_mask, HOOKED(0x70));
    before();
    _nop_();
    CHECK(hook_calls, 0);
    group_end();
}

static void no_hook(void)
{
    group_begin("calls that name no register");
    before();
    nothing();
    CHECK(in_block, 1);
    CHECK(hook_calls, 0);
    before();
    CHECK(plain(41), 42);
    CHECK(hook_calls, 0);
    group_end();
}

void main(void)
{
    prog_begin("debug_hook_calls: argument registers named to GD_PARMS");
    registers_named();
    intrinsics_named(2);
    no_hook();
    prog_end();
}

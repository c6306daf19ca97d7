/* The census programs' output (census.h): a checksum of every value a function's calls give,
 * taken low byte first as four bytes (sum = 33 sum + byte: cheap on the 8051, where the simulated
 * cycles are most of the census's time), printed as "F<number> <sum>" after the
 * function's last call; with CENSUS_DETAIL each value too, as "v <8 hex digits>" before it. On the
 * 8051 through the support modules of the programs (prog.h), on the host through stdio. */
#include "census.h"

/* sum << 5 plus sum: 33 times. */
#define SUM_SHIFT 5
#define SUM_START 0x1505
#define VALUE_BYTES 4

#ifdef CENSUS_HOST
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
static void out_str(const char *s) { fputs(s, stdout); }
static void out_hex(unsigned long value, unsigned char digits) { printf("%0*lX", digits, value); }
static void out_uint(unsigned int value) { printf("%u", value); }
static void out_newline(void) { putchar('\n'); }
static void prog_begin(const char *title) { puts(title); }
static void prog_end(void) {
    puts("PASS 0");
    exit(0);
}
static u32 float_bits(f32 value) {
    u32 bits;
    memcpy(&bits, &value, sizeof bits);
    return bits;
}
#else
/* A float and a long keep the same byte order (progio_report.h). */
static u32 float_bits(f32 value) {
    union {
        f32 f;
        u32 bits;
    } both;
    both.f = value;
    return both.bits;
}
#endif

static u16 idata sum = SUM_START;

void census_begin(const char *title) { prog_begin(title); }

void census_put(u32 value) {
    u8 n;
#ifdef CENSUS_DETAIL
    out_str("v ");
    out_hex(value, 8);
    out_newline();
#endif
    for (n = 0; n < VALUE_BYTES; ++n) {
        sum = (u16)((sum << SUM_SHIFT) + sum + (u8)value);
        value >>= 8;
    }
}

void census_putf(f32 value) { census_put(float_bits(value)); }

void census_end(u16 number) {
    out_str("F");
    out_uint(number);
    out_str(" ");
    out_hex(sum, 4);
    out_newline();
    sum = SUM_START;
}

void census_stop(void) { prog_end(); }

#ifdef CENSUS_HOST
u16 census_stack_mark(void) { return 0; }
#else
/* The address of this function's own frame, which lies right below the reentrant stack pointer
 * (?C_IBP, ?C_PBP or ?C_XBP by the model): it moves when the pointer does. */
u16 census_stack_mark(void) reentrant {
    volatile u8 mark = 0;
    return (u16)&mark;
}
#endif

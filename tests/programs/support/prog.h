/* Support for the self-checking programs: the 8051 dialect of both compilers, the output routines
 * and the checks. C89 with the 8051 dialect, so that tamsk and SDCC build the same sources.
 *
 * A program calls prog_begin() first, wraps its checks in group_begin()/group_end() and ends with
 * prog_end(), which prints "PASS n" or "FAIL k of n" and stops the simulator. A failed check prints
 * "FAIL group: expression got 0x... want 0x... line n", or "FAIL group case i: ..." inside a table
 * of cases after case_begin(i). Lines starting with '#' are remarks that the harness does not
 * compare (cycle counts). */
#ifndef PROG_H
#define PROG_H

/* The dialect: tamsk spells the memory spaces and attributes without underscores; SDCC with two. */
#ifdef __SDCC
#define data __data
#define idata __idata
#define xdata __xdata
#define pdata __pdata
#define code __code
#define bit __bit
#define reentrant __reentrant
#define SFR(name, addr) __sfr __at(addr) name
#define SBIT(name, addr) __sbit __at(addr) name
#define INTERRUPT(n) __interrupt(n)
#else
#define SFR(name, addr) sfr name = addr
#define SBIT(name, addr) sbit name = addr
#define INTERRUPT(n) interrupt n
#endif

/* The minimum values, written so that no constant overflows its type (int is 16 bits, long 32). */
#define MIN_INT (-32767 - 1)
#define MIN_LONG (-2147483647L - 1)

/* Output through the serial port (the simulator writes what the program sends to a file). The
 * names avoid putchar/printf, which a compiler's run-time library may provide. */
void out_char(char c);
void out_str(const char *s);
void out_hex(unsigned long value, unsigned char digits);
void out_uint(unsigned int value);
void out_long(long value);
void out_newline(void);

/* Checks: the values are compared as long (or float) after the conversions the macros write,
 * so a check says in its want value which width it means. */
void prog_begin(const char *title);
void group_begin(const char *name);
void group_end(void);
void case_begin(unsigned int index);
void check_long(long got, long want, const char *text, unsigned int line);
void check_float(float got, float want, const char *text, unsigned int line);
void prog_end(void);

#define CHECK(got, want) check_long((long)(got), (long)(want), #got, __LINE__)
#define CHECKF(got, want) check_float((float)(got), (float)(want), #got, __LINE__)

/* Cycle counting with Timer 0 in 16-bit mode (one count per machine cycle); the overflows are
 * counted by the Timer 0 interrupt. cycles_stop() returns the cycles since cycles_start(). */
void cycles_start(void);
unsigned long cycles_stop(void);
void cycles_print(const char *label, unsigned long cycles);

#ifdef __SDCC
/* SDCC places an interrupt vector only for a handler declared in the module holding main. */
void cycles_overflow(void) INTERRUPT(1);
#endif

#endif

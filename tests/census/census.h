/* The census programs' types and output, for the 8051 (tamsk) and for the host (CENSUS_HOST),
 * where the same source gives the expected values: the host's fixed-width types stand for the
 * 8051's (char 8 bits and signed, int 16, long 32, float IEEE single), and the memory spaces and
 * `reentrant` are spelled away. A function's results are put one by one (census_put) into a
 * checksum that census_end prints as "F<number> <checksum>" per function; with CENSUS_DETAIL every
 * value is printed too, before it ("v <value>"), so that a differing checksum can be looked at
 * value by value. */
#ifndef CENSUS_H
#define CENSUS_H

#ifdef CENSUS_HOST
#include <stdint.h>
typedef int8_t s8;
typedef uint8_t u8;
typedef int16_t s16;
typedef uint16_t u16;
typedef int32_t s32;
typedef uint32_t u32;
/* A bit holds 0 or 1: a value assigned to it is tested for nonzero, as C's _Bool. */
typedef _Bool bit;
#define data
#define idata
#define pdata
#define xdata
#define bdata
#define code
#define reentrant
#define BIT_GLOBAL(name) static bit name
#else
#include "prog.h"
typedef char s8; /* plain char is signed */
typedef unsigned char u8;
typedef int s16;
typedef unsigned int u16;
typedef long s32;
typedef unsigned long u32;
#define BIT_GLOBAL(name) bit name
#endif
typedef float f32;

#include <stdarg.h>
/* A variable argument of type t: the host passes it promoted (a char or a short as an int, a float
 * as a double), tamsk in its own type (its stdarg.h). */
#ifdef CENSUS_HOST
#define CENSUS_VA_ARG(ap, t, promoted) ((t)va_arg(ap, promoted))
#else
#define CENSUS_VA_ARG(ap, t, promoted) va_arg(ap, t)
#endif

/* The values a float cast to an integer type keeps (C leaves the others undefined). */
#define FITS_s8(v) ((v) > -129.0 && (v) < 128.0)
#define FITS_u8(v) ((v) > -1.0 && (v) < 256.0)
#define FITS_s16(v) ((v) > -32769.0 && (v) < 32768.0)
#define FITS_u16(v) ((v) > -1.0 && (v) < 65536.0)
#define FITS_s32(v) ((v) > -2147483649.0 && (v) < 2147483648.0)
#define FITS_u32(v) ((v) > -1.0 && (v) < 4294967296.0)

void census_begin(const char *title);
void census_put(u32 value);
void census_putf(f32 value);
void census_end(u16 number);
void census_stop(void);
/* The reentrant stack pointer (0 on the host, which has none): the same after a call as before. */
u16 census_stack_mark(void) reentrant;

#endif

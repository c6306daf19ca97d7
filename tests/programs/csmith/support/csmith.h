/* The run-time header of the prepared csmith programs (prepare.py) on every road: tamsk and SDCC
 * for the 8051, avr-gcc for the AVR (both with 16-bit int) and the host's C compiler. It gives the
 * fixed-width types, their limits and the checksum routines of csmith_crc.c; the safe-math
 * helpers a program calls are written into the program itself. */
#ifndef CSMITH_H
#define CSMITH_H

#if defined(__AVR__) || defined(CSMITH_HOST)
#include <stdint.h>
#define CSMITH_XDATA
#else
typedef signed char int8_t;
typedef unsigned char uint8_t;
typedef int int16_t;
typedef unsigned int uint16_t;
typedef long int32_t;
typedef unsigned long uint32_t;

/* Written so that no constant overflows its type (int 16 bits, long 32). */
#define INT8_MIN (-127 - 1)
#define INT8_MAX 127
#define UINT8_MAX 255
#define INT16_MIN (-32767 - 1)
#define INT16_MAX 32767
#define UINT16_MAX 65535U
#define INT32_MIN (-2147483647L - 1)
#define INT32_MAX 2147483647L
#define UINT32_MAX 4294967295UL

/* Where prepare.py --xdata puts the file-scope variables (SMALL has 128 bytes of DATA). */
#ifdef __SDCC
#define CSMITH_XDATA __xdata
#else
#define CSMITH_XDATA xdata
#endif
#endif

/* The checksum: CRC-32 over the four bytes of every value handed to transparent_crc. */
void platform_main_begin(void);
void crc32_gentab(void);
void transparent_crc(uint32_t val, const char *vname, int16_t flag);
void platform_main_end(uint32_t crc, int16_t flag);
extern uint32_t crc32_context;

/* The indices of an array element whose value transparent_crc printed (prepare.py --verbose). */
void print_index1(int16_t i);
void print_index2(int16_t i, int16_t j);
void print_index3(int16_t i, int16_t j, int16_t k);

#endif

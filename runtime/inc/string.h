/* string.h: the block and string routines that tamsk compiles as intrinsic functions (calls of
   the run-time library's routines with both pointers and the count in registers). Each must be
   declared exactly so: three arguments for the mem routines (the count an int or unsigned int),
   two for strcmp and strcpy. Comparisons take the bytes as unsigned and give a negative, zero or
   positive char. There are no other string functions: the tool chain has no C library. */
#ifndef __STRING_H__
#define __STRING_H__

#ifndef __SIZE_T_DEFINED__
#define __SIZE_T_DEFINED__
typedef unsigned int size_t;
#endif
#ifndef NULL
#define NULL ((void *)0)
#endif

/* Copies n bytes from src to dest (the blocks must not overlap); returns dest. */
extern void *memcpy(void *dest, void *src, size_t n);
/* Copies n bytes from src to dest, also when the blocks overlap; returns dest. */
extern void *memmove(void *dest, void *src, size_t n);
/* Sets n bytes at s to c; returns s. */
extern void *memset(void *s, char c, size_t n);
/* Compares n bytes; below zero when the first differing byte of s1 is the smaller. */
extern char memcmp(void *s1, void *s2, size_t n);
/* The first of n bytes at s that equals c, or a null pointer. */
extern void *memchr(void *s, char c, size_t n);
/* Compares two strings up to their terminating zero bytes. */
extern char strcmp(char *s1, char *s2);
/* Copies the string src with its terminating zero byte to dest; returns dest. */
extern char *strcpy(char *dest, char *src);

#endif

/* stddef.h: the types of sizes and pointer differences, the null pointer and the offset of a
   structure member. A size and a difference fit in 16 bits, as every address of one memory space
   does. */
#ifndef __STDDEF_H__
#define __STDDEF_H__

#ifndef __SIZE_T_DEFINED__
#define __SIZE_T_DEFINED__
typedef unsigned int size_t;
#endif
typedef int ptrdiff_t;

#ifndef NULL
#define NULL ((void *)0)
#endif

/* The member's address in a structure placed at address 0: a constant the compiler folds. */
#define offsetof(type, member) ((size_t) & (((type *)0)->member))

#endif

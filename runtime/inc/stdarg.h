/* stdarg.h: access to the variable arguments of a function declared with "...".
   tamsk passes the arguments of such a function one after another in its parameter area (the
   memory parameter block of a function, or the frame of a reentrant one): each fixed parameter
   at its offset, the variable arguments right behind the last one, each in as many bytes as its
   type takes. An argument is passed in its own type: a char stays one byte, and a constant of
   0 to 255 that no cast fixes travels as an unsigned char, so va_arg must name the type as passed
   (write f(n, (int)3) to pass an int 3); a relation or ! travels as the char it computes, 0 or 1
   (write f(n, (int)(a > b))), and so does a bit (a bit variable, ! of a relation).
   A pointer argument travels as a generic pointer.
   A non-reentrant function's block has room for 15 bytes of variable arguments (40 in LARGE)
   unless the MAXARGS control gives another size. */
#ifndef __STDARG_H__
#define __STDARG_H__

/* A generic pointer reaches the parameter area in whatever memory space the model puts it. */
typedef char *va_list;

#define va_start(ap, last) ((ap) = (va_list)&(last) + sizeof(last))
#define va_arg(ap, type) (((type *)((ap) += sizeof(type)))[-1])
#define va_end(ap) ((ap) = (va_list)0)

#endif

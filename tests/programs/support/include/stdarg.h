/* stdarg.h for the tamsk road of the simulator programs, as tamsk passes variable arguments: the
 * caller writes them behind the last fixed parameter, in the order written and each in its own
 * width (a char as one byte, most significant byte first for wider values), into the callee's
 * parameter area (a variadic function that is not reentrant) or onto the reentrant stack. A
 * stand-in until the compiler's library ships its own <stdarg.h>; SDCC uses its own. */
#ifndef STDARG_H
#define STDARG_H

typedef char *va_list;

#define va_start(ap, last) ((ap) = (va_list) & (last) + sizeof(last))
#define va_arg(ap, type) (*(type *)(((ap) += sizeof(type)) - sizeof(type)))
#define va_end(ap) ((ap) = (va_list)0)

#endif

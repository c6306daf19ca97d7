/* +, -, *, / and % of two chars, each sign pairing, compared by each relation with constants
 * inside and outside 0..255 (support/char_relations.h). C compares the int value: u / s is -84
 * for u = 253, s = -3 and s % u is -2 for s = -5, u = 3, which tamsk once compared as the
 * unsigned byte (/ and % of a signed and an unsigned char). SDCC 4.2 gives -256 for a quotient
 * 0 of a negative and a positive char (sdcc-known-failures). */
#include "prog.h"
#include "char_relations.h"

OPERATOR(add, +, s2, u2, is2, iu2)
OPERATOR(sub, -, s2, u2, is2, iu2)
OPERATOR(mul, *, s2, u2, is2, iu2)
OPERATOR(div, /, s2, u2, is2, iu2)
OPERATOR(mod, %, s2, u2, is2, iu2)

#define EACH_OPERATOR(suffix) \
    do {                      \
        add_##suffix();       \
        sub_##suffix();       \
        mul_##suffix();       \
        div_##suffix();       \
        mod_##suffix();       \
    } while (0)

PAIRINGS

void main(void)
{
    prog_begin("char_arith_relations: relations of char +, -, *, / and %");
    signed_signed();
    signed_unsigned();
    unsigned_signed();
    unsigned_unsigned();
    prog_end();
}

/* An AND or OR of bits with a NOT on one side or both: `c & !d`, `!c | d`, `(c | d) & !e`, on bit
 * globals, an sbit (F0, PSW.5) and bit parameters, as a value stored to a bit and as the test of
 * an if. tamsk reads the negated bit in the ANL C,/bit or ORL C,/bit itself. Each function runs on
 * the eight combinations i of three inputs, c = bit 2 of i, d = bit 1 and e = bit 0; the hand-made
 * truth tables below hold the expected result for combination i in their bit i. */
#include "prog.h"

SBIT(F0, 0xD5);

bit c, d, e, res;

#define STORE_FUNCTION(name, expression)                                                              \
    static void name(void)                                                                            \
    {                                                                                                 \
        res = expression;                                                                             \
    }

STORE_FUNCTION(and_not, c & !d)
STORE_FUNCTION(not_and, !c & d)
STORE_FUNCTION(or_not, c | !d)
STORE_FUNCTION(not_or, !c | d)
STORE_FUNCTION(not_and_not, !c & !d)
STORE_FUNCTION(not_or_not, !c | !d)
STORE_FUNCTION(or_and_not, (c | d) & !e)
STORE_FUNCTION(not_or_and, !e | (c & d))
STORE_FUNCTION(sbit_and_not, c & !F0)
STORE_FUNCTION(not_sbit_or, !F0 | d)
STORE_FUNCTION(not_sbit_and_not, !c & !F0)

static unsigned char if_and_not(void)
{
    if (c & !e)
        return 1;
    return 0;
}

static unsigned char if_not_or(void)
{
    if (!c | e)
        return 1;
    return 0;
}

static bit param_and_not(bit p, bit q)
{
    return p & !q;
}

static bit param_not_or(bit p, bit q)
{
    return !p | q;
}

static void param_three(bit p, bit q, bit r)
{
    res = (p | q) & !r;
}

/* Truth tables: bit i is the result for c = bit 2 of i, d = bit 1, e = bit 0. */
#define T_AND_NOT 0x30         /* c & !d: i = 4, 5 */
#define T_NOT_AND 0x0C         /* !c & d: i = 2, 3 */
#define T_OR_NOT 0xF3          /* c | !d: all but i = 2, 3 */
#define T_NOT_OR 0xCF          /* !c | d: all but i = 4, 5 */
#define T_NOT_AND_NOT 0x03     /* !c & !d: i = 0, 1 */
#define T_NOT_OR_NOT 0x3F      /* !c | !d: all but i = 6, 7 */
#define T_OR_AND_NOT 0x54      /* (c | d) & !e: i = 2, 4, 6 */
#define T_NOT_OR_AND 0xD5      /* !e | (c & d): i = 0, 2, 4, 6, 7 */
#define T_C_AND_NOT_E 0x50     /* c & !e: i = 4, 6 */
#define T_NOT_E_OR_D 0xDD      /* !e | d: all but i = 1, 5 */
#define T_NOT_C_AND_NOT_E 0x05 /* !c & !e: i = 0, 2 */
#define T_NOT_C_OR_E 0xAF      /* !c | e: i = 0, 1, 2, 3, 5, 7 */

#define WANT(table, i) (((table) >> (i)) & 1)

void main(void)
{
    unsigned char i;
    bit ci, di, ei;
    prog_begin("bit ands and ors with a negated side");
    group_begin("globals");
    for (i = 0; i < 8; i++) {
        case_begin(i);
        c = (i & 4) != 0;
        d = (i & 2) != 0;
        e = (i & 1) != 0;
        and_not();
        CHECK(res, WANT(T_AND_NOT, i));
        not_and();
        CHECK(res, WANT(T_NOT_AND, i));
        or_not();
        CHECK(res, WANT(T_OR_NOT, i));
        not_or();
        CHECK(res, WANT(T_NOT_OR, i));
        not_and_not();
        CHECK(res, WANT(T_NOT_AND_NOT, i));
        not_or_not();
        CHECK(res, WANT(T_NOT_OR_NOT, i));
        or_and_not();
        CHECK(res, WANT(T_OR_AND_NOT, i));
        not_or_and();
        CHECK(res, WANT(T_NOT_OR_AND, i));
        CHECK(if_and_not(), WANT(T_C_AND_NOT_E, i));
        CHECK(if_not_or(), WANT(T_NOT_C_OR_E, i));
    }
    group_end();
    group_begin("sbit");
    for (i = 0; i < 8; i++) {
        case_begin(i);
        c = (i & 4) != 0;
        d = (i & 2) != 0;
        F0 = (i & 1) != 0;
        sbit_and_not();
        CHECK(res, WANT(T_C_AND_NOT_E, i));
        F0 = (i & 1) != 0;
        not_sbit_or();
        CHECK(res, WANT(T_NOT_E_OR_D, i));
        F0 = (i & 1) != 0;
        not_sbit_and_not();
        CHECK(res, WANT(T_NOT_C_AND_NOT_E, i));
    }
    group_end();
    group_begin("parameters");
    for (i = 0; i < 8; i++) {
        case_begin(i);
        ci = (i & 4) != 0;
        di = (i & 2) != 0;
        ei = (i & 1) != 0;
        CHECK(param_and_not(ci, di), WANT(T_AND_NOT, i));
        CHECK(param_not_or(ci, di), WANT(T_NOT_OR, i));
        param_three(ci, di, ei);
        CHECK(res, WANT(T_OR_AND_NOT, i));
    }
    group_end();
    prog_end();
}

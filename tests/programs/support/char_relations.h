/* The checks of the programs char_bitwise_relations and char_arith_relations: an operation of two
 * chars compared by each relation with a constant of each kind: one that both char types hold (0),
 * one that only signed char holds (-17), one that only unsigned char holds (0xB1) and two that
 * neither holds (-200, 0x100). C compares the operation's int value. A check takes the six
 * relations of one expression with each constant, six bits per constant (REL6, RELS); the wanted
 * bits are those of the same relations of the int value, which the program computes from int
 * copies of the operands (int arithmetic that C defines whole, so both compilers give it). The
 * operation's value itself is checked as an int too. The relations are the conditions of if
 * statements, the smallest code (a program holds some 800 of them). */
#ifndef CHAR_RELATIONS_H
#define CHAR_RELATIONS_H

/* The six relations of e with the constant c, one bit each, into the byte bits. */
#define REL6(e, c)                  \
    do {                            \
        bits = 0;                   \
        if ((e) < (c)) bits |= 1;   \
        if ((e) <= (c)) bits |= 2;  \
        if ((e) > (c)) bits |= 4;   \
        if ((e) >= (c)) bits |= 8;  \
        if ((e) == (c)) bits |= 16; \
        if ((e) != (c)) bits |= 32; \
    } while (0)

/* The relations of e with each constant, six bits each in rels (-200 in the highest six). */
#define RELS(e)         \
    do {                \
        rels = 0;       \
        REL6(e, -200);  \
        add_bits();     \
        REL6(e, -17);   \
        add_bits();     \
        REL6(e, 0);     \
        add_bits();     \
        REL6(e, 0xB1);  \
        add_bits();     \
        REL6(e, 0x100); \
        add_bits();     \
    } while (0)

/* The value of e as an int and its relations with each constant, against the int value v (got
 * holds e's relations while int_rels computes the wanted ones in rels). */
#define RELATIONS(e, v)                                                           \
    do {                                                                          \
        want = (v);                                                               \
        CHECK((int)(e), want);                                                    \
        RELS(e);                                                                  \
        got = rels;                                                               \
        check_long(got, int_rels(want), #e " against each constant", __LINE__); \
    } while (0)

/* The operands of one case: two signed and two unsigned chars, and a shift count from 0 to 7. No
 * divisor is 0, and no quotient is -128 / -1 (which tamsk computes in a byte, README). */
struct row {
    signed char s1, s2;
    unsigned char u1, u2, n;
};

static const struct row code rows[] = {
    { -17, 1, 0xE9, 1, 0 },
    { -128, -3, 0x80, 0xFF, 7 },
    { 127, -100, 0xFF, 2, 1 },
    { 5, 100, 7, 200, 4 },
    { -1, -1, 0, 0xB1, 3 },
    { 0, 3, 200, 200, 5 },
    { -5, 3, 0x11, 0x10, 2 }
};

#define ROWS for (i = 0; i < sizeof rows / sizeof rows[0]; ++i)

/* The operands of the current case, m the count n as a signed char; is1 .. iu2 their int values. */
signed char s1, s2, m;
unsigned char u1, u2, n;
int is1, is2, iu1, iu2, want;
unsigned char bits;
unsigned long rels, got;

/* The six bits of one constant appended to rels (a function: SDCC keeps the long shift's
 * temporaries in DATA for each function that does it, which some 40 functions exhaust). */
static void add_bits(void)
{
    rels = rels << 6 | bits;
}

/* The relations of the int value v with each constant. */
static long int_rels(int v)
{
    RELS(v);
    return rels;
}

static void load(unsigned char i)
{
    case_begin(i);
    s1 = rows[i].s1;
    s2 = rows[i].s2;
    u1 = rows[i].u1;
    u2 = rows[i].u2;
    n = rows[i].n;
    m = (signed char)n;
    is1 = s1;
    is2 = s2;
    iu1 = u1;
    iu2 = u2;
}

/* The checks of the operator op in each sign pairing, one function each (name_ss, name_su, name_us,
 * name_uu: the left operand s1 or u1, the right sb or ub, and isb and iub their int values). */
#define OPERATOR(name, op, sb, ub, isb, iub)                          \
    static void name##_ss(void) { RELATIONS(s1 op sb, is1 op isb); } \
    static void name##_su(void) { RELATIONS(s1 op ub, is1 op iub); } \
    static void name##_us(void) { RELATIONS(u1 op sb, iu1 op isb); } \
    static void name##_uu(void) { RELATIONS(u1 op ub, iu1 op iub); }

/* A group of one sign pairing (suffix ss, su, us or uu): every operator that the program's
 * EACH_OPERATOR(suffix) calls, for every row. */
#define PAIRING(function, title, suffix) \
    static void function(void)           \
    {                                    \
        unsigned char i;                 \
        group_begin(title);              \
        ROWS {                           \
            load(i);                     \
            EACH_OPERATOR(suffix);       \
        }                                \
        group_end();                     \
    }

/* The four sign pairings. */
#define PAIRINGS                                                 \
    PAIRING(signed_signed, "signed char op signed char", ss)     \
    PAIRING(signed_unsigned, "signed char op unsigned char", su) \
    PAIRING(unsigned_signed, "unsigned char op signed char", us) \
    PAIRING(unsigned_unsigned, "unsigned char op unsigned char", uu)

#endif

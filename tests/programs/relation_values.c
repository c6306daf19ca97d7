/* The value of a relation (==, !=, <, <=, >, >=, !, && and ||), 0 or 1, as an operand of every
 * arithmetic and bitwise operator beside a signed and unsigned char, int and long and a float,
 * with the compared byte read from CODE, XDATA, IDATA, PDATA and DATA, indexed (k, k % 4, k & 3,
 * k + 4) and through a pointer of each kind. The results are returned in the operand's type, so
 * that the sum is computed in that type as it stands. A relation's value once went into a long
 * sum as the byte it is made in, which the long operation read as a long (error 253 "SCLASS -
 * BAD OPERAND", or a wrong sum). The compared bytes are 0, 3, 9 at k = 0, 1, 2: each check names
 * the k at which its relation holds or fails. The operands are globals (no parameters), so that a
 * SMALL program below OPTIMIZE(2) keeps its DATA. */
#include "prog.h"

/* The second half repeats the first, so that for k = 0, 1, 2 the index forms k, k % 4, k & 3 and k
   + 4 read the same value: at k = 2 they read element 2 or 6, both 9. Changing one half alone
   would make the expected results depend on the index form. */
static const unsigned char code c_bytes[8] = { 0, 3, 9, 3, 0, 3, 9, 3 };
/* The four writable arrays have no initialiser; main copies c_bytes into them before the first
   group runs. Without that copy the relations on them would see 0 at every k. */
static unsigned char xdata x_bytes[8];
static unsigned char idata i_bytes[8];
static unsigned char pdata p_bytes[8];
static unsigned char data d_bytes[8];
/* Each pointer is set in main to the array of its own memory space, so an access through it reads
   the same values as the array does. */
static unsigned char xdata *xp;
static const unsigned char code *cp;
static unsigned char idata *ip;
static unsigned char pdata *pp;
/* Declared without a memory space, so it is a generic pointer; main points it at d_bytes, and the
   reads through it reach DATA by way of the generic access. */
static unsigned char *gp;

/* The index of the compared byte, and the other operand of each type. */
static unsigned char k;
/* These operands are shared state: each group assigns its own operand before its checks, and some
   assign it again midway when an operator needs a different value. */
static signed char sc;
static unsigned char uc;
static int si;
static unsigned int ui;
static long sl;
static unsigned long ul;
static float fl;

/* The call at index K. */
#define AT(K, call) (k = (K), call)

static signed char sc_add(void) { return sc + (c_bytes[k] == 3); }
static signed char sc_sub(void) { return (x_bytes[k % 4] != 3) - sc; }
static signed char sc_mul(void) { return (i_bytes[k & 3] < 3) * sc; }
/* The relation is the divisor, so the function may be called only where it holds. At k = 2 the
   byte is 9, 9 <= 3 is 0, and the division would be by zero. */
static signed char sc_div(void) { return sc / (p_bytes[k + 4] <= 3); }
static signed char sc_mod(void) { return (d_bytes[k] > 3) % sc; }
static signed char sc_and(void) { return sc & (xp[k] >= 3); }
static signed char sc_or(void) { return (!cp[k + 4]) | sc; }
/* The && also tests k itself: k = 0 gives 0 from the byte already, k = 1 gives 3 && 1, which is 1. */
static signed char sc_xor(void) { return sc ^ (ip[k % 4] && k); }
static signed char sc_shl(void) { return sc << (pp[k & 3] || k); }
static signed char sc_shr(void) { return sc >> (gp[k] == 3); }

/* Each operator is called once at a k where its relation holds and once where it fails, so a value
   stuck at 0 or 1 is noticed. Division is the exception, since a failing relation would be a zero
   divisor. */
static void beside_signed_char(void)
{
    group_begin("relation values beside signed char");
    /* An odd value is needed here: the & checks expect 1 when the relation holds, and ^ must clear
       the low bit, taking -99 (9DH) to -100 (9CH). */
    sc = -99;
    CHECK(AT(1, sc_add()), -98);
    CHECK(AT(0, sc_add()), -99);
    CHECK(AT(0, sc_sub()), 100);
    CHECK(AT(1, sc_sub()), 99);
    CHECK(AT(0, sc_mul()), -99);
    CHECK(AT(1, sc_mul()), 0);
    CHECK(AT(1, sc_div()), -99);
    CHECK(AT(2, sc_mod()), 1);
    CHECK(AT(1, sc_mod()), 0);
    CHECK(AT(2, sc_and()), 1);
    CHECK(AT(0, sc_and()), 0);
    CHECK(AT(1, sc_xor()), -100);
    CHECK(AT(0, sc_xor()), -99);
    /* Even, so that | with 1 changes the value: 9CH becomes 9DH, which is -99. With -99 itself
       both | checks would give the same result. */
    sc = -100;
    CHECK(AT(0, sc_or()), -99);
    CHECK(AT(1, sc_or()), -100);
    /* Positive and small enough that a left shift by one, 100, still fits a signed char, and that
       the right shift does not depend on how negative values are shifted. */
    sc = 50;
    CHECK(AT(1, sc_shl()), 100);
    CHECK(AT(0, sc_shl()), 50);
    CHECK(AT(1, sc_shr()), 25);
    CHECK(AT(0, sc_shr()), 50);
    group_end();
}

static unsigned char uc_add(void) { return uc + (p_bytes[k + 4] != 3); }
static unsigned char uc_sub(void) { return (d_bytes[k] < 3) - uc; }
static unsigned char uc_mul(void) { return (xp[k] <= 3) * uc; }
/* The divisor is 1 only for the byte 9, that is at k = 2; at k = 0 and k = 1 it is 0. */
static unsigned char uc_div(void) { return uc / (cp[k + 4] > 3); }
static unsigned char uc_mod(void) { return (ip[k % 4] >= 3) % uc; }
static unsigned char uc_and(void) { return uc & (!pp[k & 3]); }
static unsigned char uc_or(void) { return (gp[k] && k) | uc; }
static unsigned char uc_xor(void) { return uc ^ (c_bytes[k] || k); }
static unsigned char uc_shl(void) { return uc << (x_bytes[k % 4] == 3); }
static unsigned char uc_shr(void) { return uc >> (i_bytes[k & 3] != 3); }

static void beside_unsigned_char(void)
{
    group_begin("relation values beside unsigned char");
    /* Above 127, so that treating the operand as signed would show in the results, and odd for the
       & and ^ checks. */
    uc = 201;
    CHECK(AT(0, uc_add()), 202);
    CHECK(AT(1, uc_add()), 201);
    CHECK(AT(0, uc_sub()), 56); /* 1 - 201 = -200 */
    CHECK(AT(1, uc_sub()), 55);
    CHECK(AT(1, uc_mul()), 201);
    CHECK(AT(2, uc_mul()), 0);
    CHECK(AT(2, uc_div()), 201);
    CHECK(AT(2, uc_mod()), 1);
    CHECK(AT(0, uc_mod()), 0);
    CHECK(AT(0, uc_and()), 1);
    CHECK(AT(1, uc_and()), 0);
    CHECK(AT(1, uc_xor()), 200);
    CHECK(AT(0, uc_xor()), 201);
    uc = 200;
    CHECK(AT(1, uc_or()), 201);
    CHECK(AT(0, uc_or()), 200);
    uc = 100;
    CHECK(AT(1, uc_shl()), 200);
    CHECK(AT(0, uc_shl()), 100);
    CHECK(AT(0, uc_shr()), 50);
    CHECK(AT(1, uc_shr()), 100);
    group_end();
}

static int si_add(void) { return si + (cp[k + 4] < 3); }
static int si_sub(void) { return (ip[k % 4] <= 3) - si; }
static int si_mul(void) { return (pp[k & 3] > 3) * si; }
/* The divisor is 0 at k = 0, where the byte is 0; k = 1 and k = 2 both give 1. */
static int si_div(void) { return si / (gp[k] >= 3); }
static int si_mod(void) { return (!c_bytes[k]) % si; }
static int si_and(void) { return si & (x_bytes[k % 4] && k); }
static int si_or(void) { return (i_bytes[k & 3] || k) | si; }
static int si_xor(void) { return si ^ (p_bytes[k + 4] == 3); }
static int si_shl(void) { return si << (d_bytes[k] != 3); }
static int si_shr(void) { return si >> (xp[k] < 3); }

static void beside_int(void)
{
    group_begin("relation values beside int");
    /* Needs both bytes of an int, so a relation value widened with a wrong high byte gives a wrong
       sum. At k = 0, -3001 + 1 is -3000. */
    si = -3001;
    CHECK(AT(0, si_add()), -3000);
    CHECK(AT(1, si_add()), -3001);
    CHECK(AT(1, si_sub()), 3002);
    CHECK(AT(2, si_sub()), 3001);
    CHECK(AT(2, si_mul()), -3001);
    CHECK(AT(1, si_mul()), 0);
    CHECK(AT(2, si_div()), -3001);
    CHECK(AT(0, si_mod()), 1);
    CHECK(AT(1, si_mod()), 0);
    CHECK(AT(1, si_and()), 1);
    CHECK(AT(0, si_and()), 0);
    CHECK(AT(1, si_xor()), -3002);
    CHECK(AT(0, si_xor()), -3001);
    si = -3000;
    CHECK(AT(1, si_or()), -2999);
    CHECK(AT(0, si_or()), -3000);
    si = 3000;
    CHECK(AT(0, si_shl()), 6000);
    CHECK(AT(1, si_shl()), 3000);
    CHECK(AT(0, si_shr()), 1500);
    CHECK(AT(1, si_shr()), 3000);
    group_end();
}

static unsigned int ui_add(void) { return ui + (gp[k] <= 3); }
static unsigned int ui_sub(void) { return (c_bytes[k] > 3) - ui; }
static unsigned int ui_mul(void) { return (x_bytes[k % 4] >= 3) * ui; }
/* The ! makes the divisor 1 only where the byte is 0, so k = 0 is the one usable index of the
   three. */
static unsigned int ui_div(void) { return ui / (!i_bytes[k & 3]); }
static unsigned int ui_mod(void) { return (p_bytes[k + 4] && k) % ui; }
static unsigned int ui_and(void) { return ui & (d_bytes[k] || k); }
static unsigned int ui_or(void) { return (xp[k] == 3) | ui; }
static unsigned int ui_xor(void) { return ui ^ (cp[k + 4] != 3); }
static unsigned int ui_shl(void) { return ui << (ip[k % 4] < 3); }
static unsigned int ui_shr(void) { return ui >> (pp[k & 3] <= 3); }

static void beside_unsigned_int(void)
{
    group_begin("relation values beside unsigned int");
    /* Above 32767, so the top bit is set and a signed operation would differ from the unsigned one
       in the division. */
    ui = 40001u;
    CHECK(AT(1, ui_add()), 40002u);
    CHECK(AT(2, ui_add()), 40001u);
    CHECK(AT(2, ui_sub()), 25536u); /* 1 - 40001 */
    CHECK(AT(1, ui_sub()), 25535u);
    CHECK(AT(2, ui_mul()), 40001u);
    CHECK(AT(0, ui_mul()), 0);
    CHECK(AT(0, ui_div()), 40001u);
    CHECK(AT(1, ui_mod()), 1);
    CHECK(AT(0, ui_mod()), 0);
    CHECK(AT(1, ui_and()), 1);
    CHECK(AT(0, ui_and()), 0);
    CHECK(AT(0, ui_xor()), 40000u);
    CHECK(AT(1, ui_xor()), 40001u);
    /* Even for the | checks, and with the top bit set for the right shift: 40000 >> 1 is 20000,
       while a shift that copied the sign bit would give 52768. */
    ui = 40000u;
    CHECK(AT(1, ui_or()), 40001u);
    CHECK(AT(0, ui_or()), 40000u);
    CHECK(AT(1, ui_shr()), 20000u);
    CHECK(AT(2, ui_shr()), 40000u);
    /* Halved so that the left shift gives 40000, which still fits 16 bits. */
    ui = 20000u;
    CHECK(AT(0, ui_shl()), 40000u);
    CHECK(AT(1, ui_shl()), 20000u);
    group_end();
}

static long sl_add(void) { return sl + (i_bytes[k & 3] > 3); }
static long sl_sub(void) { return (p_bytes[k + 4] >= 3) - sl; }
static long sl_mul(void) { return (!d_bytes[k]) * sl; }
/* The divisor is 0 at k = 0, so the check uses k = 1, where 3 && 1 is 1. */
static long sl_div(void) { return sl / (xp[k] && k); }
static long sl_mod(void) { return (cp[k + 4] || k) % sl; }
static long sl_and(void) { return sl & (ip[k % 4] == 3); }
static long sl_or(void) { return (pp[k & 3] != 3) | sl; }
static long sl_xor(void) { return sl ^ (gp[k] < 3); }
static long sl_shl(void) { return sl << (c_bytes[k] <= 3); }
static long sl_shr(void) { return sl >> (x_bytes[k % 4] > 3); }

static void beside_long(void)
{
    group_begin("relation values beside long");
    /* Outside the range of a 16-bit int, so the sums are right only if the relation is widened to
       all four bytes of the long. */
    sl = -100001L;
    CHECK(AT(2, sl_add()), -100000L);
    CHECK(AT(1, sl_add()), -100001L);
    CHECK(AT(2, sl_sub()), 100002L);
    CHECK(AT(0, sl_sub()), 100001L);
    CHECK(AT(0, sl_mul()), -100001L);
    CHECK(AT(1, sl_mul()), 0);
    CHECK(AT(1, sl_div()), -100001L);
    CHECK(AT(1, sl_mod()), 1);
    CHECK(AT(0, sl_mod()), 0);
    CHECK(AT(1, sl_and()), 1);
    CHECK(AT(0, sl_and()), 0);
    CHECK(AT(0, sl_xor()), -100002L);
    CHECK(AT(1, sl_xor()), -100001L);
    sl = -100000L;
    CHECK(AT(0, sl_or()), -99999L);
    CHECK(AT(1, sl_or()), -100000L);
    sl = 100000L;
    CHECK(AT(1, sl_shl()), 200000L);
    CHECK(AT(2, sl_shl()), 100000L);
    CHECK(AT(2, sl_shr()), 50000L);
    CHECK(AT(1, sl_shr()), 100000L);
    group_end();
}

static unsigned long ul_add(void) { return ul + (xp[k] >= 3); }
static unsigned long ul_sub(void) { return (!cp[k + 4]) - ul; }
static unsigned long ul_mul(void) { return (ip[k % 4] && k) * ul; }
/* The divisor is 0 at k = 0, where both the byte and k are 0; at k = 1 it is 1. */
static unsigned long ul_div(void) { return ul / (pp[k & 3] || k); }
static unsigned long ul_mod(void) { return (gp[k] == 3) % ul; }
static unsigned long ul_and(void) { return ul & (c_bytes[k] != 3); }
static unsigned long ul_or(void) { return (x_bytes[k % 4] < 3) | ul; }
static unsigned long ul_xor(void) { return ul ^ (i_bytes[k & 3] <= 3); }
static unsigned long ul_shl(void) { return ul << (p_bytes[k + 4] > 3); }
static unsigned long ul_shr(void) { return ul >> (d_bytes[k] >= 3); }

static void beside_unsigned_long(void)
{
    group_begin("relation values beside unsigned long");
    ul = 3000000001UL;
    CHECK(AT(2, ul_add()), 3000000002UL);
    CHECK(AT(0, ul_add()), 3000000001UL);
    CHECK(AT(0, ul_sub()), 1294967296UL); /* 1 - 3000000001 modulo 2 to the 32nd */
    CHECK(AT(1, ul_sub()), 1294967295UL);
    CHECK(AT(1, ul_mul()), 3000000001UL);
    CHECK(AT(0, ul_mul()), 0);
    CHECK(AT(1, ul_div()), 3000000001UL);
    CHECK(AT(1, ul_mod()), 1);
    CHECK(AT(0, ul_mod()), 0);
    CHECK(AT(0, ul_and()), 1);
    CHECK(AT(1, ul_and()), 0);
    CHECK(AT(1, ul_xor()), 3000000000UL);
    CHECK(AT(2, ul_xor()), 3000000001UL);
    ul = 3000000000UL;
    CHECK(AT(0, ul_or()), 3000000001UL);
    CHECK(AT(1, ul_or()), 3000000000UL);
    /* One left shift moves the single set bit into the top bit, across no further, so nothing is
       lost from the 32 bits. */
    ul = 0x40000000UL;
    CHECK(AT(2, ul_shl()), 0x80000000UL);
    CHECK(AT(1, ul_shl()), 0x40000000UL);
    /* The right shift must bring in a zero: 0x40000000, where copying the sign bit would give
       0xC0000000. */
    ul = 0x80000000UL;
    CHECK(AT(2, ul_shr()), 0x40000000UL);
    CHECK(AT(0, ul_shr()), 0x80000000UL);
    group_end();
}

static float fl_add(void) { return fl + (!pp[k & 3]); }
static float fl_sub(void) { return (gp[k] && k) - fl; }
static float fl_mul(void) { return (c_bytes[k] || k) * fl; }
/* The divisor is 1 only at k = 1, where the byte is 3, so this operator has a single check. */
static float fl_div(void) { return fl / (x_bytes[k % 4] == 3); }

static void beside_float(void)
{
    group_begin("relation values beside float");
    /* 2.5 and the results 3.5, -1.5 and -2.5 are exact in binary floating point, so rounding plays
       no part in the expected values. */
    fl = 2.5;
    CHECKF(AT(0, fl_add()), 3.5);
    CHECKF(AT(1, fl_add()), 2.5);
    CHECKF(AT(1, fl_sub()), -1.5);
    CHECKF(AT(0, fl_sub()), -2.5);
    CHECKF(AT(1, fl_mul()), 2.5);
    CHECKF(AT(0, fl_mul()), 0.0);
    CHECKF(AT(1, fl_div()), 2.5);
    group_end();
}

/* The index a register parameter, the operand another; the relation's value taken by a long
 * parameter, assigned, added in place and cast. */
static unsigned long code_at(unsigned char i, unsigned long x) { return x + (c_bytes[i % 4] == 3); }
/* The index is used without reduction, so calls with 5 and 6 read the upper half: x_bytes[6] is 9
   and gives 7 - 1 = 6, x_bytes[5] is 3 and leaves 7. */
static unsigned long xdata_at(unsigned char i, unsigned long x) { return x - (x_bytes[i] > 3); }
/* Returns its argument unchanged, so the check sees exactly what the conversion of the relation to
   the long parameter produced. */
static long take_long(long v) { return v; }
static float take_float(float v) { return v; }

static void other_places(void)
{
    long v;
    group_begin("relation values taken, assigned and cast");
    /* 5 % 4 is 1, whose byte 3 adds one; 6 % 4 is 2, whose byte 9 adds nothing. */
    CHECK(code_at(5, 0x10000UL), 0x10001UL);
    CHECK(code_at(6, 0x10000UL), 0x10000UL);
    CHECK(xdata_at(6, 7UL), 6UL);
    CHECK(xdata_at(5, 7UL), 7UL);
    /* The remaining checks read k directly instead of through AT, so this value must stay 1 to the
       end of the function; the byte at k is then 3. */
    k = 1;
    CHECK(take_long(d_bytes[k] == 3), 1L);
    CHECK(take_long(ip[k] != 3), 0L);
    CHECKF(take_float((x_bytes[k] > 0) + 0.5), 1.5);
    /* v carries over from step to step: -5 + 1 is -4, adding 3 < 9 gives -3, and subtracting !3,
       which is 0, leaves -3. */
    sl = -5L;
    v = sl + (p_bytes[k] == 3);
    CHECK(v, -4L);
    v += (cp[k] < 9);
    CHECK(v, -3L);
    v -= !gp[k];
    CHECK(v, -3L);
    /* The cast applies before the shift. Without it the relation would be a 16-bit int, which
       cannot be shifted by 31. */
    CHECK((unsigned long)(c_bytes[k] == 3) << 31, 0x80000000UL);
    CHECK((long)(xp[k + 1] > 3) * 100000L, 100000L);
    group_end();
}

void main(void)
{
    unsigned char i;
    /* This copy and the pointer assignments below must come before the groups, which read the
       arrays and pointers without setting them. */
    for (i = 0; i < 8; ++i) {
        x_bytes[i] = c_bytes[i];
        i_bytes[i] = c_bytes[i];
        p_bytes[i] = c_bytes[i];
        d_bytes[i] = c_bytes[i];
    }
    xp = x_bytes;
    cp = c_bytes;
    ip = i_bytes;
    pp = p_bytes;
    gp = d_bytes;
    prog_begin("relation_values: relations as operands beside every type");
    beside_signed_char();
    beside_unsigned_char();
    beside_int();
    beside_unsigned_int();
    beside_long();
    beside_unsigned_long();
    beside_float();
    other_places();
    prog_end();
}

/* Register assignment at the OPTIMIZE levels that keep values in register variables and DPTR:
 * each function is compiled at the level its fault showed at (#pragma OPTIMIZE), whatever the
 * level of the run (found by random programs; the expressions keep their generated casts, which
 * give the triples that showed the fault). */
#include "prog.h"

static unsigned char sel;
static unsigned int bits;
static signed char sel1, sel2, addend;
static signed char xdata bytes[4];

static int word;
static signed char narrow;
static unsigned int index;
static unsigned char shifted;
static unsigned char xdata ubytes[4];

static signed char wsel, wstep;
static int wat;
static int xdata words[8];

static unsigned char usel;
static int uidx;
static unsigned int uacc;
static signed char ures;
static unsigned int xdata uwords[8];

static signed char jsel, jx;
static unsigned char jmod, jzero;
static unsigned int jadd;
static int jidx, jmul, jhi;
static unsigned char xdata jbytes[8];

static unsigned char bsel, bhigh;
static int bidx;
static signed char xdata bbytes[4];

static unsigned char kflag;
static int ktotal;
static unsigned int xdata kwords[8];

static unsigned char rsel;
static signed char ridx;
static int rpick;
static unsigned int rmod;
static signed char xdata rbytes[8];
static int xdata rwords[8];

#ifndef __SDCC
#pragma OPTIMIZE(4)
#endif
/* p0 is a register variable in R2/R3; its copy into R4/R5 for the int multiply must wait until
 * the other operand, the widened v that sits there, has moved to R6/R7. */
static int multiply_register_variable(unsigned int p0, int p1)
{
    unsigned char v;
    v = (unsigned char)bytes[(unsigned char)sel & 3];
    bytes[(unsigned char)p1 & 3] = (signed char)((unsigned int)(int)((int)(int)(-17058) | (int)(int)bits) >> 6);
    sel = (unsigned char)((unsigned int)(unsigned int)((unsigned int)(unsigned int)((unsigned int)(unsigned int)bytes[(unsigned char)v & 3] << 14) >= (unsigned int)(unsigned int)((unsigned int)(unsigned int)bytes[(unsigned char)sel1 & 3] - (unsigned int)(unsigned int)1U)) - (unsigned int)(unsigned int)((unsigned int)(unsigned int)((unsigned int)(unsigned int)p0 * (unsigned int)(unsigned int)v) ^ (unsigned int)(unsigned int)((unsigned int)(unsigned int)127U ^ (unsigned int)(unsigned int)v)));
    return (int)((int)(int)((int)(int)((int)(int)p1 | (int)(int)sel1) + (int)(int)addend) | (int)(int)((int)(int)((unsigned int)(int)bytes[(unsigned char)sel2 & 3] >> 0) + (int)(int)((int)(int)sel2 + (int)(int)255)));
}

/* k is first set in one arm of an if: not set before every use, it lives in a register from the
 * function's entry; the STORE in the arm is a store into that register and holds no register of
 * its own (it held R1 with the variable: rounds without end, CANNOT OPTIMIZE FUNCTION). */
static void variable_set_in_one_arm(void)
{
    unsigned char k;
    if (kflag)
        k = 0;
    for (k = 0; k < 6; k++)
        ktotal = (int)(ktotal * k) + (int)(kwords[kflag & 7] > ktotal);
}

static long sself = 0x12345678L;
static float fself = 1.5;
static unsigned char scount;

/* A long or float local whose only use is its assignment to itself (l = l, csmith seed 7301234):
 * the store into the register variable was taken for a store through an address, which fills
 * R4..R7 before it sets the address up, so the variable found no register round after round
 * (CANNOT OPTIMIZE FUNCTION). */
static int long_assigned_to_itself(int v)
{
    long l = sself * 3;
    l = l;
    return v + 1;
}

static void float_assigned_to_itself(void)
{
    float l = fself;
    l = l;
    ++scount;
}

static long *address_after_self_assignment(void)
{
    long l = sself;
    l = l;
    return &sself;
}

static unsigned char read_second(void)
{
    return ubytes[1];
}

#ifndef __SDCC
#pragma OPTIMIZE(7)
#endif
/* The widened char needs a register pair while every pair holds a value: it does not take DPTR,
 * which would start register rounds without end (the function did not compile). */
static void all_pairs_taken(void)
{
    unsigned char c1;
    c1 = read_second();
    word = (int)((int)(int)((int)(int)((unsigned int)(int)shifted >> 4) & (int)(int)((unsigned int)(int)ubytes[(unsigned char)shifted & 3] >> 6)) ^ (int)(int)((int)(int)c1 ^ (int)(int)((int)(int)narrow | (int)(int)ubytes[(unsigned char)index & 3])));
}

#ifndef __SDCC
#pragma OPTIMIZE(7)
#endif
static int constant_call(unsigned char p0, unsigned char p1)
{
    unsigned char v;
    v = (unsigned char)((unsigned int)(unsigned int)((unsigned int)(unsigned int)0U > (unsigned int)(unsigned int)p0) * (unsigned int)(unsigned int)((unsigned int)(unsigned int)words[(unsigned char)wsel & 7] & (unsigned int)(unsigned int)p1));
    return (int)(-(int)(int)(-(int)(int)(~(int)(int)128)));
}

/* An element read through DPTR that the multiply wants in R4/R5 holds that pair up to the
 * multiply: 1 - wstep is not computed into it. */
static void element_products(void)
{
    unsigned char i, j;
    int c0;
    j = 0;
    for (i = 0; i < 4; i++) {
        words[(unsigned char)wsel & 7] = (int)((int)(int)((int)(int)wsel < (int)(int)words[(unsigned char)wstep & 7]) ^ (int)(int)((unsigned int)(int)wsel % 1U));
        c0 = constant_call((unsigned char)0, (unsigned char)wstep);
        words[(unsigned char)wat & 7] = (int)c0;
    }
    words[(unsigned char)wat & 7] = (int)((int)(int)((int)(int)words[(unsigned char)wstep & 7] ^ (int)(int)j) == (int)(int)((int)(int)wsel | (int)(int)wstep));
    wstep = (signed char)((int)(int)((int)(int)(-(int)(int)words[(unsigned char)wstep & 7]) * (int)(int)wat) - (int)(int)(~(int)(int)3));
    for (i = 0; i < 6; i++) {
        words[(unsigned char)wstep & 7] = (int)((int)(int)(-(int)(int)words[(unsigned char)wsel & 7]) * (int)(int)((int)(int)2 * (int)(int)0));
        words[(unsigned char)wat & 7] = (int)((int)(int)((int)(int)1 - (int)(int)wstep) * (int)(int)words[(unsigned char)wstep & 7]);
    }
}

#ifndef __SDCC
#pragma OPTIMIZE(5)
#endif
static unsigned char byte_constant(unsigned int p0)
{
    unsigned char v;
    v = (unsigned char)(~(unsigned int)(unsigned int)((unsigned int)(unsigned int)p0 <= (unsigned int)(unsigned int)uidx));
    return (unsigned char)((unsigned int)(unsigned int)(~(unsigned int)(unsigned int)((unsigned int)(unsigned int)42780U << 6)) >> 9);
}

static signed char scaled_store(void)
{
    unsigned char c0;
    unsigned char c2;
    c0 = byte_constant((unsigned int)128U);
    c2 = byte_constant((unsigned int)0U);
    uacc = (unsigned int)((unsigned int)(unsigned int)c2 * (unsigned int)(unsigned int)((unsigned int)(unsigned int)((unsigned int)(unsigned int)38265U * (unsigned int)(unsigned int)uacc) >> 13));
    uwords[(unsigned char)uacc & 7] = (unsigned int)56931U;
    return (signed char)ures;
}

/* uwords[j & 7] is computed once for two statements and pushed over a run-time call; a value
 * pushed before it comes off the stack first, and it is set aside and pushed back meanwhile. */
static void pushed_index_reused(void)
{
    unsigned char j;
    signed char c0;
    signed char c5;
    j = 0;
    uwords[(unsigned char)uacc & 7] = (unsigned int)((unsigned int)(unsigned int)((unsigned int)(unsigned int)uacc << 3) * (unsigned int)(unsigned int)ures);
    uwords[(unsigned char)uidx & 7] = (unsigned int)2U;
    j = (unsigned char)((unsigned int)(unsigned int)((unsigned int)(unsigned int)uwords[(unsigned char)usel & 7] | (unsigned int)(unsigned int)j) << 1);
    c0 = scaled_store();
    usel = (unsigned char)((unsigned int)(unsigned int)((unsigned int)(unsigned int)usel << 10) - (unsigned int)(unsigned int)((unsigned int)(unsigned int)0U > (unsigned int)(unsigned int)((unsigned int)(unsigned int)uwords[(unsigned char)uidx & 7] > (unsigned int)(unsigned int)uwords[(unsigned char)j & 7])));
    ures = (signed char)((int)(int)uwords[(unsigned char)j & 7] ^ (int)(int)((int)(int)((int)(int)uidx ^ (int)(int)uacc) * (int)(int)((unsigned int)(int)uidx << 10)));
    c5 = scaled_store();
    uacc = (unsigned int)(-(unsigned int)(unsigned int)((unsigned int)(unsigned int)((unsigned int)(unsigned int)uwords[(unsigned char)uidx & 7] + (unsigned int)(unsigned int)uidx) * (unsigned int)(unsigned int)c5));
}

static unsigned char difference_test(unsigned int p0)
{
    return (unsigned char)((unsigned int)(unsigned int)((unsigned int)(unsigned int)((unsigned int)(unsigned int)1U * (unsigned int)(unsigned int)jbytes[(unsigned char)p0 & 7]) - (unsigned int)(unsigned int)((unsigned int)(unsigned int)jzero * (unsigned int)(unsigned int)jbytes[(unsigned char)jhi & 7])) != (unsigned int)(unsigned int)255U);
}

/* jsel is a conditional's value that the next statement reads again: pushed behind the join
 * label, where both arms have left it in R7, not at the end of the last arm. */
static void conditional_value_reused(void)
{
    unsigned char j;
    unsigned char c0;
    j = 0;
    jsel = (signed char)((int)(int)((unsigned int)(int)((int)(int)j & (int)(int)jhi) / 16U) <= (int)(int)((int)(int)((int)(int)jbytes[(unsigned char)jidx & 7] * (int)(int)jmul) * (int)(int)((unsigned int)(int)j / 255U)));
    if ((int)((int)(int)((unsigned int)(int)jmod % 7U) + (int)(int)((unsigned int)(int)jsel >> 7))) {
        jbytes[(unsigned char)jhi & 7] = (unsigned char)((unsigned int)(unsigned int)((unsigned int)(unsigned int)jbytes[(unsigned char)jidx & 7] / 3U) ^ (unsigned int)(unsigned int)jx);
    } else {
        c0 = difference_test((unsigned int)jzero);
        jbytes[(unsigned char)jx & 7] = (unsigned char)c0;
    }
    jbytes[(unsigned char)jx & 7] = (unsigned char)((unsigned int)(unsigned int)((unsigned int)(unsigned int)jx + (unsigned int)(unsigned int)jadd) == (unsigned int)(unsigned int)26134U);
}

/* bidx & 3 is computed for the first statement and used again in the else arm only: it keeps a
 * register through the shift between (pushed, it would stay on the stack when the then arm is
 * taken, and the return would go astray). */
static unsigned int index_in_one_arm(int p0, unsigned char p1)
{
    int v;
    v = (int)p1;
    bbytes[(unsigned char)bidx & 3] = (signed char)bsel;
    if ((int)((int)(int)((int)(int)bsel & (int)(int)bidx) + (int)(int)((unsigned int)(int)bidx >> 13))) {
    } else {
        p0 = (int)((int)(int)((int)(int)((int)(int)bhigh ^ (int)(int)bsel) < (int)(int)((int)(int)bbytes[(unsigned char)bidx & 3] ^ (int)(int)p0)) + (int)(int)p1);
    }
    return (unsigned int)p0;
}

static int sum_mod_ten(void)
{
    rmod = (unsigned int)((unsigned int)(unsigned int)((unsigned int)(unsigned int)rsel + (unsigned int)(unsigned int)rpick) % 10U);
    return (int)rsel;
}

/* ridx & 7 is computed once for two statements and pushed over ?C?UIDIV; read again for the
 * first store, it comes back into a register that the remainder does not hold. */
static void index_over_remainder(void)
{
    int c0;
    c0 = sum_mod_ten();
    rbytes[(unsigned char)ridx & 7] = (signed char)((unsigned int)(int)(-(int)(int)rwords[(unsigned char)ridx & 7]) % 255U);
    rwords[(unsigned char)ridx & 7] = (int)((unsigned int)(int)rbytes[(unsigned char)rpick & 7] >> 1);
}

/* A compare of constants folds to an int constant that the function returns as a char: made in
 * R7 alone, not as a word whose low byte would land beyond R7. */
static signed char folded_compare(void)
{
    return (signed char)((int)(~(int)(~(int)128)) >= (int)128);
}

static unsigned char folded_low_byte(void)
{
    return (unsigned char)((int)(~(int)0x1200) & (int)0x3FF);
}

void main(void)
{
    int r;
    prog_begin("register_rounds: values in register variables and register pairs");

    group_begin("register variable multiplied at OPTIMIZE(4)");
    sel = 128;
    bits = 7;
    sel1 = 1;
    sel2 = 2;
    addend = 3;
    bytes[0] = bytes[1] = bytes[2] = bytes[3] = 2;
    r = multiply_register_variable(1, 2);
    /* v = bytes[0] = 2; bytes[2] = (0BD5EH | 7) >> 6 = 2F5H, as a char 0F5H (-11);
     * sel = ((0FFF5H << 14) >= bytes[1] - 1) - ((1 * 2) ^ (127 ^ 2)) = 1 - 127 = 0FF82H -> 82H;
     * result = ((2 | 1) + 3) | (0FFF5H + (2 + 255)) = 6 | 0F6H = 0F6H. */
    CHECK(bytes[2], -11);
    CHECK(sel, 0x82);
    CHECK(r, 0xF6);
    group_end();

    group_begin("variable set in one arm at OPTIMIZE(4)");
    for (r = 0; r < 8; ++r)
        kwords[r] = 5;
    kflag = 1;
    ktotal = 0;
    variable_set_in_one_arm();
    /* ktotal = 0 * 0 + (5 > 0) = 1, 1 * 1 + 1 = 2, 2 * 2 + 1 = 5, 5 * 3 + 0 = 15, 60, 300. */
    CHECK(ktotal, 300);
    kflag = 0;
    ktotal = 1;
    kwords[0] = 2;
    variable_set_in_one_arm();
    /* 0 + 1 = 1, 1 + 1 = 2, 4 + 0 = 4, 12, 48, 240. */
    CHECK(ktotal, 240);
    group_end();

    group_begin("locals assigned to themselves at OPTIMIZE(4)");
    CHECK(long_assigned_to_itself(41), 42);
    scount = 0;
    float_assigned_to_itself();
    CHECK(scount, 1);
    CHECK(address_after_self_assignment() == &sself, 1);
    group_end();

    group_begin("int value with every pair taken at OPTIMIZE(7)");
    ubytes[0] = 0x80;
    ubytes[1] = 0x0F;
    shifted = 0x30;
    index = 1;
    narrow = 127;
    all_pairs_taken();
    /* (30H >> 4) & (80H >> 6) = 3 & 2 = 2; 0FH ^ (127 | 0FH) = 70H; 2 ^ 70H = 72H. */
    CHECK(word, 0x72);
    narrow = -2;
    index = 0;
    all_pairs_taken();
    /* 0FH ^ (0FFFEH | 80H) = 0FH ^ 0FFFEH = 0FFF1H; 2 ^ 0FFF1H = 0FFF3H. */
    CHECK(word, -13);
    group_end();

    group_begin("element read into a pair at OPTIMIZE(7)");
    wsel = 127;
    wstep = 2;
    wat = 1;
    for (r = 0; r < 8; ++r)
        words[r] = 20449;
    element_products();
    /* The first loop: words[7] = (127 < 20449) ^ 0 = 1, words[1] = ~128 = -129; then
     * words[1] = (20449 == 127) = 0, wstep = (char)(-20449 * 1 + 4) = (char)0B023H = 23H; the
     * second loop: words[3] = 0, words[1] = (1 - 35) * words[3] = 0. */
    CHECK(wstep, 35);
    CHECK(words[1], 0);
    CHECK(words[3], 0);
    CHECK(words[7], 1);
    CHECK(words[6], 20449);
    group_end();

    group_begin("index pushed over a call at OPTIMIZE(5)");
    usel = 147;
    uidx = 3;
    uacc = 7;
    ures = 3;
    for (r = 0; r < 8; ++r)
        uwords[r] = 0;
    pushed_index_reused();
    /* uwords[7] = 56 * 3 = 168, uwords[3] = 2, j = 2 << 1 = 4; the call makes
     * uacc = 28 * ((38265 * 7) >> 13) = 28 * (164FH >> 13) = 0 and uwords[0] = 56931;
     * usel = (char)(147 << 10) - (0 > (2 > 0)) = 0; ures = (char)(0 ^ (3 * 0C00H)) = (char)2400H = 0;
     * the second call returns ures = 0, so uacc = -((2 + 3) * 0) = 0. */
    CHECK(usel, 0);
    CHECK(ures, 0);
    CHECK(uacc, 0);
    CHECK(uwords[0], 0xDE63);
    CHECK(uwords[3], 2);
    CHECK(uwords[7], 168);
    group_end();

    group_begin("conditional value pushed at OPTIMIZE(5)");
    jsel = 3;
    jmod = 2;
    jadd = 127;
    jidx = 3;
    jx = 3;
    jmul = 20045;
    jzero = 0;
    jhi = 128;
    for (r = 0; r < 8; ++r)
        jbytes[r] = 0;
    conditional_value_reused();
    /* jsel = ((0 & 128) / 16 <= jbytes[3] * 20045 * (0 / 255)) = 1; 2 % 7 + (1 >> 7) is not 0, so
     * jbytes[0] = jbytes[3] / 3 ^ 3 = 3; jbytes[3] = (3 + 127 == 26134) = 0. */
    CHECK(jsel, 1);
    CHECK(jbytes[0], 3);
    CHECK(jbytes[3], 0);
    group_end();

    group_begin("index kept over a branch at OPTIMIZE(5)");
    bsel = 7;
    bidx = 1;
    bhigh = 128;
    bbytes[0] = bbytes[1] = bbytes[2] = bbytes[3] = -1;
    /* bbytes[1] = 7; 7 & 1 + (1 >> 13) = 1: the then arm, p0 returned as it came. */
    CHECK(index_in_one_arm(-3, 185), 0xFFFD);
    CHECK(bbytes[1], 7);
    bidx = 2;
    /* bbytes[2] = 7; 7 & 2 + 0 = 2: the then arm again. */
    CHECK(index_in_one_arm(100, 185), 100);
    bsel = 8;
    /* bbytes[2] = 8; 8 & 2 = 0: the else arm, p0 = ((128 ^ 8) < (8 ^ 5)) + 185 = 185. */
    CHECK(index_in_one_arm(5, 185), 185);
    CHECK(bbytes[2], 8);
    group_end();

    group_begin("index pushed over a remainder at OPTIMIZE(5)");
    rsel = 255;
    ridx = 1;
    rpick = 3;
    for (r = 0; r < 8; ++r) {
        rbytes[r] = 3;
        rwords[r] = 0;
    }
    index_over_remainder();
    /* rbytes[1] = (unsigned)-rwords[1] % 255 = 0; rwords[1] = rbytes[3] >> 1 = 1. */
    CHECK(rbytes[1], 0);
    CHECK(rwords[1], 1);
    CHECK(rmod, 8);
    group_end();

    group_begin("folded constant returned as a char");
    CHECK(folded_compare(), 1);
    /* ~1200H & 3FFH = 0EDFFH & 3FFH = 1FFH, as a char 0FFH. */
    CHECK(folded_low_byte(), 0xFF);
    group_end();

    prog_end();
}

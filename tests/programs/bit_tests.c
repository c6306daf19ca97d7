/* An AND with a one-bit constant that only feeds a test of that bit: `if (x & 0x08)`,
 * `if (!(x & 0x80))`, `(x & m) == m`, `(bit)(c & 4)`. tamsk loads only the byte that holds the bit
 * and tests it in A (JB/JNB ACC.k, MOV C,ACC.k, RRC A, RLC A). Chars and ints, signed and
 * unsigned, in DATA, IDATA and XDATA, as parameters and as register variables of a loop, bits 0,
 * 3, 7, 8, 10 and 15, each also negated; longs (bits 0, 8, 15, 16, 31) keep their whole AND. Each
 * test answers 1 (bit set) or 2 (clear), a negated test 3 (bit clear) or 4 (set). The bits of
 * the values are written out by hand in the tables below. */
#include "prog.h"

unsigned char data cd;
signed char data sd;
unsigned char idata ci;
unsigned char xdata cx;
unsigned int data ud;
int data id;
unsigned int idata ui;
int xdata ix;
long data ld;
unsigned long xdata lx;
bit bitv;

/* A function that answers `yes` when its test holds, else `no`. */
#define TEST_FUNCTION(name, param, test, yes, no)                                                     \
    static unsigned char name(param)                                                                  \
    {                                                                                                 \
        if (test)                                                                                     \
            return yes;                                                                               \
        return no;                                                                                    \
    }
#define IF_SET(name, param, test) TEST_FUNCTION(name, param, test, 1, 2)
#define IF_CLEAR(name, param, test) TEST_FUNCTION(name, param, test, 3, 4)
#define TO_BIT(name, param, masked)                                                                   \
    static unsigned char name(param)                                                                  \
    {                                                                                                 \
        bitv = (bit)(masked);                                                                         \
        if (bitv)                                                                                     \
            return 1;                                                                                 \
        return 2;                                                                                     \
    }

/* Chars. */
IF_SET(c_data_0, void, cd & 0x01)
IF_SET(c_data_7, void, cd & 0x80)
IF_CLEAR(c_data_not3, void, !(cd & 0x08))
IF_SET(c_data_eq7, void, (cd & 0x80) == 0x80)
IF_CLEAR(c_data_ne0, void, (cd & 0x01) != 0x01)
IF_SET(s_data_7, void, sd & 0x80)
IF_CLEAR(s_data_not0, void, !(sd & 0x01))
IF_SET(c_idata_3, void, ci & 0x08)
IF_CLEAR(c_idata_not7, void, !(ci & 0x80))
IF_SET(c_xdata_0, void, cx & 0x01)
IF_CLEAR(c_xdata_not7, void, (cx & 0x80) == 0)
IF_SET(c_param_7, unsigned char p, p & 0x80)
IF_CLEAR(c_param_not0, unsigned char p, !(p & 0x01))
IF_SET(s_param_3, signed char p, p & 0x08)

/* Ints. */
IF_SET(u_data_0, void, ud & 0x0001)
IF_SET(u_data_7, void, ud & 0x0080)
IF_SET(u_data_8, void, ud & 0x0100)
IF_SET(u_data_15, void, ud & 0x8000)
IF_CLEAR(i_data_not15, void, !(id & 0x8000))
IF_CLEAR(i_data_not8, void, (id & 0x0100) == 0)
IF_SET(u_idata_10, void, ui & 0x0400)
IF_CLEAR(u_idata_not7, void, !(ui & 0x0080))
IF_SET(i_xdata_8, void, ix & 0x0100)
IF_CLEAR(i_xdata_not0, void, !(ix & 0x0001))
IF_SET(u_param_15, unsigned int p, p & 0x8000)
IF_SET(u_param_eq8, unsigned int p, (p & 0x0100) == 0x0100)
IF_CLEAR(i_param_not0, int p, !(p & 0x0001))
IF_SET(i_param_7, int p, p & 0x0080)

/* Longs. */
IF_SET(l_data_0, void, ld & 0x00000001L)
IF_SET(l_data_16, void, ld & 0x00010000L)
IF_SET(l_data_31, void, ld & 0x80000000L)
IF_CLEAR(l_xdata_not15, void, !(lx & 0x00008000L))
IF_SET(l_param_8, long p, p & 0x00000100L)

/* Conversions to bit. */
TO_BIT(c_bit_0, void, cd & 0x01)
TO_BIT(c_bit_3, void, cd & 0x08)
TO_BIT(c_bit_7, void, cd & 0x80)
TO_BIT(c_xdata_bit_7, void, cx & 0x80)
TO_BIT(u_bit_0, void, ud & 0x0001)
TO_BIT(u_bit_8, void, ud & 0x0100)
TO_BIT(u_bit_15, void, ud & 0x8000)
TO_BIT(i_param_bit_10, int p, p & 0x0400)

static bit ret_bit_7(unsigned char p)
{
    return p & 0x80;
}

/* Register variables of a loop: the set bits of a char counted from bit 0, the clear bits of an
 * int counted from bit 15. */
static unsigned char count_set(unsigned char p)
{
    unsigned char n = 0, k;
    for (k = 0; k < 8; k++) {
        if (p & 0x01)
            n++;
        p >>= 1;
    }
    return n;
}

static unsigned char count_clear(unsigned int p)
{
    unsigned char n = 0, k;
    for (k = 0; k < 16; k++) {
        if (!(p & 0x8000))
            n++;
        p <<= 1;
    }
    return n;
}

#define VALUES 8
static const unsigned int code values[VALUES] = {0x0000, 0x0001, 0x0080, 0x0100, 0x8000, 0xFFFF, 0x7F7E, 0x5AA5};
/* Per value, whether bit 0, 3, 7, 8, 10 and 15 is set. */
static const unsigned char code bit0[VALUES] = {0, 1, 0, 0, 0, 1, 0, 1};
static const unsigned char code bit3[VALUES] = {0, 0, 0, 0, 0, 1, 1, 0};
static const unsigned char code bit7[VALUES] = {0, 0, 1, 0, 0, 1, 0, 1};
static const unsigned char code bit8[VALUES] = {0, 0, 0, 1, 0, 1, 1, 0};
static const unsigned char code bit10[VALUES] = {0, 0, 0, 0, 0, 1, 1, 0};
static const unsigned char code bit15[VALUES] = {0, 0, 0, 0, 1, 1, 0, 0};
/* Per value, the set bits of its low byte and the clear bits of the whole int. */
static const unsigned char code low_set[VALUES] = {0, 1, 1, 0, 0, 8, 6, 4};
static const unsigned char code word_clear[VALUES] = {16, 15, 15, 15, 15, 0, 3, 8};

#define SET(b) ((b) ? 1 : 2)
#define CLEAR(b) ((b) ? 4 : 3)

void main(void)
{
    unsigned char i;
    unsigned int v;
    unsigned long lv;
    prog_begin("bit tests of an and with one bit");
    group_begin("char");
    for (i = 0; i < VALUES; i++) {
        case_begin(i);
        v = values[i];
        cd = (unsigned char)v;
        sd = (signed char)v;
        ci = (unsigned char)v;
        cx = (unsigned char)v;
        CHECK(c_data_0(), SET(bit0[i]));
        CHECK(c_data_7(), SET(bit7[i]));
        CHECK(c_data_not3(), CLEAR(bit3[i]));
        CHECK(c_data_eq7(), SET(bit7[i]));
        CHECK(c_data_ne0(), CLEAR(bit0[i]));
        CHECK(s_data_7(), SET(bit7[i]));
        CHECK(s_data_not0(), CLEAR(bit0[i]));
        CHECK(c_idata_3(), SET(bit3[i]));
        CHECK(c_idata_not7(), CLEAR(bit7[i]));
        CHECK(c_xdata_0(), SET(bit0[i]));
        CHECK(c_xdata_not7(), CLEAR(bit7[i]));
        CHECK(c_param_7((unsigned char)v), SET(bit7[i]));
        CHECK(c_param_not0((unsigned char)v), CLEAR(bit0[i]));
        CHECK(s_param_3((signed char)v), SET(bit3[i]));
        CHECK(count_set((unsigned char)v), low_set[i]);
    }
    group_end();
    group_begin("int");
    for (i = 0; i < VALUES; i++) {
        case_begin(i);
        v = values[i];
        ud = v;
        id = (int)v;
        ui = v;
        ix = (int)v;
        CHECK(u_data_0(), SET(bit0[i]));
        CHECK(u_data_7(), SET(bit7[i]));
        CHECK(u_data_8(), SET(bit8[i]));
        CHECK(u_data_15(), SET(bit15[i]));
        CHECK(i_data_not15(), CLEAR(bit15[i]));
        CHECK(i_data_not8(), CLEAR(bit8[i]));
        CHECK(u_idata_10(), SET(bit10[i]));
        CHECK(u_idata_not7(), CLEAR(bit7[i]));
        CHECK(i_xdata_8(), SET(bit8[i]));
        CHECK(i_xdata_not0(), CLEAR(bit0[i]));
        CHECK(u_param_15(v), SET(bit15[i]));
        CHECK(u_param_eq8(v), SET(bit8[i]));
        CHECK(i_param_not0((int)v), CLEAR(bit0[i]));
        CHECK(i_param_7((int)v), SET(bit7[i]));
        CHECK(count_clear(v), word_clear[i]);
    }
    group_end();
    group_begin("long");
    for (i = 0; i < VALUES; i++) {
        case_begin(i);
        /* The value in both halves: bit 16 is bit 0 again, bit 31 bit 15. */
        lv = (unsigned long)values[i] << 16 | values[i];
        ld = (long)lv;
        lx = lv;
        CHECK(l_data_0(), SET(bit0[i]));
        CHECK(l_data_16(), SET(bit0[i]));
        CHECK(l_data_31(), SET(bit15[i]));
        CHECK(l_xdata_not15(), CLEAR(bit15[i]));
        CHECK(l_param_8((long)lv), SET(bit8[i]));
    }
    group_end();
    group_begin("to bit");
    for (i = 0; i < VALUES; i++) {
        case_begin(i);
        v = values[i];
        cd = (unsigned char)v;
        cx = (unsigned char)v;
        ud = v;
        CHECK(c_bit_0(), SET(bit0[i]));
        CHECK(c_bit_3(), SET(bit3[i]));
        CHECK(c_bit_7(), SET(bit7[i]));
        CHECK(c_xdata_bit_7(), SET(bit7[i]));
        CHECK(u_bit_0(), SET(bit0[i]));
        CHECK(u_bit_8(), SET(bit8[i]));
        CHECK(u_bit_15(), SET(bit15[i]));
        CHECK(i_param_bit_10((int)v), SET(bit10[i]));
        CHECK(ret_bit_7((unsigned char)v), bit7[i]);
    }
    group_end();
    prog_end();
}

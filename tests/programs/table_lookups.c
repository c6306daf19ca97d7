/* Lookup tables indexed by a byte that is itself read from memory: a byte table in DATA, IDATA,
 * PDATA, XDATA or CODE indexed by a byte read from XDATA, CODE or IDATA (m[v[t]]), a priority
 * mask set through a table of structures in XDATA (ready[tasks[i].prio] |= mask), and a segment
 * pattern stored through a CODE table (seg[pattern[d]] = d). The index is read into a register
 * before the table's address takes the pointer register (the read once took the pointer register
 * itself for the index: an internal error, or the wrong element from IDATA).
 * Rows picked by a character or a counter with a constant part (font[ch - 'A'][col],
 * table[c - '0'], rows[c + 1], rows[c - 1]) with an unsigned and a signed char c, elements of 1,
 * 2 and 4 bytes and a structure, in CODE, XDATA, DATA, IDATA and PDATA, read, written and
 * updated, and of member arrays and arrays beyond 256 bytes: the constant part moves into the
 * table's address and the rest of the index keeps C's int value (the character constant is an
 * unsigned char whose negation once counted as 191, and a negative signed char once added its
 * byte unsigned: around[k + 4] with k = -2). */
#include "prog.h"

static unsigned char xdata xindex[4] = {3, 0, 2, 1};
static unsigned char code cindex[4] = {2, 3, 1, 0};
static unsigned char idata iindex[4] = {1, 2, 3, 0};
static int xdata windex[2] = {1, 3};

static unsigned char data dtable[4] = {10, 11, 12, 13};
static unsigned char idata itable[4] = {20, 21, 22, 23};
static unsigned char pdata ptable[4] = {30, 31, 32, 33};
static unsigned char xdata xtable[4] = {40, 41, 42, 43};
static unsigned char code ctable[4] = {50, 51, 52, 53};
static int xdata wtable[4] = {-1, 1000, -1000, 32767};
static unsigned char t;

struct task {
    unsigned char prio;
    unsigned char state;
};
static struct task xdata tasks[4] = {{2, 0}, {0, 0}, {3, 0}, {2, 0}};
static unsigned char ready[4];
static unsigned char seg[4];

static unsigned char from_xdata(unsigned char i) { return dtable[xindex[i]]; }
static unsigned char idata_from_code(unsigned char i) { return itable[cindex[i]]; }
static unsigned char pdata_from_xdata(unsigned char i) { return ptable[xindex[i]]; }
static unsigned char xdata_from_xdata(unsigned char i) { return xtable[xindex[i]]; }
static unsigned char code_from_code(unsigned char i) { return ctable[cindex[i]]; }
static unsigned char idata_from_idata(void) { return itable[iindex[t]]; }
static unsigned char xdata_from_idata(void) { return xtable[iindex[t]]; }
static int words_from_xdata(unsigned char i) { return wtable[xindex[i]]; }
static unsigned char by_word_index(unsigned char i) { return xtable[windex[i]]; }
static void set_ready(unsigned char i) { ready[tasks[i].prio] |= (unsigned char)(1 << i); }
static void show(unsigned char d) { seg[cindex[d]] = d; }

static void lookups(void)
{
    unsigned char i;
    group_begin("tables indexed by a byte read from memory");
    CHECK(from_xdata(0), 13);
    CHECK(idata_from_code(1), 23);
    CHECK(pdata_from_xdata(2), 32);
    CHECK(xdata_from_xdata(3), 41);
    CHECK(code_from_code(0), 52);
    t = 2;
    CHECK(idata_from_idata(), 23);
    t = 3;
    CHECK(xdata_from_idata(), 40);
    CHECK(words_from_xdata(1), -1);
    CHECK(words_from_xdata(2), -1000);
    CHECK(by_word_index(1), 43);
    for (i = 0; i < 4; i++) set_ready(i);
    CHECK(ready[0], 0x02);
    CHECK(ready[2], 0x09);
    CHECK(ready[3], 0x04);
    for (i = 0; i < 4; i++) show(i);
    CHECK(seg[0], 3);
    CHECK(seg[1], 2);
    CHECK(seg[2], 0);
    CHECK(seg[3], 1);
    group_end();
}

typedef unsigned char u8;
typedef signed char s8;

struct cell {
    u8 tag;
    int v;
};

static const u8 code glyphs[3][4] = {{0x11, 0x12, 0x13, 0x14}, {0x21, 0x22, 0x23, 0x24}, {0x31, 0x32, 0x33, 0x34}};
static const int code cwords[3][3] = {{-100, 101, 102}, {-200, 201, 202}, {-300, 301, 302}};
static const u8 code digits[4] = {0x3F, 0x06, 0x5B, 0x4F};
static int xdata xwords[3][3];
static long idata ilongs[3][2];
static struct cell pdata pcells[3][2];
static u8 data dbytes[3][4];
static int xdata around[9] = {100, 101, 102, 103, 104, 105, 106, 107, 108};
static long xdata xlongs[5] = {-1000, -2000, -3000, -4000, -5000};

/* The row's character or counter and the column, set by a call so that no level folds them. */
static u8 uc, col;
static s8 sc;

static void pick(u8 u, s8 s, u8 j)
{
    uc = u;
    sc = s;
    col = j;
}

/* Each table read at row c - 'A', c - '0', c + 1 and c - 1 of an unsigned and a signed char, the
 * column a variable or a constant. */
#define ROW_READERS(T, E, N)                                                                       \
    static E N##_ua(void) { return T[uc - 'A'][col]; }                                             \
    static E N##_sa(void) { return T[sc - 'A'][col]; }                                             \
    static E N##_u0(void) { return T[uc - '0'][1]; }                                               \
    static E N##_s0(void) { return T[sc - '0'][1]; }                                               \
    static E N##_up(void) { return T[uc + 1][col]; }                                               \
    static E N##_sp(void) { return T[sc + 1][col]; }                                               \
    static E N##_um(void) { return T[uc - 1][1]; }                                                 \
    static E N##_sm(void) { return T[sc - 1][1]; }

ROW_READERS(glyphs, u8, glyph)
ROW_READERS(cwords, int, cword)
ROW_READERS(xwords, int, xword)
ROW_READERS(ilongs, long, ilong)
ROW_READERS(dbytes, u8, dbyte)

static int pcell_ua(void) { return pcells[uc - 'A'][col].v; }
static int pcell_sa(void) { return pcells[sc - 'A'][col].v; }
static int pcell_s0(void) { return pcells[sc - '0'][1].v; }
static int pcell_sp(void) { return pcells[sc + 1][col].v; }
static int pcell_um(void) { return pcells[uc - 1][1].v; }
static u8 digit(void) { return digits[uc - '0']; }
static u8 sdigit(void) { return digits[sc - '0']; }
static int near_sp(void) { return around[sc + 4]; }
static int near_ps(void) { return around[4 + sc]; }
static int near_sm(void) { return around[sc - 1]; }
static long far_sp(void) { return xlongs[sc + 3]; }
/* The signed char as a register parameter. */
static int near_param(s8 k) { return around[k + 6]; }

/* Rows of a member array, reached directly and through a 2-byte and a generic pointer, of an
 * array beyond 256 bytes, and index forms around the character. */
struct rec {
    u8 tag;
    int arr[5];
};
static struct rec xdata rec1 = {7, {50, 51, 52, 53, 54}};
static struct rec xdata *recx;
static struct rec *recg;
static int xdata wide[300];

static int rec_sp(void) { return rec1.arr[sc + 2]; }
static int recx_sp(void) { return recx->arr[sc + 3]; }
static int recg_sp(void) { return recg->arr[sc + 3]; }
static int wide_up(void) { return wide[uc + 200]; }
static int wide_sp(void) { return wide[sc + 200]; }
static int cast_ua(void) { return around[(u8)(uc - 'A')]; }
static int next_ua(void) { return around[uc - 'A' + 1]; }
static int from_ua(void) { return around['C' - uc]; }
static int both_rows(void) { return cwords[uc - 'A'][sc + 2]; }
static int two_sp(void) { return around[sc + 4] + around[sc + 5]; }

/* Written and updated at such rows. */
static void xword_set(void) { xwords[sc + 1][col] = 1234; }
static void xword_add(void) { xwords[uc - 'A'][2] += 300; }
static void ilong_set(void) { ilongs[sc - 'A'][col] = 70000L; }
static void ilong_sub(void) { ilongs[sc + 1][1] -= 5; }
static void pcell_set(void) { pcells[sc - '0'][col].v = -7; }
static void pcell_add(void) { pcells[sc + 2][col].v += 1000; }
static void dbyte_set(void) { dbytes[uc - 1][col] = 0x5A; }
static void dbyte_or(void) { dbytes[sc + 1][3] |= 0x40; }
static void near_add(void) { around[sc + 4] += 50; }
static void far_set(void) { xlongs[sc + 3] = 123456L; }

static void fill_rows(void)
{
    u8 r, j;
    for (r = 0; r < 3; r++)
        for (j = 0; j < 4; j++) {
            if (j < 3) xwords[r][j] = (int)(r * 10 + j) - 1000;
            if (j < 2) {
                ilongs[r][j] = (long)(r * 10 + j) * -100000L;
                pcells[r][j].tag = (u8)(r * 2 + j);
                pcells[r][j].v = (int)(r * 10 + j) + 500;
            }
            dbytes[r][j] = (u8)(0x80 + r * 0x10 + j);
        }
}

static void rows_read(void)
{
    group_begin("rows at a character or a counter with a constant part, read");
    fill_rows();
    pick('C', 'B', 1);
    CHECK(glyph_ua(), 0x32);
    CHECK(glyph_sa(), 0x22);
    CHECK(cword_ua(), 301);
    CHECK(cword_sa(), 201);
    CHECK(xword_ua(), -979);
    CHECK(xword_sa(), -989);
    CHECK(ilong_ua(), -2100000L);
    CHECK(ilong_sa(), -1100000L);
    CHECK(dbyte_ua(), 0xA1);
    CHECK(dbyte_sa(), 0x91);
    CHECK(pcell_ua(), 521);
    CHECK(pcell_sa(), 511);
    pick('A', 'C', 0);
    CHECK(glyph_ua(), 0x11);
    CHECK(glyph_sa(), 0x31);
    CHECK(cword_ua(), -100);
    CHECK(cword_sa(), -300);
    CHECK(xword_ua(), -1000);
    CHECK(xword_sa(), -980);
    CHECK(ilong_ua(), 0);
    CHECK(ilong_sa(), -2000000L);
    CHECK(dbyte_ua(), 0x80);
    CHECK(dbyte_sa(), 0xA0);
    CHECK(pcell_ua(), 500);
    CHECK(pcell_sa(), 520);
    pick('2', '1', 0);
    CHECK(glyph_u0(), 0x32);
    CHECK(glyph_s0(), 0x22);
    CHECK(cword_u0(), 301);
    CHECK(cword_s0(), 201);
    CHECK(xword_u0(), -979);
    CHECK(xword_s0(), -989);
    CHECK(ilong_u0(), -2100000L);
    CHECK(ilong_s0(), -1100000L);
    CHECK(dbyte_u0(), 0xA1);
    CHECK(dbyte_s0(), 0x91);
    CHECK(pcell_s0(), 511);
    CHECK(digit(), 0x5B);
    CHECK(sdigit(), 0x06);
    pick(1, -1, 2);
    CHECK(glyph_up(), 0x33);
    CHECK(glyph_sp(), 0x13);
    CHECK(glyph_um(), 0x12);
    CHECK(cword_up(), 302);
    CHECK(cword_sp(), 102);
    CHECK(cword_um(), 101);
    CHECK(xword_up(), -978);
    CHECK(xword_sp(), -998);
    CHECK(xword_um(), -999);
    CHECK(ilong_um(), -100000L);
    CHECK(dbyte_up(), 0xA2);
    CHECK(dbyte_sp(), 0x82);
    CHECK(dbyte_um(), 0x81);
    CHECK(pcell_um(), 501);
    pick(0, -1, 1);
    CHECK(glyph_up(), 0x22);
    CHECK(glyph_sp(), 0x12);
    CHECK(ilong_up(), -1100000L);
    CHECK(ilong_sp(), -100000L);
    CHECK(pcell_sp(), 501);
    pick(3, 2, 0);
    CHECK(glyph_sm(), 0x22);
    CHECK(cword_sm(), 201);
    CHECK(xword_um(), -979);
    CHECK(xword_sm(), -989);
    CHECK(ilong_um(), -2100000L);
    CHECK(ilong_sm(), -1100000L);
    CHECK(dbyte_sm(), 0x91);
    CHECK(pcell_um(), 521);
    group_end();
}

static void signed_rows(void)
{
    group_begin("signed char rows with a constant part");
    pick(0, -2, 0);
    CHECK(near_sp(), 102);
    CHECK(near_ps(), 102);
    CHECK(far_sp(), -2000);
    CHECK(near_param(-2), 104);
    CHECK(near_param(-6), 100);
    CHECK(near_param(2), 108);
    pick(0, 1, 0);
    CHECK(near_sp(), 105);
    CHECK(near_ps(), 105);
    CHECK(near_sm(), 100);
    CHECK(far_sp(), -5000);
    group_end();
}

static void other_rows(void)
{
    unsigned int i;
    group_begin("member, wide and character rows with a constant part");
    for (i = 0; i < 300; i++) wide[i] = (int)i;
    recx = &rec1;
    recg = &rec1;
    pick(0, -2, 0);
    CHECK(rec_sp(), 50);
    pick(0, -1, 0);
    CHECK(recx_sp(), 52);
    CHECK(recg_sp(), 52);
    pick(90, -100, 0);
    CHECK(wide_up(), 290);
    CHECK(wide_sp(), 100);
    pick(0, 90, 0);
    CHECK(wide_sp(), 290);
    pick('C', 0, 0);
    CHECK(cast_ua(), 102);
    pick('B', 0, 0);
    CHECK(next_ua(), 102);
    pick('A', 0, 0);
    CHECK(from_ua(), 102);
    pick('C', -1, 0);
    CHECK(both_rows(), 301);
    pick(0, -3, 0);
    CHECK(two_sp(), 203);
    group_end();
}

static void rows_written(void)
{
    group_begin("rows at a character or a counter with a constant part, written");
    fill_rows();
    pick('B', -1, 2);
    xword_set();
    CHECK(xwords[0][2], 1234);
    CHECK(xwords[1][2], -988);
    xword_add();
    CHECK(xwords[1][2], -688);
    dbyte_or();
    CHECK(dbytes[0][3], 0xC3);
    CHECK(dbytes[1][3], 0x93);
    near_add();
    CHECK(around[3], 153);
    far_set();
    CHECK(xlongs[2], 123456L);
    CHECK(xlongs[3], -4000);
    pick(3, 'C', 0);
    ilong_set();
    CHECK(ilongs[2][0], 70000L);
    dbyte_set();
    CHECK(dbytes[2][0], 0x5A);
    CHECK(dbytes[1][0], 0x90);
    pick(0, -1, 1);
    ilong_sub();
    CHECK(ilongs[0][1], -100005L);
    pcell_add();
    CHECK(pcells[1][1].v, 1511);
    CHECK(pcells[1][1].tag, 3);
    pick(0, '1', 1);
    pcell_set();
    CHECK(pcells[1][1].v, -7);
    CHECK(pcells[1][0].v, 510);
    pick(0, -2, 0);
    pcell_add();
    CHECK(pcells[0][0].v, 1500);
    CHECK(pcells[0][0].tag, 0);
    near_add();
    CHECK(around[2], 152);
    group_end();
}

void main(void)
{
    prog_begin("table_lookups: tables indexed by bytes read from memory");
    lookups();
    rows_read();
    signed_rows();
    other_rows();
    rows_written();
    prog_end();
}

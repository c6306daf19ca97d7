/* Lookup tables indexed by a byte that is itself read from memory: a byte table in DATA, IDATA,
 * PDATA, XDATA or CODE indexed by a byte read from XDATA, CODE or IDATA (m[v[t]]), a priority
 * mask set through a table of structures in XDATA (ready[tasks[i].prio] |= mask), and a segment
 * pattern stored through a CODE table (seg[pattern[d]] = d). The index is read into a register
 * before the table's address takes the pointer register (the read once took the pointer register
 * itself for the index: an internal error, or the wrong element from IDATA). */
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

void main(void)
{
    prog_begin("table_lookups: tables indexed by bytes read from memory");
    lookups();
    prog_end();
}

/* Float loads with a step in every way of reaching the float (?C?FLDI... post-step and
 * ?C?FILD... pre-step): 2.5 (40200000H) stepped by 1.0 (3F800000H) gives 3.5 (40600000H), then
 * stepped by -0.5 (BF000000H) gives 3.0 (40400000H). */
#include "prog.h"
#include "routine.h"

__sfr __at(0xA0) P2_PAGE;

extern void qc_qfldiptr(void), qc_qfildptr(void), qc_qfldioptr(void), qc_qfildoptr(void);
extern void qc_qfldiidata(void), qc_qfildidata(void), qc_qfldixdata(void), qc_qfildxdata(void);
extern void qc_qfldipdata(void), qc_qfildpdata(void);

__idata __at(0xF0) unsigned long ivalue;
__xdata __at(0x0200) unsigned long xvalue;
__xdata __at(0x0040) unsigned long pvalue;

#define COUNT(t) (sizeof(t) / sizeof(t[0]))

/* memory type, address, address register (0 generic in R1..R3, 1 R0, 2 DPTR, 3 generic + DPTR),
 * the post-step and pre-step routines */
static const struct {
    unsigned char type;
    unsigned int address;
    unsigned char reg;
    void (*post)(void), (*pre)(void);
} __code ways[] = {
    {0x00, 0xF0, 1, qc_qfldiidata, qc_qfildidata},
    {0x01, 0x0200, 2, qc_qfldixdata, qc_qfildxdata},
    {0xFE, 0x40, 1, qc_qfldipdata, qc_qfildpdata},
    {0x00, 0xF0, 0, qc_qfldiptr, qc_qfildptr},
    {0x01, 0x0200, 0, qc_qfldiptr, qc_qfildptr},
    {0xFE, 0x40, 3, qc_qfldioptr, qc_qfildoptr},
};

static unsigned char i;

/* The float the way points at, read back with C (the routines keep the most significant byte
 * first; SDCC keeps a long's least significant byte first). */
static unsigned long stored(void)
{
    unsigned char __xdata *x = (unsigned char __xdata *)ways[i].address;
    unsigned char __idata *d = (unsigned char __idata *)(unsigned char)ways[i].address;
    if (ways[i].type == 0x00)
        return ((unsigned long)d[0] << 24) | ((unsigned long)d[1] << 16) | ((unsigned int)d[2] << 8) | d[3];
    return ((unsigned long)x[0] << 24) | ((unsigned long)x[1] << 16) | ((unsigned int)x[2] << 8) | x[3];
}

static void put(unsigned long value)
{
    unsigned char __xdata *x = (unsigned char __xdata *)ways[i].address;
    unsigned char __idata *d = (unsigned char __idata *)(unsigned char)ways[i].address;
    unsigned char k;
    for (k = 0; k < 4; ++k) {
        if (ways[i].type == 0x00)
            d[k] = (unsigned char)(value >> (24 - 8 * k));
        else
            x[k] = (unsigned char)(value >> (24 - 8 * k));
    }
}

static void run(void (*routine)(void), unsigned long step)
{
    unsigned int address = ways[i].address;
    clear_regs();
    set_long(REG_R4, step);
    switch (ways[i].reg) {
    case 1:
        rimg[REG_R0] = (unsigned char)address;
        break;
    case 2:
        rimg[REG_DPH] = (unsigned char)(address >> 8);
        rimg[REG_DPL] = (unsigned char)address;
        break;
    case 3:
        address -= 0x10;
        rimg[REG_DPL] = 0x10;
        /* fall through */
    default:
        rimg[REG_R3] = ways[i].type;
        rimg[REG_R2] = (unsigned char)(address >> 8);
        rimg[REG_R1] = (unsigned char)address;
    }
    routine_target = routine;
    invoke();
}

void main(void)
{
    P2_PAGE = 0;
    prog_begin("floatstep: float loads with a step");
    group_begin("post and pre steps");
    for (i = 0; i < COUNT(ways); ++i) {
        case_begin(i);
        put(0x40200000UL);
        run(ways[i].post, 0x3F800000UL);
        CHECK(get_long(REG_R4), 0x40200000UL);
        CHECK(stored(), 0x40600000UL);
        run(ways[i].pre, 0xBF000000UL);
        CHECK(get_long(REG_R4), 0x40400000UL);
        CHECK(stored(), 0x40400000UL);
    }
    group_end();
    prog_end();
}

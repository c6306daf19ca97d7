/* Loads, stores and steps through generic pointers in every memory space (IDATA, XDATA, PDATA,
 * CODE) and the long and pointer routines of each space. Memory starts as the pattern 11H, 22H,
 * ... 88H; the expected values are worked out by hand from it. */
#include "prog.h"
#include "routine.h"

/* Exercises load, store and read-modify-write routines for bytes, ints, longs and three-byte
   pointers, first through generic pointers and then through the address register of each memory
   space. The variable space selects the memory under test; at() or address() points the registers
   at a byte of it, run() calls the routine, and peek() reads the memory back with plain C. Within
   one pass the steps build on each other: a value stored by one routine is what the next one loads
   or steps, so their order matters. Each pass starts from fill(). */
__sfr __at(0xA0) P2_PAGE;

/* The buffers sit at fixed addresses so that pointer bytes can be built from constants. On the
   8051, internal RAM at 0xF0 is reached only by indirect addressing, since a direct access there
   hits the special function registers. */
#define IDATA_AT 0xF0
#define XDATA_AT 0x0200
#define PDATA_AT 0x0040
__idata __at(IDATA_AT) unsigned char ibuf[8];
__xdata __at(XDATA_AT) unsigned char xbuf[8];
/* Declared as XDATA although it stands for PDATA, so C reaches it with a full 16-bit address,
   without depending on the page in P2. */
__xdata __at(PDATA_AT) unsigned char pbuf[8];
/* Both the CODE space under test and the master copy from which fill() restores the other three
   buffers. */
__code const unsigned char cbuf[8] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};

extern void qc_qcldptr(void), qc_qcldoptr(void), qc_qcldiptr(void), qc_qcildptr(void);
extern void qc_qcstptr(void), qc_qcstoptr(void), qc_qcldioptr(void), qc_qcildoptr(void);
extern void qc_qildptr(void), qc_qildoptr(void), qc_qistptr(void), qc_qildiptr(void);
extern void qc_qiildptr(void), qc_qildix(void), qc_qiildx(void), qc_qistoptr(void);
extern void qc_qlldptr(void), qc_qlldptr0(void), qc_qlstptr(void), qc_qlldiptr(void);
extern void qc_qlildptr(void), qc_qlstkptr(void), qc_qlldoptr(void), qc_qlstoptr(void);
extern void qc_qpldptr(void), qc_qpstptr(void), qc_qpstptrr(void), qc_qpldiptr(void);
extern void qc_qpildptr(void), qc_qpldoptr(void), qc_qpstoptr(void);
extern void qc_qlldidata(void), qc_qlldxdata(void), qc_qlldpdata(void), qc_qlldcode(void);
extern void qc_qlldidata0(void), qc_qlldxdata0(void), qc_qlldpdata0(void), qc_qlldcode0(void);
extern void qc_qlstidata(void), qc_qlstxdata(void), qc_qlstpdata(void);
extern void qc_qlstkidata(void), qc_qlstkxdata(void), qc_qlstkpdata(void);
extern void qc_qlldiidata(void), qc_qlldiidata1(void), qc_qlldiidata8(void);
extern void qc_qlildidata(void), qc_qlildidata1(void), qc_qlildidata8(void);
extern void qc_qlldixdata(void), qc_qlldixdata1(void), qc_qlldixdata8(void);
extern void qc_qlildxdata(void), qc_qlildxdata1(void), qc_qlildxdata8(void);
extern void qc_qlldipdata(void), qc_qlldipdata1(void), qc_qlldipdata8(void);
extern void qc_qlildpdata(void), qc_qlildpdata1(void), qc_qlildpdata8(void);
extern void qc_qpldidata(void), qc_qpldxdata(void), qc_qpldpdata(void), qc_qpldcode(void);
extern void qc_qpstidata(void), qc_qpstxdata(void), qc_qpstpdata(void);
extern void qc_qpldiidata(void), qc_qpildidata(void), qc_qpldixdata(void), qc_qpildxdata(void);
extern void qc_qpldipdata(void), qc_qpildpdata(void);

#define COUNT(t) (sizeof(t) / sizeof(t[0]))

/* The spaces by generic-pointer memory type. */
static const unsigned char __code types[] = {0x00, 0x01, 0xFE, 0xFF};
/* Index into types, shared by all helpers. Values 0 to 2 are the writable spaces and also index
   space_table, which has no row for CODE; 3 is CODE. */
static unsigned char space;

static unsigned int base(void)
{
    switch (types[space]) {
    case 0x00: return IDATA_AT;
    case 0x01: return XDATA_AT;
    case 0xFE: return PDATA_AT;
    /* The CODE buffer has no fixed address, so its linked address is used. */
    default: return (unsigned int)cbuf;
    }
}

/* Reads memory without the routines under test, so a wrong store can't be hidden by an equally
   wrong load. */
static unsigned char peek(unsigned char offset)
{
    switch (types[space]) {
    case 0x00: return ibuf[offset];
    case 0x01: return xbuf[offset];
    case 0xFE: return pbuf[offset];
    default: return cbuf[offset];
    }
}

static unsigned long peek_long(unsigned char offset)
{
    /* Puts the most significant byte at the lowest address, so freshly filled memory reads
       0x11223344 at offset 0. The long casts are needed because int has 16 bits here and shifts by
       16 or 24 would lose the byte. */
    return ((unsigned long)peek(offset) << 24) | ((unsigned long)peek(offset + 1) << 16) |
           ((unsigned int)peek(offset + 2) << 8) | peek(offset + 3);
}

static void fill(void)
{
    unsigned char i;
    for (i = 0; i < 8; ++i) {
        ibuf[i] = cbuf[i];
        xbuf[i] = cbuf[i];
        pbuf[i] = cbuf[i];
    }
}

/* Registers cleared, R1..R3 = the generic pointer to byte offset of the current space. */
static void at(unsigned char offset)
{
    /* Clears everything first, so offsets, steps and values have to be set after calling at(). */
    clear_regs();
    rimg[REG_R3] = types[space];
    rimg[REG_R2] = (unsigned char)((base() + offset) >> 8);
    rimg[REG_R1] = (unsigned char)(base() + offset);
}

/* The address bytes of the generic pointer in R1..R3. */
static unsigned int ptr_address(void)
{
    return ((unsigned int)rimg[REG_R2] << 8) | rimg[REG_R1];
}

static void run(void (*routine)(void))
{
    routine_target = routine;
    invoke();
}

static void generic_loads(void)
{
    group_begin("generic loads");
    for (space = 0; space < COUNT(types); ++space) {
        case_begin(space);
        fill();
        at(1);
        run(qc_qcldptr);
        CHECK(rimg[REG_A], 0x22);
        CHECK(ptr_address(), base() + 1);
        at(0);
        /* The offset routines add DPTR to the generic pointer: pointer to byte 0 plus 2 reads
           0x33. */
        rimg[REG_DPL] = 2;
        run(qc_qcldoptr);
        CHECK(rimg[REG_A], 0x33);
        at(0);
        run(qc_qildptr);
        /* Ints come back with the high byte in A and the low byte in B. */
        CHECK(rimg[REG_A], 0x11);
        CHECK(rimg[REG_B], 0x22);
        at(2);
        rimg[REG_DPL] = 4;
        run(qc_qildoptr);
        CHECK(rimg[REG_A], 0x77);
        CHECK(rimg[REG_B], 0x88);
        at(0);
        run(qc_qlldptr);
        CHECK(get_long(REG_R4), 0x11223344UL);
        at(4);
        /* This form returns the long in R0..R3 and so overwrites the pointer it was given. */
        run(qc_qlldptr0);
        CHECK(get_long(REG_R0), 0x55667788UL);
        at(1);
        rimg[REG_DPL] = 3;
        run(qc_qlldoptr);
        CHECK(get_long(REG_R4), 0x55667788UL);
        /* The loaded pointer replaces the one used to reach it: bytes 3 to 5 become the type in
           R3, the high address byte in R2 and the low one in R1. */
        at(3);
        run(qc_qpldptr);
        CHECK(rimg[REG_R3], 0x44);
        CHECK(rimg[REG_R2], 0x55);
        CHECK(rimg[REG_R1], 0x66);
        at(0);
        rimg[REG_DPL] = 5;
        run(qc_qpldoptr);
        CHECK(rimg[REG_R3], 0x66);
        CHECK(rimg[REG_R1], 0x88);
    }
    group_end();
}

/* Stores and steps in the writable spaces; a store through a CODE pointer changes nothing. */
static void generic_stores(void)
{
    group_begin("generic stores and steps");
    for (space = 0; space < COUNT(types); ++space) {
        case_begin(space);
        fill();
        at(3);
        rimg[REG_A] = 0xA5;
        run(qc_qcstptr);
        CHECK(peek(3), types[space] == 0xFF ? 0x44 : 0xA5);
        CHECK(rimg[REG_A], 0xA5);
        /* The remaining steps need memory that can change, so CODE stops after the ignored store. */
        if (types[space] == 0xFF)
            continue;
        at(3);
        /* A post-step returns the old value and stores the sum: A gets 0xA5 and memory gets 0xA5 +
           5 = 0xAA. */
        rimg[REG_A] = 5;
        run(qc_qcldiptr);
        CHECK(rimg[REG_A], 0xA5);
        CHECK(peek(3), 0xAA);
        at(1);
        rimg[REG_DPL] = 2;
        /* A pre-step returns the new value. Adding 0xFF works as -1, so 0xAA at byte 1 + 2 becomes
           0xA9. */
        rimg[REG_A] = 0xFF;
        run(qc_qcildoptr);
        CHECK(rimg[REG_A], 0xA9);
        CHECK(peek(3), 0xA9);
        at(0);
        rimg[REG_DPL] = 3;
        rimg[REG_A] = 0x01;
        run(qc_qcldioptr);
        CHECK(rimg[REG_A], 0xA9);
        CHECK(peek(3), 0xAA);
        at(2);
        rimg[REG_DPL] = 1;
        rimg[REG_A] = 0x01;
        run(qc_qcstoptr);
        CHECK(peek(3), 0x01);
        at(4);
        rimg[REG_A] = 0x12;
        rimg[REG_B] = 0xFF;
        run(qc_qistptr);
        CHECK(peek(4), 0x12);
        CHECK(peek(5), 0xFF);
        at(4);
        /* The int step is A:B, and A is already 0 from at(). 0x12FF + 1 must carry into the high
           byte, giving 0x1300, while the old 0x12FF is returned. */
        rimg[REG_B] = 1;
        run(qc_qildiptr);
        CHECK(rimg[REG_A], 0x12);
        CHECK(rimg[REG_B], 0xFF);
        CHECK(peek(4), 0x13);
        CHECK(peek(5), 0x00);
        at(4);
        rimg[REG_A] = 0xFF;
        rimg[REG_B] = 0xFF;
        run(qc_qiildptr);
        CHECK(rimg[REG_A], 0x12);
        CHECK(rimg[REG_B], 0xFF);
        CHECK(peek(4), 0x12);
        at(0);
        rimg[REG_DPL] = 6;
        rimg[REG_A] = 0xBE;
        rimg[REG_B] = 0xEF;
        run(qc_qistoptr);
        CHECK(peek(6), 0xBE);
        CHECK(peek(7), 0xEF);
        at(0);
        set_long(REG_R4, 0x89ABCDEFUL);
        run(qc_qlstptr);
        CHECK(peek_long(0), 0x89ABCDEFUL);
        at(0);
        /* 0x89ABCDEF + 0x11 = 0x89ABCE00 carries out of the lowest byte; the registers get the
           value from before the step. */
        set_long(REG_R4, 0x11UL);
        run(qc_qlldiptr);
        CHECK(get_long(REG_R4), 0x89ABCDEFUL);
        CHECK(peek_long(0), 0x89ABCE00UL);
        at(0);
        /* A step of -1 takes 0x89ABCE00 to 0x89ABCDFF, borrowing from the second byte, and this
           time the new value is returned. */
        set_long(REG_R4, 0xFFFFFFFFUL);
        run(qc_qlildptr);
        CHECK(get_long(REG_R4), 0x89ABCDFFUL);
        CHECK(peek_long(0), 0x89ABCDFFUL);
        at(2);
        rimg[REG_DPL] = 2;
        set_long(REG_R4, 0x01020304UL);
        run(qc_qlstoptr);
        CHECK(peek_long(4), 0x01020304UL);
        /* No value goes into registers: the stored long is the constant that invoke_const()
           supplies, so run() can't be used. */
        routine_target = qc_qlstkptr;
        at(4);
        invoke_const();
        CHECK(peek_long(4), CONST_AFTER_CALL);
    }
    group_end();
}

/* Pointer values stored through a generic pointer, with the value or the target on the stack. */
static void pointer_values(void)
{
    unsigned char sp;
    group_begin("pointer values");
    at(0);
    run(qc_qcldptr);
    /* Reference for the checks below: the pointer stores must remove their three pushed bytes
       themselves, so the stack pointer has to come back to this value. */
    sp = rimg[REG_SP];
    for (space = 0; space < 3; ++space) {
        case_begin(space);
        fill();
        at(2);
        /* The value to store is on the stack, pushed type first, then high and low address byte,
           and lands in memory in that order. */
        rpush[0] = 0x01;
        rpush[1] = 0x12;
        rpush[2] = 0x34;
        rpush_count = 3;
        run(qc_qpstptr);
        CHECK(rimg[REG_SP], sp);
        CHECK(peek(2), 0x01);
        CHECK(peek(3), 0x12);
        CHECK(peek(4), 0x34);
        at(0);
        rimg[REG_DPL] = 5;
        rpush[0] = 0xFE;
        rpush[1] = 0x00;
        rpush[2] = 0x99;
        rpush_count = 3;
        run(qc_qpstoptr);
        CHECK(rimg[REG_SP], sp);
        CHECK(peek(5), 0xFE);
        CHECK(peek(7), 0x99);
        clear_regs();
        /* Here the roles are reversed: the target address is on the stack and the value to store
           is in R1..R3. */
        rpush[0] = types[space];
        rpush[1] = (unsigned char)((base() + 1) >> 8);
        rpush[2] = (unsigned char)(base() + 1);
        rpush_count = 3;
        rimg[REG_R3] = 0xFF;
        rimg[REG_R2] = 0xAB;
        rimg[REG_R1] = 0xCD;
        run(qc_qpstptrr);
        CHECK(rimg[REG_SP], sp);
        CHECK(peek(1), 0xFF);
        CHECK(peek(2), 0xAB);
        CHECK(peek(3), 0xCD);
        at(1);
        /* The step applies to the address part only: 0xABCD + 0x34 = 0xAC01 is stored at bytes 2
           and 3, while the old pointer is returned. */
        rimg[REG_B] = 0x34;
        run(qc_qpldiptr);
        CHECK(rimg[REG_R3], 0xFF);
        CHECK(ptr_address(), 0xABCD);
        CHECK(peek(3), 0x01);
        CHECK(peek(2), 0xAC);
        at(1);
        /* A step of 0xFFFF is -1, so 0xAC01 becomes 0xAC00, which is both stored and returned. */
        rimg[REG_A] = 0xFF;
        rimg[REG_B] = 0xFF;
        run(qc_qpildptr);
        CHECK(ptr_address(), 0xAC00);
        CHECK(peek(3), 0x00);
    }
    group_end();
}

/* The long routines of one space: address register, load and store routines of that space. */
struct space_routines {
    void (*load)(void), (*load0)(void), (*store)(void), (*store_const)(void);
    /* The plain forms take a long step in R4..R7, the forms ending in 1 add one without a step
       operand, and those ending in 8 take a signed byte in A. The post forms return the old value,
       the pre forms the new one. */
    void (*post)(void), (*post1)(void), (*post8)(void), (*pre)(void), (*pre1)(void), (*pre8)(void);
    void (*pload)(void), (*pstore)(void), (*ppost)(void), (*ppre)(void);
};

static const struct space_routines __code space_table[] = {
    {qc_qlldidata, qc_qlldidata0, qc_qlstidata, qc_qlstkidata, qc_qlldiidata, qc_qlldiidata1,
     qc_qlldiidata8, qc_qlildidata, qc_qlildidata1, qc_qlildidata8, qc_qpldidata, qc_qpstidata,
     qc_qpldiidata, qc_qpildidata},
    {qc_qlldxdata, qc_qlldxdata0, qc_qlstxdata, qc_qlstkxdata, qc_qlldixdata, qc_qlldixdata1,
     qc_qlldixdata8, qc_qlildxdata, qc_qlildxdata1, qc_qlildxdata8, qc_qpldxdata, qc_qpstxdata,
     qc_qpldixdata, qc_qpildxdata},
    {qc_qlldpdata, qc_qlldpdata0, qc_qlstpdata, qc_qlstkpdata, qc_qlldipdata, qc_qlldipdata1,
     qc_qlldipdata8, qc_qlildpdata, qc_qlildpdata1, qc_qlildpdata8, qc_qpldpdata, qc_qpstpdata,
     qc_qpldipdata, qc_qpildpdata},
};

/* Registers cleared, the space's address register at byte offset. */
static void address(unsigned char offset)
{
    clear_regs();
    /* XDATA is addressed by DPTR; IDATA and PDATA take just the low byte in R0. */
    if (types[space] == 0x01) {
        rimg[REG_DPH] = (unsigned char)((base() + offset) >> 8);
        rimg[REG_DPL] = (unsigned char)(base() + offset);
    } else
        rimg[REG_R0] = (unsigned char)(base() + offset);
}

static void check_address(unsigned char offset)
{
    /* Covers DPTR only; for the other spaces it checks nothing, and R0 is compared separately
       after the first load. */
    if (types[space] == 0x01)
        CHECK(((unsigned int)rimg[REG_DPH] << 8) | rimg[REG_DPL], base() + offset);
}

static void space_routines_run(void)
{
    const struct space_routines __code *r;
    group_begin("long and pointer by space");
    for (space = 0; space < 3; ++space) {
        case_begin(space);
        r = &space_table[space];
        fill();
        address(1);
        run(r->load);
        CHECK(get_long(REG_R4), 0x22334455UL);
        check_address(1);
        if (types[space] != 0x01)
            CHECK(rimg[REG_R0], (unsigned char)(base() + 1));
        /* The result fills R0..R3, so in the spaces addressed through R0 it replaces the address. */
        address(4);
        run(r->load0);
        CHECK(get_long(REG_R0), 0x55667788UL);
        address(0);
        set_long(REG_R4, 0x000000FFUL);
        run(r->store);
        CHECK(peek_long(0), 0x000000FFUL);
        check_address(0);
        address(0);
        run(r->post1);
        CHECK(get_long(REG_R4), 0x000000FFUL);
        CHECK(peek_long(0), 0x00000100UL);
        check_address(0);
        address(0);
        /* The byte step is sign-extended: 0xFE is -2, so 0x100 becomes 0xFE. Zero extension would
           give 0x1FE. */
        rimg[REG_A] = 0xFE;
        run(r->post8);
        CHECK(get_long(REG_R4), 0x00000100UL);
        CHECK(peek_long(0), 0x000000FEUL);
        address(0);
        /* 0x7FFFFF02 + 0xFE = 0x80000000, so the carry has to travel through all four bytes. */
        set_long(REG_R4, 0x7FFFFF02UL);
        run(r->post);
        CHECK(get_long(REG_R4), 0x000000FEUL);
        CHECK(peek_long(0), 0x80000000UL);
        address(0);
        run(r->pre1);
        CHECK(get_long(REG_R4), 0x80000001UL);
        address(0);
        /* 0x80 is -128, and 0x80000001 - 128 = 0x7FFFFF81 borrows all the way up to the top byte. */
        rimg[REG_A] = 0x80;
        run(r->pre8);
        CHECK(get_long(REG_R4), 0x7FFFFF81UL);
        address(0);
        set_long(REG_R4, 0x0000007FUL);
        run(r->pre);
        CHECK(get_long(REG_R4), 0x80000000UL);
        CHECK(peek_long(0), 0x80000000UL);
        check_address(0);
        routine_target = r->store_const;
        address(4);
        invoke_const();
        CHECK(peek_long(4), CONST_AFTER_CALL);
        check_address(4);
        address(1);
        rimg[REG_R3] = 0xFE;
        rimg[REG_R2] = 0x01;
        rimg[REG_R1] = 0xFF;
        run(r->pstore);
        CHECK(peek(1), 0xFE);
        CHECK(peek(3), 0xFF);
        check_address(1);
        address(1);
        run(r->pload);
        CHECK(rimg[REG_R3], 0xFE);
        CHECK(ptr_address(), 0x01FF);
        address(1);
        /* 0x01FF + 1 = 0x0200 changes both address bytes in memory, while the old address is
           returned; the next step of -1 undoes it. */
        rimg[REG_B] = 0x01;
        run(r->ppost);
        CHECK(ptr_address(), 0x01FF);
        CHECK(peek(2), 0x02);
        CHECK(peek(3), 0x00);
        address(1);
        rimg[REG_A] = 0xFF;
        rimg[REG_B] = 0xFF;
        run(r->ppre);
        CHECK(rimg[REG_R3], 0xFE);
        CHECK(ptr_address(), 0x01FF);
    }
    space = 3;
    /* CODE has only loads, and DPTR is set once for all three. Each load therefore has to leave
       DPTR unchanged, or the next would read from the wrong place. */
    clear_regs();
    rimg[REG_DPH] = (unsigned char)((unsigned int)cbuf >> 8);
    rimg[REG_DPL] = (unsigned char)(unsigned int)cbuf;
    run(qc_qlldcode);
    CHECK(get_long(REG_R4), 0x11223344UL);
    run(qc_qlldcode0);
    CHECK(get_long(REG_R0), 0x11223344UL);
    run(qc_qpldcode);
    CHECK(rimg[REG_R3], 0x11);
    CHECK(rimg[REG_R1], 0x33);
    group_end();
}

void main(void)
{
    /* P2 supplies the high address byte for PDATA accesses through R0, and the PDATA buffer at
       0x0040 lies in page 0. */
    P2_PAGE = 0;
    prog_begin("pointers: generic pointers and the long and pointer routines of each space");
    generic_loads();
    generic_stores();
    pointer_values();
    space_routines_run();
    prog_end();
}

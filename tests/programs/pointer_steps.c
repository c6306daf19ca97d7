/* Pointer variables stepped in place: a pointer into XDATA kept in DATA (and one kept where the
 * memory model puts variables), and a generic pointer, each advanced by ++, by += of an int
 * variable, of a char and of a constant, and by p = p + i. The pointer variable is read and written
 * where it lies, and the int added is the variable's value, not its address. Parameters kept in
 * registers are stepped where their value is used, and generic pointer parameters by a statement
 * before their one use. */
#include "prog.h"

static unsigned char xdata xbytes[40];
static unsigned char xdata *data dp;
static unsigned char xdata *mp;
static unsigned char *gp;
static int i;
static signed char c;
static unsigned char u;

static unsigned int offset(const unsigned char xdata *p) { return (unsigned int)(p - xbytes); }

static void xdata_pointer_in_data(void)
{
    group_begin("xdata pointer in DATA");
    dp = xbytes;
    i = 7;
    c = -2;
    dp++;
    CHECK(offset(dp), 1);
    dp += i;
    CHECK(offset(dp), 8);
    dp = dp + i;
    CHECK(offset(dp), 15);
    dp += c;
    CHECK(offset(dp), 13);
    dp += 3;
    CHECK(offset(dp), 16);
    *dp = 0xA5;
    CHECK(xbytes[16], 0xA5);
    group_end();
}

static void xdata_pointer_in_model_space(void)
{
    group_begin("xdata pointer in the model's space");
    mp = xbytes;
    i = 9;
    u = 200;
    mp++;
    CHECK(offset(mp), 1);
    mp += i;
    CHECK(offset(mp), 10);
    mp = mp + i;
    CHECK(offset(mp), 19);
    mp -= 4;
    CHECK(offset(mp), 15);
    mp = xbytes;
    mp += u;
    CHECK(offset(mp), 200);
    group_end();
}

/* Where the generic pointer points is read back through it: each step stores its number there. */
static void generic_pointer(void)
{
    group_begin("generic pointer");
    gp = xbytes;
    i = 5;
    u = 3;
    gp++;
    *gp = 1;
    CHECK(xbytes[1], 1);
    gp += i;
    *gp = 2;
    CHECK(xbytes[6], 2);
    gp = gp + u;
    *gp = 3;
    CHECK(xbytes[9], 3);
    gp += i;
    *gp = 4;
    CHECK(xbytes[14], 4);
    group_end();
}

/* Parameters kept in registers and stepped where their value is used, their last use: the value
 * is the one from before (post) or after (pre) the step, and where they point stays as it was. */
static unsigned char xdata walk[4] = {10, 20, 30, 40};

static unsigned char generic_post(unsigned char *p) { return *p++; }
static unsigned char generic_pre(unsigned char *p) { return *++p; }
static unsigned char generic_added(unsigned char *p)
{
    unsigned char c;
    c = *(p += 2);
    return c;
}
/* The form of a va_arg: the pointer stepped past the value, the value read from before it. */
static unsigned char generic_taken(unsigned char *ap) { return *(unsigned char *)((ap += 1) - 1); }
/* The form of <stdarg.h>'s va_arg: the pointer stepped, the value read at index -1 of it (a
 * constant index that takes an operation of its own); once more with the pointer read again
 * after it, and stepped after its old value is indexed. */
static unsigned char generic_indexed(unsigned char *ap) { return ((unsigned char *)(ap += 1))[-1]; }
static unsigned char generic_indexed_again(unsigned char *p)
{
    unsigned char c;
    c = (p += 2)[-1];
    return (unsigned char)(c + *p);
}
static unsigned char generic_post_indexed(unsigned char *p) { return (p++)[2]; }
static unsigned char *generic_value_post(unsigned char *p) { return p++; }
static unsigned char *generic_value_pre(unsigned char *p) { return ++p; }
static unsigned char xdata_post(unsigned char xdata *p) { return *p++; }
static unsigned char xdata_pre(unsigned char xdata *p) { return *++p; }
static int int_post(int n) { return n++; }
static int int_pre(int n) { return ++n; }

static void steps_of_register_parameters(void)
{
    group_begin("register parameters stepped where used");
    CHECK(generic_post(walk), 10);
    CHECK(generic_pre(walk), 20);
    CHECK(generic_added(walk), 30);
    CHECK(generic_taken(walk + 1), 20);
    CHECK(generic_indexed(walk + 2), 30);
    CHECK(generic_indexed_again(walk), 50);
    CHECK(generic_post_indexed(walk + 1), 40);
    CHECK(generic_value_post(walk) == (unsigned char *)walk, 1);
    CHECK(generic_value_pre(walk) == (unsigned char *)walk + 1, 1);
    CHECK(xdata_post(walk), 10);
    CHECK(xdata_pre(walk), 20);
    CHECK(int_post(500), 500);
    CHECK(int_pre(500), 501);
    CHECK(walk[0] + walk[1] + walk[2] + walk[3], 100);
    CHECK(walk[0], 10);
    group_end();
}

/* A generic pointer parameter (kept in R1..R3 from OPTIMIZE(4)) stepped by a statement of its own
 * before its one use. */
static unsigned char *skip_one(unsigned char *p)
{
    p++;
    return p;
}
static int *skip_int(int *p)
{
    p += 1;
    return p;
}
static unsigned char next_byte(unsigned char *p)
{
    ++p;
    return *p;
}
static long next_long(long *p)
{
    p += 1;
    return *p;
}

static void pointer_parameters(void)
{
    static long xdata longs[2] = {-1L, 0x12345678L};
    group_begin("generic pointer parameters stepped before use");
    xbytes[21] = 0x5A;
    CHECK(offset((unsigned char xdata *)skip_one(xbytes + 20)), 21);
    CHECK((unsigned char xdata *)skip_int((int *)(xbytes + 20)) - xbytes, 22);
    CHECK(next_byte(xbytes + 20), 0x5A);
    CHECK(next_long(longs), 0x12345678L);
    CHECK(longs[0], -1L);
    group_end();
}

void main(void)
{
    prog_begin("pointer_steps: pointer variables stepped in place");
    xdata_pointer_in_data();
    xdata_pointer_in_model_space();
    generic_pointer();
    steps_of_register_parameters();
    pointer_parameters();
    prog_end();
}

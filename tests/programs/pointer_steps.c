/* Pointer variables stepped in place: a pointer into XDATA kept in DATA (and one kept where the
 * memory model puts variables), and a generic pointer, each advanced by ++, by += of an int
 * variable, of a char and of a constant, and by p = p + i. The pointer variable is read and written
 * where it lies, and the int added is the variable's value, not its address. */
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

void main(void)
{
    prog_begin("pointer_steps: pointer variables stepped in place");
    xdata_pointer_in_data();
    xdata_pointer_in_model_space();
    generic_pointer();
    prog_end();
}

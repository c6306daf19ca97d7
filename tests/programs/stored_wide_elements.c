/* Float and pointer elements (generic pointers and an XDATA pointer) in IDATA, PDATA and XDATA,
 * indexed by a char or an int, stored and then their address or value used again
 * (support/stored_elements.h): a float or a generic pointer comes back into R4..R7 or R1..R3 for
 * its store routine, over registers that may hold the scaled index or the address. Then other
 * shapes of a long element's store followed by its address or value: a product, a sum with a
 * variable, +=, a row of a two-dimensional array, a structure member, through pointer
 * parameters, the next element computed from the stored one, and the value or the address
 * returned. */
#include "prog.h"
#include "stored_elements.h"

static char xdata text[8];

#define FLOAT_VALUE(k) (1000.5f + 250.0f * (k))
#define POINTER_VALUE(k) (&text[2 * (k)])
#define AS_HALVES(x) ((long)((x) * 2.0f))
#define AS_TEXT_INDEX(x) ((x) - text)

CELL(idata_float, float, idata, u8, 1.0f)
CELL(pdata_float, float, pdata, int, 1.0f)
CELL(xdata_float, float, xdata, int, 1.0f)
CELL(idata_pointer, char *, idata, int, 1)
CELL(pdata_pointer, char *, pdata, u8, 1)
CELL(xdata_pointer, char *, xdata, int, 1)
CELL(xdata_pointer_u8, char *, xdata, u8, 1)
CELL(xdata_xpointer, char xdata *, xdata, int, 1)

static long xdata longs[4];
static long xdata rows[3][3];
static struct {
    char tag;
    long count;
} xdata records[3];
static long *xdata where;
static long xdata seen;
static long xdata addend = 0x5A5A5A5AL;

static void times_three(int i)
{
    longs[i] = longs[i] * 3;
    where = &longs[i];
}
static void plus_variable(int i)
{
    longs[i] = addend + longs[i];
    seen = longs[i];
}
static void add_to(int i)
{
    longs[i] += 1;
    where = &longs[i];
}
static void in_row(int i, int j)
{
    rows[i][j] = rows[i][j] + 1;
    where = &rows[i][j];
}
static void member(int i)
{
    records[i].count = records[i].count + 1;
    where = &records[i].count;
}
static void through_xdata_pointer(long xdata *p, int i)
{
    p[i] = p[i] + 1;
    where = &p[i];
}
static void through_generic_pointer(long *p, int i)
{
    p[i] = p[i] + 1;
    where = &p[i];
}
static void next_from_stored(int i)
{
    longs[i] = longs[i] + 1;
    longs[i + 1] = longs[i] + 2;
}
static long value_returned(int i)
{
    longs[i] = longs[i] + 1;
    return longs[i];
}
static long *address_returned(int i)
{
    longs[i] = longs[i] + 1;
    return &longs[i];
}

static void long_shapes(void)
{
    group_begin("long element shapes");
    longs[1] = 0x1A1A1A1AL;
    times_three(1);
    CHECK(where - longs, 1);
    CHECK(longs[1], 0x4E4E4E4EL);
    longs[2] = 0x10001L;
    plus_variable(2);
    CHECK(seen, 0x5A5B5A5BL);
    CHECK(longs[2], 0x5A5B5A5BL);
    longs[1] = 0x5A5A5A5AL;
    add_to(1);
    CHECK(where - longs, 1);
    CHECK(longs[1], 0x5A5A5A5BL);
    rows[1][2] = 0x5A5A5A5AL;
    in_row(1, 2);
    CHECK(where - &rows[0][0], 5);
    CHECK(rows[1][2], 0x5A5A5A5BL);
    records[2].count = 0x5A5A5A5AL;
    member(2);
    CHECK((char xdata *)where - (char xdata *)records, 11);
    CHECK(records[2].count, 0x5A5A5A5BL);
    longs[3] = 0x5A5A5A5AL;
    through_xdata_pointer(longs, 3);
    CHECK(where - longs, 3);
    CHECK(longs[3], 0x5A5A5A5BL);
    longs[2] = 0x5A5A5A5AL;
    through_generic_pointer(longs, 2);
    CHECK(where - longs, 2);
    CHECK(longs[2], 0x5A5A5A5BL);
    longs[1] = 0x5A5A5A5AL;
    next_from_stored(1);
    CHECK(longs[1], 0x5A5A5A5BL);
    CHECK(longs[2], 0x5A5A5A5DL);
    longs[0] = 0x5A5A5A5AL;
    CHECK(value_returned(0), 0x5A5A5A5BL);
    longs[2] = 0x5A5A5A5AL;
    CHECK(address_returned(2) - longs, 2);
    CHECK(longs[2], 0x5A5A5A5BL);
    group_end();
}

static void floats(void)
{
    group_begin("float elements");
    RUN_CELL(idata_float, FLOAT_VALUE, AS_HALVES, 1.0f);
    RUN_CELL(pdata_float, FLOAT_VALUE, AS_HALVES, 1.0f);
    RUN_CELL(xdata_float, FLOAT_VALUE, AS_HALVES, 1.0f);
    group_end();
}

static void pointers(void)
{
    group_begin("pointer elements");
    RUN_CELL(idata_pointer, POINTER_VALUE, AS_TEXT_INDEX, 1);
    RUN_CELL(pdata_pointer, POINTER_VALUE, AS_TEXT_INDEX, 1);
    RUN_CELL(xdata_pointer, POINTER_VALUE, AS_TEXT_INDEX, 1);
    RUN_CELL(xdata_pointer_u8, POINTER_VALUE, AS_TEXT_INDEX, 1);
    RUN_CELL(xdata_xpointer, POINTER_VALUE, AS_TEXT_INDEX, 1);
    group_end();
}

void main(void)
{
    prog_begin("stored_wide_elements: a float's or pointer's element address and value after its store");
    floats();
    pointers();
    long_shapes();
    prog_end();
}

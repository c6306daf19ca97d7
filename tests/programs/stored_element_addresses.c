/* Char, int and long elements in DATA, IDATA, PDATA and XDATA, indexed by a char or an int,
 * stored and then their address or value used again (support/stored_elements.h): once
 * p = &a[i] after a long element's store took the low word of the new value as the scaled
 * index. Floats and pointers are stored_wide_elements' (both together overflow the DATA that
 * SMALL below OPTIMIZE(2) has). */
#include "prog.h"
#include "stored_elements.h"

#define CHAR_VALUE(k) ((char)(0x51 + 0x22 * (k)))
#define INT_VALUE(k) (0x5A5A + 0x1111 * (k))
#define LONG_VALUE(k) (0x5A5A5A5AL + 0x01010101L * (k))

CELL(data_char, char, data, u8, 1)
CELL(data_int, int, data, int, 1)
CELL(data_long, long, data, u8, 1)
CELL(idata_char, char, idata, int, 1)
CELL(idata_int, int, idata, s8, 1)
CELL(idata_long, long, idata, int, 1)
CELL(pdata_char, char, pdata, u8, 1)
CELL(pdata_int, int, pdata, int, 1)
CELL(pdata_long, long, pdata, u8, 1)
CELL(xdata_char, char, xdata, int, 1)
CELL(xdata_int, int, xdata, u8, 1)
CELL(xdata_long, long, xdata, int, 1)
CELL(xdata_long_u8, long, xdata, u8, 1)

static void bytes_and_words(void)
{
    group_begin("char and int elements");
    RUN_CELL(data_char, CHAR_VALUE, AS_NUMBER, 1);
    RUN_CELL(data_int, INT_VALUE, AS_NUMBER, 1);
    RUN_CELL(idata_char, CHAR_VALUE, AS_NUMBER, 1);
    RUN_CELL(idata_int, INT_VALUE, AS_NUMBER, 1);
    RUN_CELL(pdata_char, CHAR_VALUE, AS_NUMBER, 1);
    RUN_CELL(pdata_int, INT_VALUE, AS_NUMBER, 1);
    RUN_CELL(xdata_char, CHAR_VALUE, AS_NUMBER, 1);
    RUN_CELL(xdata_int, INT_VALUE, AS_NUMBER, 1);
    group_end();
}

static void longs(void)
{
    group_begin("long elements");
    RUN_CELL(data_long, LONG_VALUE, AS_NUMBER, 1);
    RUN_CELL(idata_long, LONG_VALUE, AS_NUMBER, 1);
    RUN_CELL(pdata_long, LONG_VALUE, AS_NUMBER, 1);
    RUN_CELL(xdata_long, LONG_VALUE, AS_NUMBER, 1);
    RUN_CELL(xdata_long_u8, LONG_VALUE, AS_NUMBER, 1);
    group_end();
}

void main(void)
{
    prog_begin("stored_element_addresses: an element's address and value used after its store");
    bytes_and_words();
    longs();
    prog_end();
}

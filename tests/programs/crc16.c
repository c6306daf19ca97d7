/* CRC computations as users write them: CRC-16 bit by bit and through a table built at run time
 * in xdata, over data in code and xdata, and CRC-32 in unsigned long. The expected values are
 * the published check values of each CRC over the nine characters "123456789". */
#include "prog.h"

#define POLY_CCITT 0x1021
#define POLY_ARC_REFLECTED 0xA001
#define POLY_CRC32_REFLECTED 0xEDB88320UL

static const char code check_text[] = "123456789";
static unsigned char xdata copy[9];
static unsigned int xdata ccitt_table[256];

/* CRC-16/CCITT (MSB first) bit by bit. */
static unsigned int crc_ccitt(unsigned int crc, const unsigned char *p, unsigned char n)
{
    unsigned char round;
    while (n--) {
        crc ^= (unsigned int)*p++ << 8;
        for (round = 0; round < 8; ++round)
            crc = (crc & 0x8000) ? (crc << 1) ^ POLY_CCITT : crc << 1;
    }
    return crc;
}

static void build_table(void)
{
    unsigned int k;
    unsigned char byte;
    for (k = 0; k < 256; ++k) {
        byte = (unsigned char)k;
        ccitt_table[k] = crc_ccitt(0, &byte, 1);
    }
}

/* CRC-16/CCITT through the table. */
static unsigned int crc_ccitt_table(unsigned int crc, const unsigned char *p, unsigned char n)
{
    while (n--)
        crc = (crc << 8) ^ ccitt_table[(unsigned char)(crc >> 8) ^ *p++];
    return crc;
}

/* CRC-16/ARC (reflected, LSB first). */
static unsigned int crc_arc(const unsigned char *p, unsigned char n)
{
    unsigned int crc = 0;
    unsigned char round;
    while (n--) {
        crc ^= *p++;
        for (round = 0; round < 8; ++round)
            crc = (crc & 1) ? (crc >> 1) ^ POLY_ARC_REFLECTED : crc >> 1;
    }
    return crc;
}

/* CRC-32 (reflected, initial and final value all ones). */
static unsigned long crc32(const unsigned char *p, unsigned char n)
{
    unsigned long crc = 0xFFFFFFFFUL;
    unsigned char round;
    while (n--) {
        crc ^= *p++;
        for (round = 0; round < 8; ++round)
            crc = (crc & 1) ? (crc >> 1) ^ POLY_CRC32_REFLECTED : crc >> 1;
    }
    return ~crc;
}

static void show(const char *name, unsigned long value, unsigned char digits)
{
    out_str(name);
    out_str(" = ");
    out_hex(value, digits);
    out_newline();
}

void main(void)
{
    unsigned char k;
    const unsigned char *text = (const unsigned char *)check_text;
    prog_begin("crc16: CRC-16 and CRC-32 over \"123456789\"");
    for (k = 0; k < 9; ++k)
        copy[k] = text[k];
    build_table();
    show("CRC-16/CCITT-FALSE", crc_ccitt(0xFFFF, text, 9), 4);
    show("CRC-16/XMODEM", crc_ccitt(0, copy, 9), 4);
    show("CRC-16/ARC", crc_arc(copy, 9), 4);
    show("CRC-32", crc32(text, 9), 8);
    group_begin("crc checks");
    CHECK(ccitt_table[1], 0x1021);
    CHECK(ccitt_table[255], 0x1EF0);
    CHECK(crc_ccitt_table(0xFFFF, copy, 9), 0x29B1);
    CHECK(crc_ccitt_table(0, text, 9), 0x31C3);
    CHECK(crc_ccitt(crc_ccitt(0xFFFF, text, 4), text + 4, 5), 0x29B1);
    CHECK(crc32(copy, 9), 0xCBF43926UL);
    CHECK(crc_arc(text, 0), 0);
    group_end();
    prog_end();
}

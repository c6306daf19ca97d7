/* The checksum of a prepared csmith program, on every road: CRC-32 (reflected, polynomial
 * EDB88320H) over the four bytes of each value, low byte first, computed bit by bit (no table, so
 * that a SMALL program keeps its memory). The output goes through the routines of prog.h: the
 * serial port on the 8051 (progio.c), hostio.c on the AVR and the host. */
#include "csmith.h"
#include "prog.h"

#define CRC32_POLYNOMIAL 0xEDB88320UL
#define CRC32_START 0xFFFFFFFFUL

uint32_t crc32_context;

void platform_main_begin(void)
{
    prog_begin("csmith");
}

void crc32_gentab(void)
{
    crc32_context = CRC32_START;
}

void transparent_crc(uint32_t val, const char *vname, int16_t flag)
{
    unsigned char byte, bit_index;
    uint32_t crc = crc32_context;
    for (byte = 0; byte < 4; ++byte) {
        crc ^= (unsigned char)(val >> (byte * 8));
        for (bit_index = 0; bit_index < 8; ++bit_index) {
            if (crc & 1)
                crc = (crc >> 1) ^ CRC32_POLYNOMIAL;
            else
                crc >>= 1;
        }
    }
    crc32_context = crc;
    if (flag) {
        out_str("...checksum after hashing ");
        out_str(vname);
        out_str(" : ");
        out_hex(crc ^ CRC32_START, 8);
        out_str(" value ");
        out_hex(val, 8);
        out_newline();
    }
}

static void print_one_index(int16_t i)
{
    out_char('[');
    out_long(i);
    out_char(']');
}

void print_index1(int16_t i)
{
    out_str("index = ");
    print_one_index(i);
    out_newline();
}

void print_index2(int16_t i, int16_t j)
{
    out_str("index = ");
    print_one_index(i);
    print_one_index(j);
    out_newline();
}

void print_index3(int16_t i, int16_t j, int16_t k)
{
    out_str("index = ");
    print_one_index(i);
    print_one_index(j);
    print_one_index(k);
    out_newline();
}

void platform_main_end(uint32_t crc, int16_t flag)
{
    (void)flag;
    out_str("checksum = ");
    out_hex(crc, 8);
    out_newline();
    prog_end();
}

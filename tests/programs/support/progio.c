/* Output and checks of the self-checking programs (see prog.h); check_float lives in progfloat.c,
 * the cycle counting in progcycles.c, so that a program that calls neither links neither. */
#include "prog.h"
#include "progio_report.h"
#include "sfr51.h"

/* Serial mode 1 with reception off; Timer 1 in 8-bit auto-reload mode gives the fastest baud
 * rate (reload 0FFH, SMOD set) so that sending takes few simulated cycles. */
#define SCON_MODE1 0x40
#define TMOD_T1_AUTORELOAD 0x20
#define PCON_SMOD 0x80
#define BAUD_RELOAD 0xFF

/* The simulator's interface sits at XDATA 0FFFFH; the command 's' stops the simulation. */
#define SIM_INTERFACE ((volatile unsigned char xdata *)0xFFFF)
#define SIM_STOP 's'

static const char code hex_digits[] = "0123456789ABCDEF";

/* The library's state lives in idata, so that a SMALL program keeps the directly addressed RAM. */
static const char *idata group_name;
unsigned int idata prog_checks;
static unsigned int idata case_index;
static unsigned char idata in_case;
static unsigned int idata total_checks;
static unsigned int idata failed_checks;
static char idata digits_text[10];
union prog_value idata prog_got, prog_want;
const char *idata prog_text;
unsigned int idata prog_line;

void out_char(char c)
{
    while (!TI)
        ;
    TI = 0;
    SBUF = c;
}

void out_str(const char *s)
{
    while (*s)
        out_char(*s++);
}

void out_newline(void)
{
    out_char('\n');
}

void out_hex(unsigned long value, unsigned char digits)
{
    while (digits) {
        --digits;
        out_char(hex_digits[(unsigned char)(value >> (digits * 4)) & 0x0F]);
    }
}

void out_uint(unsigned int value)
{
    unsigned char n = 0;
    do {
        digits_text[n++] = (char)('0' + value % 10);
        value /= 10;
    } while (value);
    while (n)
        out_char(digits_text[--n]);
}

void out_long(long value)
{
    unsigned char n = 0;
    /* value itself becomes the magnitude, read as unsigned (right for the smallest long too). */
    if (value < 0) {
        out_char('-');
        value = (long)(0 - (unsigned long)value);
    }
    do {
        digits_text[n++] = (char)('0' + (unsigned char)((unsigned long)value % 10));
        value = (long)((unsigned long)value / 10);
    } while (value);
    while (n)
        out_char(digits_text[--n]);
}

void prog_begin(const char *title)
{
    SCON = SCON_MODE1;
    TMOD = (TMOD & 0x0F) | TMOD_T1_AUTORELOAD;
    TH1 = BAUD_RELOAD;
    PCON |= PCON_SMOD;
    TR1 = 1;
    TI = 1;
    out_str(title);
    out_newline();
}

void group_begin(const char *name)
{
    group_name = name;
    prog_checks = 0;
    in_case = 0;
}

void case_begin(unsigned int index)
{
    case_index = index;
    in_case = 1;
}

void group_end(void)
{
    out_str(group_name);
    out_str(": ");
    out_uint(prog_checks);
    out_str(" checks\n");
    total_checks += prog_checks;
}

/* The failure line of the check that failed: "FAIL group: expression got 0x... want 0x... line n",
 * or "FAIL group case i: expression ..." inside a table of cases. */
void prog_report_failure(void)
{
    ++failed_checks;
    out_str("FAIL ");
    out_str(group_name);
    if (in_case) {
        out_str(" case ");
        out_uint(case_index);
    }
    out_str(": ");
    out_str(prog_text);
    out_str(" got 0x");
    out_hex(prog_got.bits, 8);
    out_str(" want 0x");
    out_hex(prog_want.bits, 8);
    out_str(" line ");
    out_uint(prog_line);
    out_newline();
}

void check_long(long got, long want, const char *text, unsigned int line)
{
    ++prog_checks;
    if (got != want) {
        prog_got.bits = (unsigned long)got;
        prog_want.bits = (unsigned long)want;
        prog_text = text;
        prog_line = line;
        prog_report_failure();
    }
}

void prog_end(void)
{
    if (failed_checks) {
        out_str("FAIL ");
        out_uint(failed_checks);
        out_str(" of ");
    } else {
        out_str("PASS ");
    }
    out_uint(total_checks);
    out_newline();
    while (!TI)
        ;
    *SIM_INTERFACE = SIM_STOP;
    for (;;)
        ;
}

/* Output, checks and cycle counting of the self-checking programs (see prog.h). */
#include "prog.h"
#include "sfr51.h"

/* Serial mode 1 with reception off; Timer 1 in 8-bit auto-reload mode gives the fastest baud
 * rate (reload 0FFH, SMOD set) so that sending takes few simulated cycles. */
#define SCON_MODE1 0x40
#define TMOD_T1_AUTORELOAD 0x20
#define TMOD_T0_16BIT 0x01
#define PCON_SMOD 0x80
#define BAUD_RELOAD 0xFF

/* The simulator's interface sits at XDATA 0FFFFH; the command 's' stops the simulation. */
#define SIM_INTERFACE ((volatile unsigned char xdata *)0xFFFF)
#define SIM_STOP 's'

static const char code hex_digits[] = "0123456789ABCDEF";

/* The library's state lives in idata, so that a SMALL program keeps the directly addressed RAM. */
static const char *idata group_name;
static unsigned int idata group_checks;
static unsigned int idata case_index;
static unsigned char idata in_case;
static unsigned int idata total_checks;
static unsigned int idata failed_checks;
static unsigned int idata cycle_overflows;
static char idata digits_text[10];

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
    group_checks = 0;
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
    out_uint(group_checks);
    out_str(" checks\n");
    total_checks += group_checks;
}

/* The failed check being reported: its values (a float by its bits; both compilers keep a float
 * and a long in the same byte order), its text and its line. Like the library's other state it lives
 * in idata, so that reporting a failure takes no directly addressed RAM. */
static union {
    float f;
    unsigned long bits;
} idata got_bits, want_bits;
static const char *idata failed_text;
static unsigned int idata failed_line;

/* The failure line of the check above: "FAIL group: expression got 0x... want 0x... line n", or
 * "FAIL group case i: expression ..." inside a table of cases. */
static void report_failure(void)
{
    ++failed_checks;
    out_str("FAIL ");
    out_str(group_name);
    if (in_case) {
        out_str(" case ");
        out_uint(case_index);
    }
    out_str(": ");
    out_str(failed_text);
    out_str(" got 0x");
    out_hex(got_bits.bits, 8);
    out_str(" want 0x");
    out_hex(want_bits.bits, 8);
    out_str(" line ");
    out_uint(failed_line);
    out_newline();
}

void check_long(long got, long want, const char *text, unsigned int line)
{
    ++group_checks;
    if (got != want) {
        got_bits.bits = (unsigned long)got;
        want_bits.bits = (unsigned long)want;
        failed_text = text;
        failed_line = line;
        report_failure();
    }
}

void check_float(float got, float want, const char *text, unsigned int line)
{
    ++group_checks;
    if (got != want) {
        got_bits.f = got;
        want_bits.f = want;
        failed_text = text;
        failed_line = line;
        report_failure();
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

void cycles_overflow(void) INTERRUPT(1)
{
    ++cycle_overflows;
}

void cycles_start(void)
{
    TR0 = 0;
    TMOD = (TMOD & 0xF0) | TMOD_T0_16BIT;
    TH0 = 0;
    TL0 = 0;
    TF0 = 0;
    cycle_overflows = 0;
    ET0 = 1;
    EA = 1;
    TR0 = 1;
}

unsigned long cycles_stop(void)
{
    TR0 = 0;
    ET0 = 0;
    if (TF0) {
        TF0 = 0;
        ++cycle_overflows;
    }
    return ((unsigned long)cycle_overflows << 16) | (((unsigned int)TH0 << 8) | TL0);
}

void cycles_print(const char *label, unsigned long cycles)
{
    out_str("# cycles ");
    out_str(label);
    out_str(": ");
    out_long((long)cycles);
    out_newline();
}

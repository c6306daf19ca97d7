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
    unsigned long magnitude = (unsigned long)value;
    if (value < 0) {
        out_char('-');
        magnitude = 0 - magnitude;
    }
    do {
        digits_text[n++] = (char)('0' + (unsigned char)(magnitude % 10));
        magnitude /= 10;
    } while (magnitude);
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

/* The start of a failure line: "FAIL group: expression" or "FAIL group case i: expression". */
static void begin_failure(const char *text)
{
    ++failed_checks;
    out_str("FAIL ");
    out_str(group_name);
    if (in_case) {
        out_str(" case ");
        out_uint(case_index);
    }
    out_str(": ");
    out_str(text);
}

/* The rest of a failure line: " got 0x... want 0x... line n". */
static void end_failure(unsigned long got, unsigned long want, unsigned int line)
{
    out_str(" got 0x");
    out_hex(got, 8);
    out_str(" want 0x");
    out_hex(want, 8);
    out_str(" line ");
    out_uint(line);
    out_newline();
}

void check_long(long got, long want, const char *text, unsigned int line)
{
    ++group_checks;
    if (got != want) {
        begin_failure(text);
        end_failure((unsigned long)got, (unsigned long)want, line);
    }
}

/* A float is shown by its bits; both compilers keep a float and a long in the same byte order. */
static union {
    float f;
    unsigned long bits;
} idata got_bits, want_bits;

void check_float(float got, float want, const char *text, unsigned int line)
{
    ++group_checks;
    if (got != want) {
        got_bits.f = got;
        want_bits.f = want;
        begin_failure(text);
        end_failure(got_bits.bits, want_bits.bits, line);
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
    unsigned int low;
    TR0 = 0;
    ET0 = 0;
    if (TF0) {
        TF0 = 0;
        ++cycle_overflows;
    }
    low = ((unsigned int)TH0 << 8) | TL0;
    return ((unsigned long)cycle_overflows << 16) | low;
}

void cycles_print(const char *label, unsigned long cycles)
{
    out_str("# cycles ");
    out_str(label);
    out_str(": ");
    out_long((long)cycles);
    out_newline();
}

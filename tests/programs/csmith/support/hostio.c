/* The output routines of prog.h for the reference roads of the csmith programs: the host (standard
 * output, the run ends with exit) and the AVR under simavr (USART0; the run ends when the core
 * sleeps with interrupts off, which simavr takes as the end of the program). */
#include "prog.h"

#ifdef __AVR__
#include <avr/interrupt.h>
#include <avr/io.h>
#include <avr/sleep.h>

void out_char(char c)
{
    while (!(UCSR0A & (1 << UDRE0)))
        ;
    UDR0 = c;
}

static void io_begin(void)
{
    UCSR0B = 1 << TXEN0;
}

static void io_end(void)
{
    cli();
    sleep_cpu();
}
#else
#include <stdio.h>
#include <stdlib.h>

void out_char(char c)
{
    putchar(c);
}

static void io_begin(void)
{
}

static void io_end(void)
{
    exit(0);
}
#endif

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
        out_char("0123456789ABCDEF"[(unsigned char)(value >> (digits * 4)) & 0x0F]);
    }
}

void out_long(long value)
{
    char text[11];
    unsigned char n = 0;
    unsigned long magnitude = value < 0 ? 0 - (unsigned long)value : (unsigned long)value;
    if (value < 0)
        out_char('-');
    do {
        text[n++] = (char)('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    while (n)
        out_char(text[--n]);
}

void prog_begin(const char *title)
{
    io_begin();
    out_str(title);
    out_newline();
}

/* The 8051's prog_end prints the count of checks, none in a csmith program. */
void prog_end(void)
{
    out_str("PASS 0\n");
    io_end();
}

/* Prints the first Fibonacci numbers through the serial port of an 8051, then stops. In the s51
 * simulator the port's output goes to a file, and a write of 's' to XDATA 0FFFFH (the simulator's
 * interface) ends the simulation. scripts/demo.sh builds and runs it; fibonacci.expected beside it
 * (computed on the host) is what it prints, which CTest checks in every model and OPTIMIZE level
 * (tests/programs/run.sh). The program has no initialised static data, so the linker binds
 * ?C_START straight to main. */
sfr PCON = 0x87;
sfr TMOD = 0x89;
sfr TH1 = 0x8D;
sfr SCON = 0x98;
sfr SBUF = 0x99;
sbit TR1 = 0x8E;
sbit TI = 0x99;

static void put(char c)
{
    while (!TI)
        ;
    TI = 0;
    SBUF = c;
}

static void put_text(const char *s)
{
    while (*s)
        put(*s++);
}

static void put_number(unsigned long n)
{
    static char idata digits[10];
    unsigned char k = 0;
    do {
        digits[k++] = (char)('0' + (unsigned char)(n % 10));
        n /= 10;
    } while (n);
    while (k)
        put(digits[--k]);
}

void main(void)
{
    unsigned long previous = 0, current = 1, next;
    unsigned char n;
    SCON = 0x40;  /* serial mode 1, no reception */
    TMOD = 0x20;  /* timer 1 gives the baud rate: 8-bit auto-reload */
    TH1 = 0xFF;
    PCON |= 0x80;
    TR1 = 1;
    TI = 1;
    put_text("Fibonacci numbers\n");
    for (n = 1; n <= 40; ++n) {
        put_number(n);
        put_text(": ");
        put_number(current);
        put('\n');
        next = previous + current;
        previous = current;
        current = next;
    }
    while (!TI)
        ;
    *(volatile unsigned char xdata *)0xFFFF = 's';
}

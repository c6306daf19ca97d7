/* Common code calling into BANK0 and BANK1; F1 in BANK0 calls H2 in BANK1. result[2] and result[3]
   count the switches to BANK0 and BANK1 (the switch module increments them). */
extern unsigned char f1(unsigned char a);
extern unsigned char h2(unsigned char a);
unsigned char xdata result[4] _at_ 0x0100;
unsigned char xdata stop _at_ 0xFFFF;

void main(void) {
    result[2] = 0;
    result[3] = 0;
    result[0] = f1(2);
    result[1] = h2(10);
    stop = 's';
    while (1)
        ;
}

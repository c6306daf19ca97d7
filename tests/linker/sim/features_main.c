/* Calls across modules, the other module's bit and initialised variables, and objects at absolute
   addresses (_at_). The results are written to XDATA 0100H; writing 's' to 0FFFFH stops the
   simulator. */
extern unsigned char lookup(unsigned char i);
extern unsigned char classify(unsigned char v);
extern bit flag;
extern unsigned char counter;
unsigned char xdata result[6] _at_ 0x0100;
unsigned char data reg _at_ 0x30;
unsigned char xdata stop _at_ 0xFFFF;

void main(void) {
    result[0] = lookup(2);
    result[1] = classify(3);
    result[2] = classify(9);
    flag = 1;
    result[3] = flag ? 0xAA : 0x55;
    result[4] = counter;
    reg = 0x42;
    result[5] = reg + 1;
    stop = 's';
    while (1)
        ;
}

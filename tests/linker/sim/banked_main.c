/* Common code calling into BANK0: every call goes through the interbank table; result[3] counts
   the bank switches (the switch module increments it). */
extern unsigned char f1(unsigned char a);
extern unsigned char g1(unsigned char a);
unsigned char xdata result[4] _at_ 0x0100;
unsigned char xdata stop _at_ 0xFFFF;

void main(void) {
    result[3] = 0;
    result[0] = f1(2);
    result[1] = g1(5);
    result[2] = f1(0x10);
    stop = 's';
    while (1)
        ;
}

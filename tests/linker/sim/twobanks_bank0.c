/* Linked into BANK0: its call of h2 goes to BANK1 through the interbank table. */
extern unsigned char h2(unsigned char a);

unsigned char f1(unsigned char a) { return h2(a) + 1; }

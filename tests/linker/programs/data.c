/* Data only: a code table, absolute objects, a bit, initialised data, a code pointer. */
unsigned char code tab[3] = {1, 2, 3};
unsigned char xdata port _at_ 0x8000;
unsigned char data reg _at_ 0x30;
bit flag;
unsigned char counter = 5;
unsigned char code *code ptr = &tab[1];

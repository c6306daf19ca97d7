/* Linked into BANK0: f1's call of g1 stays in the bank and is direct. */
unsigned char g1(unsigned char a) {
    unsigned char t[2];
    t[0] = a;
    t[1] = a + a;
    return t[0] + t[1];
}

unsigned char f1(unsigned char a) { return g1(a) + 1; }

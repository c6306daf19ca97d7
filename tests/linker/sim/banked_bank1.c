/* Linked into BANK1, whose code lies apart from BANK0's. */
unsigned char h2(unsigned char a) {
    unsigned char t[2];
    t[0] = a;
    t[1] = 5;
    return t[0] + t[1];
}

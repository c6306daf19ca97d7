/* The called module: a table in CODE read by index, a switch dense enough for a jump table, a bit
   variable and initialised data (?C_INITSEG, set by the start-up code). */
unsigned char code table[5] = {3, 1, 4, 1, 5};
bit flag;
unsigned char counter = 7;

unsigned char lookup(unsigned char i) {
    unsigned char r;
    r = table[i];
    return r;
}

unsigned char classify(unsigned char v) {
    unsigned char r;
    switch (v) {
    case 0: r = 10; break;
    case 1: r = 11; break;
    case 2: r = 12; break;
    case 3: r = 13; break;
    case 4: r = 14; break;
    case 5: r = 15; break;
    case 6: r = 16; break;
    default: r = 99; break;
    }
    return r;
}

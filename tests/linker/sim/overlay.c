/* Local arrays of functions in a call tree of three levels: sq4 and mix are never active together
   and may share their data; combine's array must survive its calls of both. The results are
   written to XDATA 0100H; writing 's' to 0FFFFH stops the simulator. */
unsigned char xdata result[4] _at_ 0x0100;
unsigned char xdata stop _at_ 0xFFFF;

unsigned char sq4(unsigned char a) {
    unsigned char t[4];
    t[0] = a;
    t[1] = a + 1;
    t[2] = a + 2;
    t[3] = a + 3;
    return t[0] + t[1] + t[2] + t[3];
}

unsigned char mix(unsigned char a, unsigned char b) {
    unsigned char t[4];
    t[0] = a;
    t[1] = b;
    t[2] = a ^ b;
    t[3] = a & b;
    return t[0] + t[1] + t[2] + t[3];
}

unsigned char combine(unsigned char x) {
    unsigned char u[3];
    u[0] = sq4(x);
    u[1] = mix(x, u[0]);
    u[2] = sq4(u[1]);
    return u[0] ^ u[1] ^ u[2];
}

void main(void) {
    result[0] = combine(1);
    result[1] = combine(0x20);
    result[2] = sq4(7);
    result[3] = mix(0x0F, 0xF0);
    stop = 's';
    while (1)
        ;
}

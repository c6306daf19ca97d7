/* Functions named in a CODE table of function pointers, whose tails are alike, and two callers of
   the table with one sequence: from OPTIMIZE(9) the compiler moves the alike code of all five into
   the module's common code, so that the functions of the table call the piece beside the one that
   reads the table. The source has no recursion. one keeps an array in its local data, which must
   survive its calls of put, whose own array lies above it. The results are written to XDATA 0100H; writing 's' to 0FFFFH stops
   the simulator. */
unsigned char xdata result[6] _at_ 0x0100;
unsigned char xdata stop _at_ 0xFFFF;
unsigned char xdata spare[2];
unsigned char n;

static void put(unsigned char v) {
    unsigned char t[2];
    t[0] = v;
    t[1] = 0xEE;
    result[n] = t[0] + t[1] - 0xEE;
    ++n;
}

static void one(void);
static void two(void);
static void three(void);

static void (*const code table[3])(void) = {one, two, three};

static void run(unsigned char i) {
    unsigned char k = i % 3;
    table[k]();
    spare[0] = spare[1] + k;
}

static void again(unsigned char i) {
    unsigned char k = i % 3;
    table[k]();
    spare[0] = spare[1] + k;
}

static void one(void) {
    unsigned char keep[2];
    keep[0] = n + 0x10;
    keep[1] = n + 0x20;
    put(n);
    spare[1] = spare[0] + n;
    put(keep[n & 1]);
}

static void two(void) {
    unsigned char b = n * 3;
    spare[1] = spare[0] + n;
    put(b);
}

static void three(void) {
    unsigned char c = n ^ 0x55;
    spare[1] = spare[0] + n;
    put(c);
}

void main(void) {
    n = 0;
    run(0);
    again(1);
    run(5);
    again(3);
    stop = 's';
    while (1)
        ;
}

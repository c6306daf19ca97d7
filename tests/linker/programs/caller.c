/* t and b are needed after the call of twice: they survive it in registers only when the
   compiler knows which registers twice changes. */
extern unsigned char twice(unsigned char x);
unsigned char sum3(unsigned char a, unsigned char b) {
    unsigned char t = a + b;
    unsigned char u = twice(a);
    return t + u + b;
}

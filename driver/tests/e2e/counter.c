/* Leaves counter at 5 and total at 15, then loops forever. */
int counter;
int total;

int bump(int i) {
    counter++;
    return i + 1;
}

void finish(void) {}

void main(void) {
    int i;
    for (i = 0; i < 5; i++) total += bump(i);
    finish();
    while (1)
        ;
}

/* Variables assigned afresh in every round of an outer loop before any read: from OPTIMIZE(7) the
 * second register-variable pass keeps each in a register from its first store to its last live
 * operation (the first pass would need the register over the whole function, across the call
 * after the loop). An inner counter, a counter with a store that no round reads, a value assigned
 * in both arms of an if/else, and a word counter. */
#include "prog.h"

static unsigned char xdata counts[8];
static unsigned char xdata steps[8];

static void inner_counter(unsigned char n)
{
    unsigned char i;
    while (n--)
        for (i = 0; i < 8; ++i)
            counts[i] += n;
    case_begin(0);
}

static void dead_store(unsigned char n)
{
    unsigned char i;
    while (n--) {
        i = n;
        do
            steps[i & 7] += n;
        while (--i);
        if (n == 4)
            i = 1;
    }
    case_begin(0);
}

static unsigned char both_arms(unsigned char n)
{
    unsigned char t, sum = 0;
    while (n--) {
        if (n & 1)
            t = n + 10;
        else
            t = n;
        sum += t;
    }
    case_begin(0);
    return sum;
}

static unsigned int word_counter(unsigned char n)
{
    unsigned int w, total = 0;
    while (n--)
        for (w = 1000; w < 1003; ++w)
            total += w;
    case_begin(0);
    return total;
}

void main(void)
{
    unsigned char k, sum;
    prog_begin("live_ranges: variables assigned in every round of an outer loop");
    group_begin("byte counters");
    inner_counter(3);
    sum = 0;
    for (k = 0; k < 8; ++k)
        sum += counts[k];
    CHECK(counts[0], 3);
    CHECK(counts[7], 3);
    CHECK(sum, 24);
    dead_store(6);
    CHECK(steps[0], 0);
    CHECK(steps[1], 15);
    CHECK(steps[2], 14);
    CHECK(steps[3], 12);
    CHECK(steps[4], 9);
    CHECK(steps[5], 5);
    CHECK(steps[6], 0);
    group_end();
    group_begin("values of both arms and words");
    CHECK(both_arms(5), 30);
    CHECK(both_arms(0), 0);
    CHECK(word_counter(2), 6006);
    group_end();
    prog_end();
}

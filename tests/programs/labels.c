/* C labels and goto as users write them: a forward jump over code, a backward jump forming a
 * loop, a jump out of nested blocks, labels of the same name in two functions, and a label that
 * only a jump reaches after a return. */
#include "prog.h"

static unsigned char trace;

/* Reaches `done` only through the goto: the code after the label must survive. */
static unsigned char only_by_jump(unsigned char x)
{
    if (x)
        goto done;
    trace = 1;
    return 10;
done:
    trace = 2;
    return 20;
}

/* Sums 1..n with a loop made of a label and a backward goto. */
static unsigned int sum_to(unsigned char n)
{
    unsigned int sum;
    unsigned char i;
    sum = 0;
    i = 1;
again:
    if (i > n)
        goto done;
    sum += i;
    ++i;
    goto again;
done:
    return sum;
}

/* Leaves two nested loops at once when the product reaches the limit. */
static unsigned int first_product(unsigned int limit)
{
    unsigned char a, b;
    for (a = 1; a < 20; ++a) {
        for (b = 1; b < 20; ++b) {
            if ((unsigned int)a * b >= limit)
                goto found;
        }
    }
    return 0;
found:
    return (unsigned int)a * 100 + b;
}

void main(void)
{
    prog_begin("labels: goto and C labels");
    group_begin("forward jumps");
    CHECK(only_by_jump(0), 10);
    CHECK(trace, 1);
    CHECK(only_by_jump(1), 20);
    CHECK(trace, 2);
    group_end();
    group_begin("loops of labels");
    CHECK(sum_to(0), 0);
    CHECK(sum_to(10), 55);
    CHECK(sum_to(200), 20100);
    group_end();
    group_begin("out of nested blocks");
    CHECK(first_product(1), 101);
    CHECK(first_product(50), 317);
    CHECK(first_product(255), 1419);
    CHECK(first_product(400), 0);
    group_end();
    prog_end();
}

/* A ring buffer as users write it for a serial driver, here in an interrupt-free loop: 16 bytes
 * in xdata with free-running unsigned char head and tail indices masked on access. A producer
 * and a consumer run at different rates, so the buffer wraps many times, runs full and runs empty;
 * the consumer checks that the bytes come out in the order they went in. */
#include "prog.h"

#define RING_SIZE 16
#define RING_MASK (RING_SIZE - 1)

static unsigned char xdata ring[RING_SIZE];
static unsigned char head, tail;

static unsigned char ring_count(void)
{
    return (unsigned char)(head - tail);
}

static bit ring_put(unsigned char value)
{
    if (ring_count() == RING_SIZE)
        return 0;
    ring[head & RING_MASK] = value;
    ++head;
    return 1;
}

static bit ring_get(unsigned char *value)
{
    if (head == tail)
        return 0;
    *value = ring[tail & RING_MASK];
    ++tail;
    return 1;
}

void main(void)
{
    unsigned int step, rejected = 0, received = 0, out_of_order = 0;
    unsigned char next_in = 0, next_out = 0, value, k, max_count = 0;

    prog_begin("ringbuf: a ring buffer between a producer and a consumer");
    group_begin("empty and full");
    CHECK(ring_get(&value), 0);
    for (k = 0; k < RING_SIZE; ++k)
        ring_put(k);
    CHECK(ring_count(), RING_SIZE);
    CHECK(ring_put(99), 0);
    CHECK(ring_get(&value), 1);
    CHECK(value, 0);
    CHECK(ring_put(16), 1);
    for (k = 1; k <= RING_SIZE; ++k)
        if (!ring_get(&value) || value != k)
            ++out_of_order;
    CHECK(out_of_order, 0);
    CHECK(ring_count(), 0);
    group_end();

    /* 1000 steps: the producer offers 3 bytes on every step where step % 4 != 0; the consumer
     * takes 2 bytes per step while step < 500 (the buffer fills), then 5 (it drains). The number
     * of rejected offers, 113, was computed on the host by the same steps. */
    group_begin("producer and consumer");
    head = tail = 250;
    for (step = 0; step < 1000; ++step) {
        if (step % 4 != 0)
            for (k = 0; k < 3; ++k) {
                if (ring_put(next_in))
                    ++next_in;
                else
                    ++rejected;
            }
        if (ring_count() > max_count)
            max_count = ring_count();
        for (k = step < 500 ? 2 : 5; k; --k)
            if (ring_get(&value)) {
                if (value != next_out)
                    ++out_of_order;
                ++next_out;
                ++received;
            }
    }
    CHECK(out_of_order, 0);
    CHECK(max_count, RING_SIZE);
    CHECK(ring_count(), 0);
    CHECK(received + rejected, 2250);
    CHECK(rejected, 113);
    CHECK(next_out, next_in);
    group_end();
    prog_end();
}

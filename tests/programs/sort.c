/* Sorting as users write it: an insertion sort of ints in xdata, a recursive quicksort of longs
 * (reentrant), and a sort of bytes through a comparison function pointer. A fixed input has its
 * sorted order written out by hand; a pseudo-random input of 64 values is checked to come out in
 * order with the same sum and exclusive-or (the same values).
 * SDCC 4.2 in COMPACT (--model-medium) gets the exclusive-or of the checking loop wrong: its most
 * significant byte comes out C0 in place of 49 (the host gives 49B900C0 for both loops), so
 * "xor_after == xor_before" fails (sdcc-known-failures). */
#include "prog.h"

#define RANDOM_COUNT 64

static const int code fixed_input[10] = { 5, -3, 32767, 0, MIN_INT, 5, -1, 100, -100, 1 };
static const int code fixed_sorted[10] = { MIN_INT, -100, -3, -1, 0, 1, 5, 5, 100, 32767 };

static int xdata ints[RANDOM_COUNT];
static long xdata longs[RANDOM_COUNT];
static unsigned char xdata bytes[RANDOM_COUNT];
static unsigned long seed;

/* A linear congruential generator (the constants of Numerical Recipes). */
static unsigned long next_random(void)
{
    seed = seed * 1664525UL + 1013904223UL;
    return seed;
}

static void insertion_sort(int xdata *v, unsigned char n)
{
    unsigned char k, j;
    int key;
    for (k = 1; k < n; ++k) {
        key = v[k];
        for (j = k; j > 0 && v[j - 1] > key; --j)
            v[j] = v[j - 1];
        v[j] = key;
    }
}

/* Hoare partition around the middle value: afterwards v[low..split_high] <= v[split_low..high]. */
static int split_low, split_high;

static void partition(long xdata *v, int low, int high)
{
    long pivot = v[(low + high) / 2], swap;
    while (low <= high) {
        while (v[low] < pivot)
            ++low;
        while (v[high] > pivot)
            --high;
        if (low <= high) {
            swap = v[low];
            v[low] = v[high];
            v[high] = swap;
            ++low;
            --high;
        }
    }
    split_low = low;
    split_high = high;
}

/* Recurses into the smaller part and loops on the larger one, so that at most log2(n) + 1
 * small activations sit on the 8051 stack. */
static void quicksort(long xdata *v, int low, int high) reentrant
{
    int k, j;
    while (low < high) {
        partition(v, low, high);
        k = split_low;
        j = split_high;
        if (j - low < high - k) {
            quicksort(v, low, j);
            low = k;
        } else {
            quicksort(v, k, high);
            high = j;
        }
    }
}

/* Reentrant: SDCC passes only the first parameter in registers to a function called through a
 * pointer. */
static signed char descending(unsigned char x, unsigned char y) reentrant
{
    return x > y ? -1 : x < y ? 1 : 0;
}

typedef signed char (*byte_order)(unsigned char, unsigned char) reentrant;

static void sort_bytes(unsigned char xdata *v, unsigned char n, byte_order order)
{
    unsigned char k, j, swap;
    for (k = 0; k + 1 < n; ++k)
        for (j = 0; j + 1 < n - k; ++j)
            if (order(v[j], v[j + 1]) > 0) {
                swap = v[j];
                v[j] = v[j + 1];
                v[j + 1] = swap;
            }
}

void main(void)
{
    unsigned char k, in_order;
    long sum_before, sum_after;
    unsigned long xor_before, xor_after;

    prog_begin("sort: insertion sort, quicksort and a sort through a comparison function");

    group_begin("fixed input");
    for (k = 0; k < 10; ++k)
        ints[k] = fixed_input[k];
    insertion_sort(ints, 10);
    for (k = 0; k < 10; ++k) {
        case_begin(k);
        CHECK(ints[k], fixed_sorted[k]);
    }
    for (k = 0; k < 10; ++k)
        longs[k] = (long)fixed_input[k] * 65536L;
    quicksort(longs, 0, 9);
    for (k = 0; k < 10; ++k) {
        case_begin(10 + k);
        CHECK(longs[k], (long)fixed_sorted[k] * 65536L);
    }
    group_end();

    group_begin("random input");
    seed = 12345;
    sum_before = 0;
    xor_before = 0;
    for (k = 0; k < RANDOM_COUNT; ++k) {
        longs[k] = (long)next_random();
        sum_before += longs[k];
        xor_before ^= (unsigned long)longs[k];
        ints[k] = (int)(longs[k] >> 8);
        bytes[k] = (unsigned char)longs[k];
    }
    quicksort(longs, 0, RANDOM_COUNT - 1);
    insertion_sort(ints, RANDOM_COUNT);
    sort_bytes(bytes, RANDOM_COUNT, descending);
    sum_after = 0;
    xor_after = 0;
    in_order = 1;
    for (k = 0; k < RANDOM_COUNT; ++k) {
        sum_after += longs[k];
        xor_after ^= (unsigned long)longs[k];
        if (k > 0 && (longs[k - 1] > longs[k] || ints[k - 1] > ints[k] || bytes[k - 1] < bytes[k]))
            in_order = 0;
    }
    CHECK(in_order, 1);
    CHECK(sum_after == sum_before, 1);
    CHECK(xor_after == xor_before, 1);
    CHECK(longs[0] < 0, 1);
    CHECK(longs[RANDOM_COUNT - 1] > 0, 1);
    group_end();

    prog_end();
}

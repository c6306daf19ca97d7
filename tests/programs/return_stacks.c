/* The return-stack settings: functions compiled with RET_XSTK and RET_PSTK that call others keep
 * their returns through the XDATA and PDATA reentrant stacks' routines, also where they have a
 * frame of their own on that stack (whose variables then lie above the routine's link). Each
 * activation keeps its parameters and locals across its calls, and every stack pointer is back
 * where it was after each call. */
#include "prog.h"

#ifdef __SDCC
#define XSTACK_REENTRANT __reentrant
#define PSTACK_REENTRANT __reentrant
#else
#define XSTACK_REENTRANT large reentrant
#define PSTACK_REENTRANT compact reentrant
#endif

#ifndef __SDCC
#pragma RET_XSTK
#endif

static unsigned char leaf_calls;

static void count_call(void)
{
    ++leaf_calls;
}

/* Calls another function: its return goes through the XDATA stack. */
static unsigned char plain_x(unsigned char a)
{
    count_call();
    return a + 1;
}

/* A frame of its own on the XDATA stack (LARGE's reentrant stack): parameters and locals. */
static long sum_x(unsigned char n, int step) XSTACK_REENTRANT
{
    unsigned char buf[3];
    long below;
    buf[0] = n;
    buf[2] = (unsigned char)(n + 2);
    if (n == 0)
        return step;
    below = sum_x(n - 1, step);
    count_call();
    return below + step + buf[0] + buf[2] - n - (unsigned char)(n + 2);
}

/* Only parameters on the XDATA stack. */
static unsigned int twice_x(unsigned int v) XSTACK_REENTRANT
{
    count_call();
    return v + v;
}

/* Where its frame lies: the same before and after other calls when they leave the XDATA stack as
 * they found it. */
static unsigned int frame_x(void) XSTACK_REENTRANT
{
    unsigned char mark[2];
    count_call();
    return (unsigned int)(void *)mark;
}

#ifndef __SDCC
#pragma RET_PSTK
#endif

static unsigned char plain_p(unsigned char a)
{
    count_call();
    return plain_x(a) + 1;
}

static unsigned int frame_p(void) PSTACK_REENTRANT
{
    unsigned char mark[2];
    count_call();
    return (unsigned int)(void *)mark;
}

static int depth_p(int n) PSTACK_REENTRANT
{
    int below;
    if (n == 0)
        return 0;
    below = depth_p(n - 1);
    return below + 1;
}

#ifndef __SDCC
#pragma RET_ISTK
#endif

void main(void)
{
    prog_begin("return_stacks: RET_XSTK and RET_PSTK");
    group_begin("results");
    CHECK(plain_x(4), 5);
    CHECK(sum_x(0, 7), 7);
    CHECK(sum_x(6, 3), 21);
    CHECK(twice_x(300), 600);
    CHECK(plain_p(9), 11);
    CHECK(depth_p(5), 5);
    CHECK(leaf_calls, 10);
    group_end();
    group_begin("calls in a loop");
    {
        unsigned char k;
        long total = 0;
        unsigned int xframe = frame_x(), pframe = frame_p();
        for (k = 0; k < 40; ++k)
            total += sum_x(3, k) + twice_x(k) + plain_p(k) + depth_p(2);
        CHECK(total, 4L * 780 + 2L * 780 + 780 + 80 + 80);
        CHECK(frame_x(), xframe);
        CHECK(frame_p(), pframe);
    }
    group_end();
    prog_end();
}

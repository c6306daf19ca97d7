/* Functions of each memory model in a program of another: their parameters and locals lie in the
 * space of the function's own model (DATA for small, PDATA for compact, XDATA for large), which
 * the callers write and the function reads. Each takes more parameters than the registers hold,
 * generic and memory-specific pointers among those that travel in memory. A pointer parameter
 * once stayed in the space of the model in force where the list was written (the model named
 * after it): a large function in SMALL read its pointers in DATA while its callers wrote them in
 * XDATA. */
#include "prog.h"

#ifdef __SDCC
/* SDCC has no model of a function's own: its functions are the program's. */
#define small
#define compact
#define large
#endif

static char xdata xbytes[4] = {10, 20, 30, 40};
static char idata ibytes[2] = {5, 6};
static const char code cbytes[2] = {7, 8};

/* For model M: a sum over every kind of parameter, a generic pointer picked among three, locals
 * made from pointer parameters, and a pointer returned through a parameter. */
#define MODEL_FORMS(M)                                                                                                 \
    static long M##_sum(char c, int i, char *p, long l, char xdata *xp, char code *cp, char *q) M {                    \
        return c + i + *p + l + *xp + *cp + *q;                                                                        \
    }                                                                                                                  \
    static char *M##_pick(char *a, char *b, char *c, unsigned char k) M { return k == 0 ? a : k == 1 ? b : c; }       \
    static int M##_locals(char *a, char *b, char xdata *x) M {                                                         \
        char *t = a;                                                                                                   \
        char xdata *y = x + 1;                                                                                         \
        int n = *t * 100 + *b;                                                                                         \
        t = b;                                                                                                         \
        return n + *t + *y;                                                                                            \
    }                                                                                                                  \
    static char M##_through(char **pp, char *a, char *b, unsigned char k) M {                                        \
        *pp = k ? b : a;                                                                                               \
        return **pp;                                                                                                   \
    }

MODEL_FORMS(small)
MODEL_FORMS(compact)
MODEL_FORMS(large)

#define CHECK_MODEL(M)                                                                                                 \
    do {                                                                                                               \
        char *got;                                                                                                     \
        CHECK(M##_sum(1, 1000, &xbytes[1], 70000L, &xbytes[2], &cbytes[1], &ibytes[0]), 71064L);                     \
        CHECK(M##_sum(-1, -2, (char *)&cbytes[0], -3L, &xbytes[0], &cbytes[0], &ibytes[1]), 24);                   \
        CHECK(*M##_pick(&xbytes[0], &ibytes[1], (char *)&cbytes[1], 0), 10);                                         \
        CHECK(*M##_pick(&xbytes[0], &ibytes[1], (char *)&cbytes[1], 1), 6);                                          \
        CHECK(*M##_pick(&xbytes[0], &ibytes[1], (char *)&cbytes[1], 2), 8);                                          \
        CHECK(M##_locals(&ibytes[0], &xbytes[3], &xbytes[1]), 610);                                                   \
        CHECK(M##_through(&got, &ibytes[0], &xbytes[2], 1), 30);                                                      \
        CHECK(got == &xbytes[2], 1);                                                                                   \
        CHECK(M##_through(&got, &ibytes[0], &xbytes[2], 0), 5);                                                       \
        CHECK(got == &ibytes[0], 1);                                                                                   \
    } while (0)

void main(void) {
    prog_begin("function_models: parameters of small, compact and large functions");
    group_begin("small functions");
    CHECK_MODEL(small);
    group_end();
    group_begin("compact functions");
    CHECK_MODEL(compact);
    group_end();
    group_begin("large functions");
    CHECK_MODEL(large);
    group_end();
    prog_end();
}

/* Found by csmith (seed 2 and most others in LARGE): an int argument read from a local for a
 * parameter that lies in memory, behind a long and a pointer argument in registers, with the local
 * still needed after the call. From OPTIMIZE(7) in LARGE the caller reads the local into DPTR
 * (DPH, DPL), then loads DPTR with the address of the parameter and stores DPH and DPL there:
 * the callee gets the parameter's address (0x000A here), not 0. SMALL and COMPACT are right. */
#include "prog.h"

static unsigned long g = 5;
static unsigned long seen_v[2];
static char seen_n[2];
static int seen_f[2];
static unsigned char calls;

void t(unsigned long v, const char *n, int f)
{
    seen_v[calls] = v;
    seen_n[calls] = n[0];
    seen_f[calls] = f;
    ++calls;
}

void main(void)
{
    int f = 0;
    prog_begin("int argument after long and pointer");
    group_begin("call twice");
    t(g, "g", f);
    t(g, "g", f);
    CHECK(seen_v[0], 5);
    CHECK(seen_n[0], 'g');
    CHECK(seen_f[0], 0);
    CHECK(seen_v[1], 5);
    CHECK(seen_n[1], 'g');
    CHECK(seen_f[1], 0);
    group_end();
    prog_end();
}

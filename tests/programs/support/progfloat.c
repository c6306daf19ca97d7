/* The float check of the self-checking programs (see prog.h), a module of its own so that a
 * program without float checks does not link it. */
#include "prog.h"
#include "progio_report.h"

void check_float(float got, float want, const char *text, unsigned int line)
{
    ++prog_checks;
    if (got != want) {
        prog_got.f = got;
        prog_want.f = want;
        prog_text = text;
        prog_line = line;
        prog_report_failure();
    }
}

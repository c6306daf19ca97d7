/*
 * Ends a function on failure: one report hands the triple's identity to the internal-error report,
 * the other prints a work-around, removes the work files and exits.
 */
#include "triples/back_end_function.h"

#include <cstdio>
#include <cstdlib>

#include "base/diagnostics.h"
#include "base/work_files.h"

void ReportTripleError(const Triple &t) {
    char where[40];
    // Op, column and space are packed into one hex number: op 0x12, column 4 and space 2 print as
    // 12040002.
    std::snprintf(where, sizeof where, "ASMGEN - TRIPLE=%03X[%08lX]", t.index,
                  static_cast<unsigned long>(t.op) << 24 | static_cast<unsigned long>(t.column) << 16 | t.space);
    ReportInternalError(where);
}

void FatalCannotOptimize(const BackEndFunction &fn) {
    const char *name = fn.function ? WrittenName(fn.function) : fn.name;
    std::printf("\nTAMSK FATAL-ERROR -\n  ACTION:     GOBAL OPTIMIZATION\n  FUNCTION:   %s\n  ERROR:      CANNOT "
                "OPTIMIZE FUNCTION\nCOMPILATION TERMINATED.\n\nuse the following work-around:\n\n  #pragma "
                "OPTIMIZE (%d)\n           /* your original function        */\n    %s ()  {\n       ....\n    "
                "}\n           /* end of your original function */\n  #pragma OPTIMIZE (%d)\n\n",
                name, fn.level - 1, name, fn.level);
    std::fflush(stdout);
    RemoveWorkFiles();
    std::exit(3);
}

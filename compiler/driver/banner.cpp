/*
 * Picks the compiler variant from the name the program was started under and prints the banner and
 * the usage text. SelectVariant writes ProductLine, which PrintBanner reads, so it must run first
 * for the banner to name the chosen variant.
 */
#include "driver/banner.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

#include "base/records.h"
#include "base/run_info.h"
#include "driver/invocation.h"
#include "paths.h"

// The name is cut at its first dot and its first six letters are compared without regard to case,
// so "tamskx51.exe" selects the extended variant. For other names Opt and ProductLine stay as they
// were.
void SelectVariant(const char *programPath) {
    std::string base = platform::BaseName(programPath);
    size_t dot = base.find('.');
    if (dot != std::string::npos) base.erase(dot);
    if (base.size() >= 6 && ::strncasecmp(base.c_str(), "TamskX", 6) == 0) {
        Opt.tamskX = 1;
        std::strcpy(ProductLine, "TAMSKX COMPILER");
    }
}

void PrintBanner() {
    std::printf("\n%s V%s", ProductLine, FileVersion);
    std::printf("\nCOPYRIGHT %s\n", LegalCopyright);
}

void PrintUsage(const char *programPath, const std::string &compilerPath) {
    const std::string name = platform::BaseName(programPath);
    std::printf("\nusage: %s SOURCE [CONTROL ...]\n"
                "       %s @COMMANDFILE\n"
                "  Compiles the C source into SOURCE.OBJ (OMF-51) and the listing SOURCE.LST.\n"
                "  Controls are words such as LARGE, CODE, DEBUG or OPTIMIZE(9,SIZE); quote those\n"
                "  with parentheses in a shell: %s prog.c 'OPTIMIZE(9,SIZE)'\n"
                "  Headers of <...> come from INCDIR, then ZADERORE, then %s\n"
                "  Every control and message: docs/compiler.md\n",
                name.c_str(), name.c_str(), name.c_str(), DeriveIncludeDir(compilerPath).c_str());
}

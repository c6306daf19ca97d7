#include "driver/banner.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

#include "base/records.h"
#include "base/run_info.h"
#include "paths.h"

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

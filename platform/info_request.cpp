/*
 * Sorts a command line into usage, version or real work and prints the answer for the first two.
 */
#include "info_request.h"

#include <cstdio>
#include <cstring>

namespace platform {

InfoRequest InfoRequestOf(int argc, char **argv) {
    if (argc <= 1) return InfoRequest::Usage;
    // A request counts only as the sole argument: `--version x` has argc 3 and is taken as work.
    if (argc != 2) return InfoRequest::None;
    if (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0) return InfoRequest::Usage;
    if (std::strcmp(argv[1], "--version") == 0) return InfoRequest::Version;
    return InfoRequest::None;
}

bool AnswerInfoRequest(int argc, char **argv, const char *name, const char *version, const char *usage) {
    switch (InfoRequestOf(argc, argv)) {
    case InfoRequest::None: return false;
    case InfoRequest::Usage: std::fputs(usage, stdout); return true;
    case InfoRequest::Version: std::printf("%s %s\n", name, version); return true;
    }
    return false;
}

} // namespace platform

#include "info_request.h"

#include <cstring>

namespace platform {

InfoRequest InfoRequestOf(int argc, char **argv) {
    if (argc <= 1) return InfoRequest::Usage;
    if (argc != 2) return InfoRequest::None;
    if (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0) return InfoRequest::Usage;
    if (std::strcmp(argv[1], "--version") == 0) return InfoRequest::Version;
    return InfoRequest::None;
}

} // namespace platform

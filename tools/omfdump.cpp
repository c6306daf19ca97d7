// omfdump FILE: prints every record of an object module, absolute module or library with its
// fields and checks the file. Exit codes: 0 sound, 1 the file breaks the format (the message names
// the offset), 2 usage or the file cannot be read. No argument, -h or --help print the usage,
// --version the version.
#include <cstdio>
#include <iostream>

#include "info_request.h"
#include "omf_check.h"
#include "omf_files.h"

namespace {
constexpr char kUsage[] = "usage: omfdump FILE\n"
                          "  prints and checks an object module, absolute module or library;\n"
                          "  omfdump --version prints the version\n";
}

int main(int argc, char **argv) {
    if (platform::AnswerInfoRequest(argc, argv, "omfdump", TOOLCHAIN_TOOL_VERSION, kUsage)) return 0;
    if (argc != 2) {
        std::fputs(kUsage, stderr);
        return platform::kExitUsage;
    }
    std::vector<uint8_t> bytes;
    std::string error;
    if (!omf::ReadWholeFile(argv[1], bytes, error)) {
        std::fprintf(stderr, "omfdump: %s: %s\n", argv[1], error.c_str());
        return 2;
    }
    try {
        omf::CheckFile(bytes, &std::cout);
    } catch (const omf::FormatError &e) {
        std::cout.flush();
        std::fprintf(stderr, "omfdump: %s: offset 0x%06llX: %s\n", argv[1], static_cast<unsigned long long>(e.offset),
                     e.message.c_str());
        return 1;
    }
    return 0;
}

// omflib LIBRARY OBJECT...: builds a library of the object files' modules, with the index of
// their locations, names and publics. Exit codes: 0 written, 1 an input that cannot go into a
// library (not a sound object module, a module or public name already in it), 2 usage or a file
// that cannot be read or written. No argument, -h or --help print the usage, --version the version.
#include <cstdio>

#include "info_request.h"
#include "omf_files.h"
#include "omf_library.h"

namespace {
constexpr char kUsage[] = "usage: omflib LIBRARY OBJECT...\n"
                          "  builds LIBRARY of the object modules; omflib --version prints the version\n";
}

int main(int argc, char **argv) {
    if (platform::AnswerInfoRequest(argc, argv, "omflib", TOOLCHAIN_TOOL_VERSION, kUsage)) return 0;
    if (argc < 3) {
        std::fputs(kUsage, stderr);
        return platform::kExitUsage;
    }
    std::vector<omf::LibraryInput> inputs;
    std::string error;
    for (int i = 2; i < argc; ++i) {
        omf::LibraryInput in{argv[i], {}};
        if (!omf::ReadWholeFile(argv[i], in.bytes, error)) {
            std::fprintf(stderr, "omflib: %s: %s\n", argv[i], error.c_str());
            return 2;
        }
        inputs.push_back(std::move(in));
    }
    std::string library;
    try {
        library = omf::BuildLibrary(inputs);
    } catch (const omf::LibraryError &e) {
        std::fprintf(stderr, "omflib: %s\n", e.message.c_str());
        return 1;
    }
    if (!omf::WriteFileReplacing(argv[1], library, error)) {
        std::fprintf(stderr, "omflib: %s: %s\n", argv[1], error.c_str());
        return 2;
    }
    return 0;
}

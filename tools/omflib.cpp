// omflib LIBRARY OBJECT...: builds a library of the object files' modules, with the index of
// their locations, names and publics. Exit codes: 0 written, 1 an input that cannot go into a
// library (not a sound object module, a module or public name already in it), 2 usage or a file
// that cannot be read or written.
#include <cstdio>

#include "omf_files.h"
#include "omf_library.h"

int main(int argc, char **argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: omflib LIBRARY OBJECT...\n");
        return 2;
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

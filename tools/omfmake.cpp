// omfmake DESCRIPTION OUTPUT: writes the object file that a text description gives record by
// record (the syntax is omfdump's output). Exit codes: 0 written, 1 a fault in the description
// (the message names the line), 2 usage or a file that cannot be read or written.
#include <cstdio>

#include "omf_files.h"
#include "omf_make.h"

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: omfmake DESCRIPTION OUTPUT\n");
        return 2;
    }
    std::vector<uint8_t> text;
    std::string error;
    if (!omf::ReadWholeFile(argv[1], text, error)) {
        std::fprintf(stderr, "omfmake: %s: %s\n", argv[1], error.c_str());
        return 2;
    }
    std::string bytes;
    try {
        bytes = omf::MakeFromDescription(std::string_view(reinterpret_cast<const char *>(text.data()), text.size()));
    } catch (const omf::DescriptionError &e) {
        std::fprintf(stderr, "omfmake: %s:%zu: %s\n", argv[1], e.line, e.message.c_str());
        return 1;
    }
    if (!omf::WriteFileReplacing(argv[2], bytes, error)) {
        std::fprintf(stderr, "omfmake: %s: %s\n", argv[2], error.c_str());
        return 2;
    }
    return 0;
}

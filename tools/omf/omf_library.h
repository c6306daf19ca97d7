// The librarian: a library file built from object modules, with its header, the modules' bytes,
// and the index (module locations, module names, the dictionary of each module's publics).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace omf {

struct LibraryInput {
    std::string fileName; // for messages
    std::vector<uint8_t> bytes;
};

struct LibraryError {
    std::string message;
};

// Every module of every input, in order. Throws LibraryError when an input is not a sound object
// module (the checker's message with the file name and offset), is itself a library or an
// absolute module, or repeats a module name or a public name, or when the library outgrows its
// positions and counts.
std::string BuildLibrary(const std::vector<LibraryInput> &inputs);

} // namespace omf

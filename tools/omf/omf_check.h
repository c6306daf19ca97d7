// Reads an object module, absolute module or library file record by record, checks its framing
// (lengths, checksums) and structure (record order, ids, reserved bytes, the library index) and
// writes its dump.
#pragma once
#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "omf_codec.h"

namespace omf {

struct ModuleSummary {
    uint64_t start = 0;  // first record: make information before the header, or the header
    uint64_t header = 0; // the module header
    uint64_t end = 0;    // just after the module end record
    std::string name;
    uint8_t translator = 0;
    std::vector<std::string> publics;
};

struct FileSummary {
    bool library = false;
    std::vector<ModuleSummary> modules; // in file order
};

// Checks the whole file and, when `dump` is not null, writes each record's text form to it (an
// offset label, the record line, its entry lines) and for a library a summary of its modules as
// comment lines. Throws FormatError with the file offset of the first violation; the records
// before it have been written.
FileSummary CheckFile(std::span<const uint8_t> file, std::ostream *dump);

} // namespace omf

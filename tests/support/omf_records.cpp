/*
 * Turns object-module bytes and hand-written hex text into the same kind of record list, and such
 * a list into printable lines that can be compared one by one. In a module a record is a type
 * byte, a two-byte length with the low byte first, the content and a checksum byte. The lists keep
 * only type and content, so the expected text states neither length nor checksum.
 */
#include "omf_records.h"

#include <cstdio>
#include <sstream>

namespace testsupport {

testing::AssertionResult ReadOmfRecords(const std::string &module, std::vector<OmfRecord> *records) {
    records->clear();
    size_t at = 0;
    while (at < module.size()) {
        if (module.size() - at < 4) return testing::AssertionFailure() << "file ends inside a record at " << at;
        const auto *p = reinterpret_cast<const uint8_t *>(module.data()) + at;
        const size_t length = p[1] | (p[2] << 8);
        // The length counts the checksum byte, so 0 is invalid and would put the content's end
        // before its start below.
        if (length == 0 || at + 3 + length > module.size())
            return testing::AssertionFailure()
                   << "record at " << at << " has length " << length << " beyond the file's end";
        uint8_t sum = 0;
        // Type, length, content and checksum must add up to 0 modulo 256: 02 01 00 needs the
        // checksum FD.
        for (size_t i = 0; i < 3 + length; ++i) sum = static_cast<uint8_t>(sum + p[i]);
        if (sum != 0)
            return testing::AssertionFailure()
                   << "record type " << int(p[0]) << " at " << at << " has a wrong checksum";
        records->push_back(OmfRecord{p[0], std::vector<uint8_t>(p + 3, p + 3 + length - 1)});
        at += 3 + length;
    }
    return testing::AssertionSuccess();
}

std::vector<OmfRecord> ParseExpectedRecords(const std::string &text) {
    std::vector<OmfRecord> records;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // The cut comes before the quotes are looked at, so quoted text cannot hold a '#'.
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string word;
        if (!(words >> word)) continue;
        if (word == "+") {
            if (records.empty()) {
                ADD_FAILURE() << "continuation without a record: " << line;
                continue;
            }
        } else {
            records.push_back(OmfRecord{static_cast<uint8_t>(std::stoul(word, nullptr, 16)), {}});
        }
        std::vector<uint8_t> &out = records.back().content;
        while (words >> word) {
            if (word.front() == '"') {
                // Words end at white space, so quoted text cannot hold a space; "AB" adds 41 42.
                out.insert(out.end(), word.begin() + 1, word.end() - 1);
                continue;
            }
            for (size_t i = 0; i + 1 < word.size(); i += 2)
                out.push_back(static_cast<uint8_t>(std::stoul(word.substr(i, 2), nullptr, 16)));
        }
    }
    return records;
}

std::vector<std::string> OmfRecordLines(const std::vector<OmfRecord> &records) {
    std::vector<std::string> lines;
    // Holds a space, two hex digits and the terminating null.
    char b[4];
    for (const OmfRecord &r : records) {
        std::snprintf(b, sizeof b, "%02X", r.type);
        std::string line = std::string(b) + " |";
        for (uint8_t v : r.content) {
            std::snprintf(b, sizeof b, " %02X", v);
            line += b;
        }
        lines.push_back(line);
    }
    return lines;
}

} // namespace testsupport

// A small reader of OMF-51 object modules for tests: splits a module into records while checking
// each record's length and checksum, and reads expected modules written by hand.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

struct OmfRecord {
    uint8_t type;
    std::vector<uint8_t> content;
};

// Splits a module into its records. Every record must have a length that covers exactly its
// content and checksum, and bytes that sum to 0 modulo 256; the file must end after a record.
testing::AssertionResult ReadOmfRecords(const std::string &module, std::vector<OmfRecord> *records);

// Reads an expected module: one record a line, its type and its content in hex ("0100" is the
// bytes 01 00), "TEXT" in quotes stands for its characters; a line starting with "+" continues
// the record above; "#" starts a comment.
std::vector<OmfRecord> ParseExpectedRecords(const std::string &text);

// One line per record, "TT | CC CC ...", for comparisons that show the difference.
std::vector<std::string> OmfRecordLines(const std::vector<OmfRecord> &records);

} // namespace testsupport

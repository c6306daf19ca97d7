// Intel HEX files as the driver reads them: every line's byte count, digits and checksum checked.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum HexRecordType : uint8_t {
    HEX_DATA = 0,
    HEX_END = 1,
    HEX_EXTENDED_SEGMENT = 2,
    HEX_START_SEGMENT = 3,
    HEX_EXTENDED_LINEAR = 4,
    HEX_START_LINEAR = 5,
};

struct HexRecord {
    uint8_t type = HEX_DATA;
    uint32_t address = 0; // full address: the upper address in force plus the record's field
    std::vector<uint8_t> data;
    int line = 0;
};

// The addresses a record's 16-bit address field reaches: one segment, or the 64 KB below an
// extended linear address.
constexpr uint32_t kHexSegmentBytes = 0x10000;

// What a HEX file cut short at a record boundary is refused with (after "NAME:LINE: ").
constexpr const char *kHexEndRecordMissing = "the end-of-file record (:00000001FF) is missing: the file is cut short";

// What may follow the end record: blank lines only (a HEX file: anything else would be dropped
// unseen), or a burn file's identification block, which its own readers take from the text.
enum class HexAfterEnd { BlankLines, BurnFileBlock };

// The records of a HEX text, ended by its end record; a data record that repeats an earlier one
// (address and bytes) is kept once. False with "NAME:LINE: what" for a text that is no Intel HEX,
// holds a malformed record, an extended address record whose address field is not 0000, more than
// `after` lets follow the end record, or ends without its end record (LINE is then the line after
// the last).
bool ParseIntelHex(const std::string &text, const std::string &name, std::vector<HexRecord> &records,
                   std::string &error, HexAfterEnd after = HexAfterEnd::BlankLines);
// The same for a file; a file that cannot be opened gives "FILE:0: cannot be opened", one larger
// than kReadFileMaxBytes (chipdb/file_utils.h) "FILE:0: holds more than N bytes".
bool ReadIntelHexFile(const std::string &file, std::vector<HexRecord> &records, std::string &error,
                      HexAfterEnd after = HexAfterEnd::BlankLines);

// The value of one hexadecimal digit (either case), -1 for any other character.
int HexDigit(char c);
// One record line ":" count address type data checksum, ended by CR LF.
std::string HexRecordLine(uint8_t type, uint16_t address, const uint8_t *data, size_t count);

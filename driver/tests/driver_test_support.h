// Helpers of the driver core's tests: a driver context over a chip record reporting to a
// recording host sink, and option files written from their text sections and XML elements.
#pragma once
#include <string>
#include <vector>

#include "context/jorv_info.h"
#include "tests/recording_sink.h"
#include "tool_runner.h"

// A driver context with its global chip record, reporting to a recording sink.
struct ContextFixture {
    RecordingSink sink;
    IC_INFO global;
    CJorvInfo ctx{global, sink};
};

// An option file: its text sections inside an XML comment, then the root element holding `xml`.
// Starts as a loadable chip: 16 KB flash, two configuration bytes at its end (all 0 by default, the
// masks passing every bit), a 64-byte information area after it, one option row.
struct ChipText {
    std::vector<std::pair<std::string, std::string>> sections = {
        {"[FLASHSIZE]", "4000"},
        {"[CODE_END]", "3FEF"},
        {"[OPT_SADDR]", "3FFE"},
        {"[OPT_SIZE]", "02"},
        {"[INFO_SADDR]", "4000"},
        {"[INFO_SIZE]", "40"},
        {"[CHIP_ID]", "3616A0"},
        {"[VECTOR]", "33"},
        {"[ICROM_TYPE]", "00"},
        {"[OPT_ICE]", "00 00"},
        {"[OPT_MASK_O]", "00 00"},
        {"[OPT_MASK_A]", "FF FF"},
        {"[OPT_HEX_O]", "00 00"},
        {"[OPT_HEX_A]", "FF FF"},
        {"[OPT_CKS_O]", "00 00"},
        {"[OPT_CKS_A]", "FF FF"},
        {"[OPT_ICE_O]", "00 00"},
        {"[OPT_ICE_A]", "FF FF"},
        {"[MENU]", "Oscillator\n."},
        {"[ITEM]", "IRC\x01"
                   "Crystal"},
        {"[DIPSWITCH]", "00 01 00 01"},
    };
    std::string xml;

    // Replaces a section's value lines, or adds the section at the end.
    ChipText &Set(const std::string &section, const std::string &lines) {
        for (auto &s : sections)
            if (s.first == section) {
                s.second = lines;
                return *this;
            }
        sections.emplace_back(section, lines);
        return *this;
    }
    ChipText &Remove(const std::string &section) {
        for (size_t i = 0; i < sections.size(); ++i)
            if (sections[i].first == section) sections.erase(sections.begin() + static_cast<long>(i));
        return *this;
    }
    std::string Text() const {
        std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!--\n";
        for (const auto &s : sections) out += s.first + "\n" + s.second + "\n";
        return out + "[END]\n-->\n<ChipInfo>\n" + xml + "</ChipInfo>\n";
    }
};

// The 1-based line of the first line of `text` that contains `needle` (0 when none does).
inline int LineOf(const std::string &text, const std::string &needle) {
    size_t at = text.find(needle);
    if (at == std::string::npos) return 0;
    int line = 1;
    for (size_t i = 0; i < at; ++i) line += text[i] == '\n';
    return line;
}

// One Intel HEX record line (with its LF), its checksum worked out here.
inline std::string HexLine(uint32_t address, const std::vector<uint8_t> &data, uint8_t type = 0) {
    static const char digits[] = "0123456789ABCDEF";
    std::vector<uint8_t> bytes = {static_cast<uint8_t>(data.size()), static_cast<uint8_t>(address >> 8),
                                  static_cast<uint8_t>(address), type};
    bytes.insert(bytes.end(), data.begin(), data.end());
    unsigned sum = 0;
    for (uint8_t b : bytes) sum += b;
    bytes.push_back(static_cast<uint8_t>(0x100 - (sum & 0xFF)));
    std::string line = ":";
    for (uint8_t b : bytes) {
        line += digits[b >> 4];
        line += digits[b & 15];
    }
    return line + "\n";
}
inline const char *kHexEnd = ":00000001FF\n";

// The driver folder data/driver of the source tree.
inline std::string DataDriverFolder() { return std::string(RQ36_DATA_DIR) + "/driver"; }

// Reads an absolute module back through srec_cat (a reader no one here wrote): the module becomes
// Intel HEX, and the HEX records become a map from address to byte.
#pragma once
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>

#include "tool_runner.h"

namespace absimage {

using Image = std::map<uint32_t, uint8_t>;

inline unsigned HexByte(const std::string &s, size_t at) {
    return static_cast<unsigned>(std::stoul(s.substr(at, 2), nullptr, 16));
}

// The bytes of an Intel HEX text (data records and extended linear addresses); a record whose
// checksum is wrong makes `ok` false.
inline Image ParseIntelHex(const std::string &text, bool &ok) {
    Image image;
    ok = true;
    uint32_t upper = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        std::string line = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        pos = end == std::string::npos ? text.size() : end + 1;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (line.empty()) continue;
        if (line[0] != ':' || line.size() < 11) return ok = false, image;
        unsigned count = HexByte(line, 1), type = HexByte(line, 7);
        uint32_t address = HexByte(line, 3) << 8 | HexByte(line, 5);
        unsigned sum = 0;
        for (size_t i = 1; i + 1 < line.size(); i += 2) sum += HexByte(line, i);
        if (sum % 256 != 0 || line.size() != 11 + 2 * count) return ok = false, image;
        if (type == 0)
            for (unsigned i = 0; i < count; ++i)
                image[upper + address + i] = static_cast<uint8_t>(HexByte(line, 9 + 2 * i));
        else if (type == 4)
            upper = (HexByte(line, 9) << 8 | HexByte(line, 11)) << 16;
    }
    return image;
}

// srec_cat accepts nothing before the module header: the make-information records (0x70) and the
// bank configuration record (0x2E) that lead the absolute module are left out of the copy
// `module`.aomf it reads. srec_cat reads the segment byte of a content record as address bits
// 16-23: code of bank k lands at (0x10 + k) << 16 plus its address.
inline bool StripLeadingRecords(const std::string &dir, const std::string &module) {
    std::string bytes = testsupport::ReadFile(dir + "/" + module);
    size_t pos = 0;
    constexpr unsigned char kMakeInformation = 0x70;
    constexpr unsigned char kBankConfiguration = 0x2E;
    auto leading = [&](unsigned char type) { return type == kMakeInformation || type == kBankConfiguration; };
    while (pos + 3 <= bytes.size() && leading(static_cast<unsigned char>(bytes[pos])))
        pos += 3 + (static_cast<unsigned char>(bytes[pos + 1]) | static_cast<unsigned char>(bytes[pos + 2]) << 8);
    if (pos > bytes.size()) return false;
    FILE *f = std::fopen((dir + "/" + module + ".aomf").c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data() + pos, 1, bytes.size() - pos, f) == bytes.size() - pos;
    return std::fclose(f) == 0 && ok;
}

// srec_cat reads `module` (in `dir`) as an absolute object module and writes `module`.hex.
inline testsupport::ToolResult ToHex(const std::string &dir, const std::string &module) {
    if (!StripLeadingRecords(dir, module)) return testsupport::ToolResult{-1, "cannot copy " + module};
    return testsupport::RunTool(testsupport::ToolRun{
        SREC_CAT_PATH, {module + ".aomf", "-aomf", "-o", module + ".hex", "-intel"}, "", dir, {}, {}});
}

// The bytes at `from`, as many as `count`, as hex digits ("--" for an address with no byte).
inline std::string BytesAt(const Image &image, uint32_t from, size_t count) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; i < count; ++i) {
        auto it = image.find(from + static_cast<uint32_t>(i));
        if (it == image.end()) {
            out += "--";
        } else {
            out += kDigits[it->second >> 4];
            out += kDigits[it->second & 15];
        }
    }
    return out;
}

// Where srec_cat puts `address` of code bank `bank` (BANKk), by the segment byte 0x10 + k.
inline uint32_t BankedAddress(int bank, uint16_t address) {
    return (0x10u + static_cast<uint32_t>(bank)) << 16 | address;
}

} // namespace absimage

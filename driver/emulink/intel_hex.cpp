#include "emulink/intel_hex.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "paths.h"

namespace {

// The byte count each non-data record type must have.
int RequiredCount(uint8_t type) {
    switch (type) {
    case HEX_END: return 0;
    case HEX_EXTENDED_SEGMENT:
    case HEX_EXTENDED_LINEAR: return 2;
    case HEX_START_SEGMENT:
    case HEX_START_LINEAR: return 4;
    default: return -1;
    }
}

} // namespace

bool ParseIntelHex(const std::string &text, const std::string &name, std::vector<HexRecord> &records,
                   std::string &error) {
    records.clear();
    uint32_t upper = 0;
    size_t pos = 0;
    int lineNo = 0;
    auto fail = [&](const std::string &what) {
        error = name + ":" + std::to_string(lineNo) + ": " + what;
        records.clear();
        return false;
    };
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        std::string line = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        pos = end == std::string::npos ? text.size() : end + 1;
        ++lineNo;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
        if (line.empty() && lineNo > 1) continue;
        if (line.empty() || line[0] != ':')
            return fail(lineNo == 1 ? "not an Intel HEX file" : "not an Intel HEX record");
        if (line.size() < 11 || line.size() % 2 == 0) return fail("record of a wrong length");
        std::vector<uint8_t> bytes;
        for (size_t i = 1; i < line.size(); i += 2) {
            int hi = HexDigit(line[i]), lo = HexDigit(line[i + 1]);
            if (hi < 0 || lo < 0) return fail("character that is no hexadecimal digit");
            bytes.push_back(static_cast<uint8_t>(hi * 16 + lo));
        }
        size_t count = bytes[0];
        if (bytes.size() != count + 5) return fail("byte count does not match the record");
        uint8_t sum = 0;
        for (uint8_t b : bytes) sum = static_cast<uint8_t>(sum + b);
        if (sum != 0) return fail("checksum does not match the record");
        HexRecord rec;
        rec.type = bytes[3];
        rec.line = lineNo;
        uint32_t field = static_cast<uint32_t>(bytes[1]) << 8 | bytes[2];
        rec.address = upper + field;
        rec.data.assign(bytes.begin() + 4, bytes.end() - 1);
        if (rec.type > HEX_START_LINEAR) return fail("unknown record type");
        if (rec.type != HEX_DATA && static_cast<int>(count) != RequiredCount(rec.type))
            return fail("byte count wrong for the record type");
        records.push_back(rec);
        if (rec.type == HEX_EXTENDED_LINEAR) upper = (static_cast<uint32_t>(rec.data[0]) << 8 | rec.data[1]) << 16;
        if (rec.type == HEX_END) break;
    }
    if (lineNo == 0) return fail("not an Intel HEX file");
    // A file cut short at a record boundary reads as whole records: only its end record tells
    // that nothing is missing. The line named is where the end record belongs.
    if (records.back().type != HEX_END) {
        lineNo = records.back().line + 1;
        return fail(kHexEndRecordMissing);
    }
    return true;
}

bool ReadIntelHexFile(const std::string &file, std::vector<HexRecord> &records, std::string &error) {
    std::ifstream in(platform::ResolveCaseBlind(file), std::ios::binary);
    if (!in) {
        error = file + ":0: cannot be opened";
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return ParseIntelHex(text.str(), file, records, error);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string HexRecordLine(uint8_t type, uint16_t address, const uint8_t *data, size_t count) {
    char buf[16];
    std::string line = ":";
    uint8_t sum = static_cast<uint8_t>(count + (address >> 8) + (address & 0xFF) + type);
    std::snprintf(buf, sizeof buf, "%02X%04X%02X", static_cast<unsigned>(count), address, type);
    line += buf;
    for (size_t i = 0; i < count; ++i) {
        std::snprintf(buf, sizeof buf, "%02X", data[i]);
        line += buf;
        sum = static_cast<uint8_t>(sum + data[i]);
    }
    std::snprintf(buf, sizeof buf, "%02X", static_cast<uint8_t>(-sum) & 0xFF);
    return line + buf + "\r\n";
}

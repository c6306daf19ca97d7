#include "emulink/intel_hex.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <utility>

#include "chipdb/file_utils.h"
#include "paths.h"
#include "whole_file.h"

namespace {

// An extended segment address record gives bits 4-19 of the address.
constexpr int kSegmentShift = 4;
// An extended linear address record gives bits 16-31.
constexpr int kLinearShift = 16;

// One data byte of a file and the line that gives it.
struct PlacedByte {
    uint32_t address;
    int line;
    uint8_t value;
};

// The first line (in the file's order) whose record gives an address another byte than an earlier
// line did; false with "" when no two records disagree. Records that repeat a byte are sound.
bool FindConflict(const std::vector<HexRecord> &records, int &line, std::string &what) {
    std::vector<PlacedByte> bytes;
    for (const HexRecord &r : records)
        if (r.type == HEX_DATA)
            for (size_t i = 0; i < r.data.size(); ++i)
                bytes.push_back({r.address + static_cast<uint32_t>(i), r.line, r.data[i]});
    std::stable_sort(bytes.begin(), bytes.end(),
                     [](const PlacedByte &a, const PlacedByte &b) { return a.address < b.address; });
    bool found = false;
    for (size_t i = 1; i < bytes.size(); ++i) {
        const PlacedByte &first = bytes[i - 1], &later = bytes[i];
        if (later.address != first.address || later.value == first.value || (found && later.line >= line)) continue;
        // Equal bytes before this one at the address do not matter: the earliest line that
        // gave the address a byte is compared.
        size_t k = i - 1;
        while (k > 0 && bytes[k - 1].address == later.address) --k;
        char text[120];
        std::snprintf(text, sizeof text, "the record writes 0x%02X at 0x%04X, where line %d wrote 0x%02X", later.value,
                      later.address, bytes[k].line, bytes[k].value);
        line = later.line;
        what = text;
        found = true;
    }
    return found;
}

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
                   std::string &error, HexAfterEnd after) {
    records.clear();
    uint32_t upper = 0;     // the base an extended address record set
    bool segmented = false; // set by an extended segment address: offsets wrap inside the segment
    std::set<std::pair<uint32_t, std::vector<uint8_t>>> seen; // the data records read: address, bytes
    size_t pos = 0;
    int lineNo = 0;
    auto fail = [&](const std::string &what) {
        error = name + ":" + std::to_string(lineNo) + ": " + what;
        records.clear();
        return false;
    };
    bool ended = false; // the end record was read: only blank lines may follow
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        std::string line = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        pos = end == std::string::npos ? text.size() : end + 1;
        ++lineNo;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
        if (line.empty() && lineNo > 1) continue;
        // Whatever a file holds after its end record would be dropped unseen (an early end record
        // cuts the image short).
        if (ended && after == HexAfterEnd::BurnFileBlock) break;
        if (ended) return fail("text after the end-of-file record of line " + std::to_string(records.back().line));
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
        if (rec.type == HEX_DATA && segmented && field + count > kHexSegmentBytes)
            return fail("record runs past the end of its 64 KB segment");
        // An extended address record's own address field has no meaning: one that is not 0000 was
        // written for another reading of the file.
        if ((rec.type == HEX_EXTENDED_SEGMENT || rec.type == HEX_EXTENDED_LINEAR) && field != 0)
            return fail("extended address record whose address field is not 0000");
        // A record that repeats an earlier one gives nothing new: it is one range, not two.
        if (rec.type == HEX_DATA && !seen.insert({rec.address, rec.data}).second) continue;
        records.push_back(rec);
        const uint32_t base =
            static_cast<uint32_t>(rec.data.empty() ? 0 : rec.data[0]) << 8 | (rec.data.size() < 2 ? 0 : rec.data[1]);
        if (rec.type == HEX_EXTENDED_SEGMENT || rec.type == HEX_EXTENDED_LINEAR) {
            segmented = rec.type == HEX_EXTENDED_SEGMENT;
            upper = base << (segmented ? kSegmentShift : kLinearShift);
        }
        ended = rec.type == HEX_END;
    }
    if (lineNo == 0) return fail("not an Intel HEX file");
    // A file cut short at a record boundary reads as whole records: only its end record tells
    // that nothing is missing. The line named is where the end record belongs.
    if (records.back().type != HEX_END) {
        lineNo = records.back().line + 1;
        return fail(kHexEndRecordMissing);
    }
    std::string conflict;
    if (FindConflict(records, lineNo, conflict)) return fail(conflict);
    return true;
}

bool ReadIntelHexFile(const std::string &file, std::vector<HexRecord> &records, std::string &error, HexAfterEnd after) {
    std::string text, reason;
    if (!platform::ReadWholeFileUpTo(platform::ResolveCaseBlind(file), kReadFileMaxBytes, text, reason)) {
        records.clear();
        error = file + ":0: " + reason;
        return false;
    }
    return ParseIntelHex(text, file, records, error, after);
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

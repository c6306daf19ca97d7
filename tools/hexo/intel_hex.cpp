#include "hexo/intel_hex.h"

#include <algorithm>
#include <cstdio>
#include <optional>

namespace hexo {
namespace {

constexpr size_t kBytesPerRecord = 32;
constexpr uint32_t kSegmentSize = 0x10000; // what one extended linear address covers
// A record also ends where srec_cat's memory pages of 700H bytes end, so that the text is the one
// srec_cat writes for the same image (the tests compare the two byte for byte).
constexpr uint32_t kReferencePage = 0x700;
constexpr uint8_t kDataRecord = 0x00;
constexpr uint8_t kEndRecord = 0x01;
constexpr uint8_t kExtendedLinearAddress = 0x04;

// One record line: ':', count, address, type, data, checksum (two's complement of the sum).
void AppendRecord(std::string &out, uint16_t address, uint8_t type, const uint8_t *data, size_t count) {
    uint8_t sum = static_cast<uint8_t>(count + (address >> 8) + (address & 0xFF) + type);
    char field[16];
    std::snprintf(field, sizeof field, ":%02X%04X%02X", unsigned(count), unsigned(address), unsigned(type));
    out += field;
    for (size_t i = 0; i < count; ++i) {
        std::snprintf(field, sizeof field, "%02X", unsigned(data[i]));
        out += field;
        sum = static_cast<uint8_t>(sum + data[i]);
    }
    std::snprintf(field, sizeof field, "%02X\n", unsigned(static_cast<uint8_t>(-sum)));
    out += field;
}

} // namespace

std::string IntelHexText(const std::vector<ImageRun> &runs) {
    std::string out;
    std::optional<uint32_t> upper; // the upper 16 bits of the last extended linear address
    for (const ImageRun &run : runs) {
        size_t done = 0;
        while (done < run.bytes.size()) {
            const uint32_t address = run.address + static_cast<uint32_t>(done);
            const size_t toSegmentEnd = kSegmentSize - (address % kSegmentSize);
            const size_t toPageEnd = kReferencePage - (address % kReferencePage);
            const size_t count = std::min({kBytesPerRecord, run.bytes.size() - done, toSegmentEnd, toPageEnd});
            if (upper != address >> 16) {
                upper = address >> 16;
                const uint8_t base[2] = {static_cast<uint8_t>(*upper >> 8), static_cast<uint8_t>(*upper)};
                AppendRecord(out, 0, kExtendedLinearAddress, base, sizeof base);
            }
            AppendRecord(out, static_cast<uint16_t>(address), kDataRecord, run.bytes.data() + done, count);
            done += count;
        }
    }
    AppendRecord(out, 0, kEndRecord, nullptr, 0);
    return out;
}

} // namespace hexo

/*
 * Turns a chip's flash image, information area and identification block into Intel HEX text, and
 * computes two CRC-16 checksums that can log each step to a trace file. BurnFileText joins the
 * passes; AppendHexRecords cuts the first two into records and passes each to WriteHexRecord,
 * which the identification block calls directly. The CRC routines are independent of the text and
 * share only the trace writer. No state is kept between calls.
 */
#include "emulink/burn_file.h"

#include <cstdio>

#include "chipdb/file_utils.h"
#include "chipdb/ic_info.h"
#include "emulink/burn_maker.h"
#include "emulink/intel_hex.h"

namespace {

constexpr size_t kRecordBytes = 16;  // data bytes per burn-file record
constexpr size_t kIdRecordBytes = 2; // identification block: two bytes a record
// A segment number has at most 16 bits, so this matches none and even segment 0 gets its extended
// record.
constexpr uint32_t kNoSegment = 0xFFFFFFFF;
const char *const kEndRecord = ":00000001FF\r\n";

// A trace file written whole (CR LF line ends). False (`failure` given why) when it cannot be.
bool WriteTrace(const std::string &file, const std::string &text, std::string *failure) {
    // An empty name means no trace was wanted: it counts as success and leaves `failure`
    // untouched.
    return file.empty() || WriteWholeFile(file, text, failure);
}

} // namespace

// Data records of `count` bytes from `address`, 16 a record, never across a 64 KB boundary. With
// `extended` an extended linear address record goes before the first record of each segment.
void AppendHexRecords(std::string &out, const uint8_t *data, uint32_t address, size_t count, bool extended) {
    uint32_t segment = kNoSegment;
    size_t done = 0;
    while (done < count) {
        uint32_t a = address + static_cast<uint32_t>(done);
        size_t n = count - done < kRecordBytes ? count - done : kRecordBytes;
        // From 0xFFF8, 24 bytes become a record of 8 up to the boundary, then one of 16 at offset
        // 0 of the next segment.
        uint32_t room = kHexSegmentBytes - (a & 0xFFFF);
        if (n > room) n = room;
        if (extended && a >> 16 != segment) {
            segment = a >> 16;
            uint8_t upper[2] = {static_cast<uint8_t>(segment >> 8), static_cast<uint8_t>(segment)};
            out += HexRecordLine(HEX_EXTENDED_LINEAR, 0, upper, 2);
        }
        // Only the low 16 bits fit a record, so without `extended` the segment is lost from the
        // text.
        CBurnFileMaker::WriteHexRecord(out, data + done, a & 0xFFFF, n);
        done += n;
    }
}

uint16_t CalcByteCrc16(const uint8_t *data, size_t length, const std::string &traceFile, std::string *traceFailure) {
    uint16_t crc = 0xFFFF;
    std::string trace;
    char line[40];
    for (size_t i = 0; i < length; ++i) {
        crc ^= data[i];
        // Low bit first: a single byte 0x00 turns 0xFFFF into 0x40BF.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : static_cast<uint16_t>(crc >> 1);
        if (!traceFile.empty()) {
            std::snprintf(line, sizeof line, "%04X\t%04X\t%04X\r\n", static_cast<unsigned>(i), data[i], crc);
            trace += line;
        }
    }
    // A failed trace write leaves the CRC valid; only `traceFailure` tells of it.
    WriteTrace(traceFile, trace, traceFailure);
    return crc;
}

// `words` counts 16-bit words, so `data` must hold twice as many bytes.
uint16_t CBurnFileMaker::CalcWordCrc16(const uint8_t *data, size_t words, const std::string &traceFile,
                                       std::string *traceFailure) {
    uint16_t crc = 0xFFFF;
    std::string trace;
    char line[48];
    for (size_t w = 0; w < words; ++w) {
        // Low byte first: bytes 0x34, 0x12 give 0x1234.
        uint16_t word = static_cast<uint16_t>(data[2 * w] | data[2 * w + 1] << 8);
        for (int bit = 15; bit >= 0; --bit) {
            // Taken before the shift, which pushes the register's top bit out.
            bool top = ((crc >> 15) ^ (word >> bit)) & 1;
            crc = static_cast<uint16_t>(crc << 1);
            if (top) crc ^= 0x8005;
        }
        if (!traceFile.empty()) {
            std::snprintf(line, sizeof line, "%04X-%04X\t%04X\t%04X\t%04X\r\n", static_cast<unsigned>(2 * w + 1),
                          static_cast<unsigned>(2 * w), static_cast<unsigned>(w), word, crc);
            trace += line;
        }
    }
    WriteTrace(traceFile, trace, traceFailure);
    return crc;
}

void CBurnFileMaker::WriteHexRecord(std::string &out, const uint8_t *data, uint32_t address, size_t count) {
    out += HexRecordLine(HEX_DATA, static_cast<uint16_t>(address), data, count);
}

std::string BurnFileText(const IC_INFO &chip, const uint8_t *burnImage, const uint8_t *infoArea,
                         const uint8_t *idBlock) {
    std::string out;
    const uint32_t f = chip.unFlashSize;
    AppendHexRecords(out, burnImage, 0, f, f > kHexSegmentBytes);
    // A flash of exactly 64 KB fits one segment and needs no extended record above, but this area
    // then gets one.
    AppendHexRecords(out, infoArea, chip.unINFO_SADDR, chip.unINFO_SIZE, f > 0xFFFF);
    out += kEndRecord;
    // These records follow the end record and count addresses from 0 again, so a reader that stops
    // at the end record never meets them.
    for (uint32_t a = 0; a < kIdBlockBytes; a += kIdRecordBytes)
        CBurnFileMaker::WriteHexRecord(out, idBlock + a, a, kIdRecordBytes);
    return out;
}

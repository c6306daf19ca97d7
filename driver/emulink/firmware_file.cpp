/*
 * Turns the firmware text into a binary image by walking a fixed number of lines and checking each
 * record before storing its word. The work goes into a local buffer that is swapped into the
 * caller's only after the last check. The first error ends the walk with a text that names the
 * file and line.
 */
#include "emulink/firmware_file.h"

#include <cctype>

#include "chipdb/file_utils.h"
#include "emulink/board_constants.h"
#include "emulink/intel_hex.h"
#include "whole_file.h"

namespace {

std::string Where(const std::string &path, size_t line) { return path + ":" + std::to_string(line) + ": "; }

} // namespace

bool ReadFirmwareFile(const std::string &path, std::vector<uint8_t> &image, std::string &error) {
    std::string text, reason;
    if (!platform::ReadWholeFileUpTo(path, kReadFileMaxBytes, text, reason)) {
        error = Where(path, 0) + reason;
        return false;
    }

    std::vector<uint8_t> out(kFirmwareImageBytes, 0xFF);
    size_t at = 0;
    for (size_t i = 0; i < kFirmwareFileLines; ++i) {
        const size_t lineNo = i + 1;
        if (at >= text.size()) {
            error =
                Where(path, lineNo) + "missing: the file must hold " + std::to_string(kFirmwareFileLines) + " lines";
            return false;
        }
        size_t end = text.find('\n', at);
        // The last line may lack its line end; the position then moves to the end of the text.
        size_t next = end == std::string::npos ? text.size() : end + 1;
        if (end == std::string::npos) end = text.size();
        // Accepts CR LF line ends; the test on `end > at` keeps an empty line from looking at the
        // character before it.
        if (end > at && text[end - 1] == '\r') --end;
        const std::string line = text.substr(at, end - at);
        at = next;
        if (line.size() != kFirmwareLineChars) {
            error = Where(path, lineNo) + "must be " + std::to_string(kFirmwareLineChars) + " characters, not " +
                    std::to_string(line.size());
            return false;
        }
        if (line[0] != ':') {
            error = Where(path, lineNo) + "does not begin with ':'";
            return false;
        }
        // The record's seven bytes: count, address (two), type, the word (two), checksum.
        uint8_t record[kFirmwareRecordBytes];
        for (size_t k = 0; k < kFirmwareRecordBytes; ++k) {
            const int high = HexDigit(line[1 + 2 * k]), low = HexDigit(line[2 + 2 * k]);
            if (high < 0 || low < 0) {
                // Positions count from 1: for k = 3 the high digit is line[7], reported as
                // character 8.
                error = Where(path, lineNo) + "character " + std::to_string(2 * k + (high < 0 ? 2 : 3)) +
                        " is no hexadecimal digit";
                return false;
            }
            record[k] = static_cast<uint8_t>(high << 4 | low);
        }
        // Checked record by record before anything is used: a file that is no firmware must not
        // reach the board's flash.
        uint8_t sum = 0;
        // The sum includes the checksum byte, so a good record adds up to 0 modulo 256. For
        // ":020000001234B8", 02 + 12 + 34 + B8 gives 0x100, which is cut to 0.
        for (uint8_t b : record) sum = static_cast<uint8_t>(sum + b);
        if (sum != 0) {
            error = Where(path, lineNo) + "checksum does not match the record";
            return false;
        }
        const uint32_t address = static_cast<uint32_t>(record[1]) << 8 | record[2];
        // Requiring address 2i on line i rules out gaps, repeats and reordered lines.
        if (record[0] != 2 || record[3] != HEX_DATA || address != 2 * i) {
            error = Where(path, lineNo) + "must be the data record of the word at " + std::to_string(2 * i) +
                    " of the board's flash";
            return false;
        }
        // The word comes high byte first and is stored low byte first: data 12 34 on the first
        // line gives out[1] = 0x12 and out[0] = 0x34.
        out[2 * i + 1] = record[4];
        out[2 * i] = record[5];
    }
    // Extra empty lines at the end pass; anything else, even a space, is refused.
    if (text.find_first_not_of("\r\n", at) != std::string::npos) {
        error = Where(path, kFirmwareFileLines + 1) + "the file holds more than " + std::to_string(kFirmwareFileLines) +
                " lines";
        return false;
    }
    image.swap(out);
    return true;
}

// The image must be full-sized, as ReadFirmwareFile and ReadFirmwareImage produce it; the offset
// isn't checked.
uint8_t FirmwareMajor(const std::vector<uint8_t> &image) { return image[kFirmwareMajorOffset]; }
uint8_t FirmwareMinor(const std::vector<uint8_t> &image) { return image[kFirmwareMinorOffset]; }

#include "emulink/firmware_file.h"

#include <cctype>
#include <fstream>
#include <sstream>

#include "emulink/board_constants.h"
#include "emulink/intel_hex.h"

namespace {

std::string Where(const std::string &path, size_t line) { return path + ":" + std::to_string(line) + ": "; }

} // namespace

bool ReadFirmwareFile(const std::string &path, std::vector<uint8_t> &image, std::string &error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = Where(path, 0) + "cannot be read";
        return false;
    }
    std::stringstream whole;
    whole << in.rdbuf();
    const std::string text = whole.str();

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
        size_t next = end == std::string::npos ? text.size() : end + 1;
        if (end == std::string::npos) end = text.size();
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
        int d[4];
        for (int k = 0; k < 4; ++k) {
            d[k] = HexDigit(line[kFirmwareWordColumn + k]);
            if (d[k] < 0) {
                error = Where(path, lineNo) + "character " + std::to_string(kFirmwareWordColumn + k + 1) +
                        " is no hexadecimal digit";
                return false;
            }
        }
        out[2 * i + 1] = static_cast<uint8_t>(d[0] << 4 | d[1]);
        out[2 * i] = static_cast<uint8_t>(d[2] << 4 | d[3]);
    }
    if (text.find_first_not_of("\r\n", at) != std::string::npos) {
        error = Where(path, kFirmwareFileLines + 1) + "the file holds more than " + std::to_string(kFirmwareFileLines) +
                " lines";
        return false;
    }
    image.swap(out);
    return true;
}

uint8_t FirmwareMajor(const std::vector<uint8_t> &image) { return image[kFirmwareMajorOffset]; }
uint8_t FirmwareMinor(const std::vector<uint8_t> &image) { return image[kFirmwareMinorOffset]; }

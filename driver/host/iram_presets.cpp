// Reading the project's internal-RAM presets.
#include "host/iram_presets.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "chipdb/ini_file.h"
#include "paths.h"

namespace {

constexpr const char *kEnabled = "1";

bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == ','; }

// Parses exactly `count` hexadecimal bytes (one or two digits each, separated by blanks or commas).
bool ParseHexBytes(const std::string &text, uint8_t *out, uint32_t count) {
    // Counts the bytes stored so far; it is also the next index in out.
    uint32_t n = 0;
    for (size_t i = 0; i < text.size();) {
        if (IsSeparator(text[i])) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < text.size() && !IsSeparator(text[end])) ++end;
        const std::string token = text.substr(i, end - i);
        // Testing n before the store keeps out from overrunning: with count 16, a seventeenth
        // token fails here. "0F 1" gives 0x0F and 0x01, while "00F" is refused for its length.
        if (token.size() > 2 || n == count) return false;
        // std::stoul would accept a sign and throw on text without digits, so each character is
        // tested first.
        for (char c : token)
            if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
        out[n++] = static_cast<uint8_t>(std::stoul(token, nullptr, 16));
        i = end;
    }
    return n == count;
}

// A format with one conversion, such as "Enable_%d", leaves part unused.
std::string Key(const char *format, int preset, int part) {
    char key[32];
    std::snprintf(key, sizeof key, format, preset, part);
    return key;
}

} // namespace

IramPreset ReadIramPreset(const std::string &file, int preset, uint8_t (&bytes)[kIramPresetBytes], std::string &error) {
    if (preset < 0 || preset >= kIramPresetCount) {
        error = "no internal-RAM preset " + std::to_string(preset);
        return IramPreset::Malformed;
    }
    if (file.empty() || !platform::PathExists(file)) return IramPreset::Missing;
    std::string value;
    if (!ReadIniValue(file, "", Key("Enable_%d", preset, 0), value, &error)) return IramPreset::Disabled;
    if (value != kEnabled) return IramPreset::Disabled;
    // Parts collect here first, so a bad last key cannot leave the caller's bytes half replaced.
    // Part 2 fills read[32] to read[47].
    uint8_t read[kIramPresetBytes];
    for (int part = 0; part < kIramPresetKeys; ++part) {
        const std::string key = Key("IRAM_%d_%d", preset, part);
        if (!ReadIniValue(file, "", key, value) ||
            !ParseHexBytes(value, read + part * kIramPresetKeyBytes, kIramPresetKeyBytes)) {
            error = file + ": " + key + " needs 16 hexadecimal bytes";
            return IramPreset::Malformed;
        }
    }
    std::memcpy(bytes, read, sizeof read);
    return IramPreset::Enabled;
}

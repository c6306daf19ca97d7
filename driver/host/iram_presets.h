// Internal-RAM presets: the project's optional ".iram" file ("<project base>.iram") holds up to
// three presets of internal RAM 0x00-0x3F that a single step places before it resumes the chip.
// Per preset n: "Enable_n = 1" switches it on, and "IRAM_n_0" .. "IRAM_n_3" hold its 64 bytes,
// 16 each, as hexadecimal bytes separated by blanks or commas ("IRAM_0_0 = 00 01 ... 0F"). Keys
// are looked up in the whole file, without regard to case.
#pragma once
#include <cstdint>
#include <string>

constexpr const char *kIramPresetSuffix = ".iram";
constexpr int kIramPresetCount = 3;
constexpr int kIramPresetBank0 = 0;         // placed before the write of the first register bank
constexpr int kIramPresetBank2 = 1;         // placed before the write of the third register bank
constexpr int kIramPresetTraced = 2;        // placed at the start of a step, which then traces internal RAM
constexpr uint32_t kIramPresetBytes = 0x40; // internal RAM 0x00-0x3F
constexpr int kIramPresetKeys = 4;
constexpr uint32_t kIramPresetKeyBytes = kIramPresetBytes / kIramPresetKeys;

enum class IramPreset { Missing, Disabled, Enabled, Malformed };

// Reads preset n (0 .. kIramPresetCount - 1) of the file. Enabled: `bytes` holds its 64 bytes.
// Missing (no file), Disabled (its Enable key is not 1): `bytes` unchanged. Malformed (a key
// missing or not 16 hexadecimal bytes): `bytes` unchanged and `error` names the key.
IramPreset ReadIramPreset(const std::string &file, int preset, uint8_t (&bytes)[kIramPresetBytes], std::string &error);

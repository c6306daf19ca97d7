// The chip families and single chip IDs that the chip rules single out. A family is a value of
// the chip ID AND 0xFFFF00.
#pragma once
#include <cstdint>
#include <string>

constexpr uint32_t kChipFamilyMask = 0xFFFF00;
constexpr uint32_t kChipIdMask = 0xFFFFFF;
constexpr uint32_t kNoChipFamily = 0xFFFFFFFF; // equals no chip ID AND kChipFamilyMask

enum class ChipRole {
    DelayMode,           // written with the delay mode whatever the configuration bytes say
    WordWrite,           // programmed in words
    ProgramMemorySelect, // needs the PROMSG note
    FrequencySuggestion, // single IDs that get the 6 MHz frequency suggestion
    FrequencyNoteExempt, // no frequency note when the IRCF byte is overwritten
    FrcfOption,          // the general page shows "Overwrite FRCF"
    WireMode,            // the option editor couples the ICE wire mode and the operating voltage
    Lvr1,                // the option editor names the LVR1 in its LVR message
    XramSpecial,         // the XRAM view shows odd bytes of 0xEE00 as 00 with [XRAM_SPECIAL_CASE]
};

struct CHIP_FAMILY {
    ChipRole role;
    uint32_t value; // family (ID AND kChipFamilyMask) or, for FrequencySuggestion, a full ID
};

// True when the chip ID belongs to the role's family (or is one of its IDs).
bool ChipHasRole(uint32_t chipId, ChipRole role);

// The touch-key chips, by name: their projects come from the touch-key tool.
constexpr const char *kTouchKeyChips[] = {"RQ36KA1100", "RQ36KB1100"};
bool IsTouchKeyChip(const std::string &chipName);

// The chip families and single chip IDs that the chip rules single out, by role. A family is a
// value of the chip ID AND 0xFFFF00. Which families and IDs fill a role is a setting of the chip
// data: the chip database's Setting/ChipFamilies element (ReadChipFamilies).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class CXmlReader;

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

struct CHIP_FAMILIES {
    std::vector<CHIP_FAMILY> entries;
    // True when the chip ID belongs to one of the role's families (or is one of its IDs).
    bool Has(uint32_t chipId, ChipRole role) const;
};

// Setting/ChipFamilies of the chip database: an element per role, named as the role, holding its
// families (its IDs for FrequencySuggestion) as hexadecimal numbers separated by blanks; none
// without the element. False with "FILE:LINE: what", and `out` untouched, for an element of no role,
// a value that is no hexadecimal number, a family with bits outside FFFF00 or an ID above FFFFFF.
bool ReadChipFamilies(CXmlReader &db, CHIP_FAMILIES &out, std::string &error);

// The touch-key chips, by name: their projects come from the touch-key tool.
constexpr const char *kTouchKeyChips[] = {"RQ36KA1100", "RQ36KB1100"};
bool IsTouchKeyChip(const std::string &chipName);

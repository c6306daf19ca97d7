#include "chipdb/chip_families.h"

// The one table of chip families and IDs.
static constexpr CHIP_FAMILY kChipFamilies[] = {
    {ChipRole::DelayMode, 0x36B100}, // RQ36KA1100 and its kin
    {ChipRole::DelayMode, 0x36B200},
    {ChipRole::WordWrite, 0x36C800},
    {ChipRole::ProgramMemorySelect, 0x36D600},
    {ChipRole::FrequencyNoteExempt, 0x36E100},
    {ChipRole::FrcfOption, 0x36B200},
    {ChipRole::WireMode, 0x36B100},
    {ChipRole::Lvr1, 0x36C800},
    {ChipRole::Lvr1, 0x36D600},
    {ChipRole::XramSpecial, 0x36C800},
    // Five pairs of IDs that differ only in bit 4.
    {ChipRole::FrequencySuggestion, 0x36B1A0},
    {ChipRole::FrequencySuggestion, 0x36B1B0},
    {ChipRole::FrequencySuggestion, 0x36B2A0},
    {ChipRole::FrequencySuggestion, 0x36B2B0},
    {ChipRole::FrequencySuggestion, 0x36B3A0},
    {ChipRole::FrequencySuggestion, 0x36B3B0},
    {ChipRole::FrequencySuggestion, 0x36B4A0},
    {ChipRole::FrequencySuggestion, 0x36B4B0},
    {ChipRole::FrequencySuggestion, 0x36B5A0},
    {ChipRole::FrequencySuggestion, 0x36B5B0},
};

bool ChipHasRole(uint32_t chipId, ChipRole role) {
    uint32_t key = role == ChipRole::FrequencySuggestion ? (chipId & kChipIdMask) : (chipId & kChipFamilyMask);
    for (const CHIP_FAMILY &f : kChipFamilies)
        if (f.role == role && f.value == key) return true;
    return false;
}

bool IsTouchKeyChip(const std::string &chipName) {
    for (const char *name : kTouchKeyChips)
        if (chipName == name) return true;
    return false;
}

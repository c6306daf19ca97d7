// The chip selection: the selected chip's record, the project's option choices and configuration
// bytes, and the switches the chip's system-configuration rules set. Made anew when a chip is
// selected (CJorvInfo::LoadChip); the settings dialogs change the choices and bytes.
#pragma once
#include <cstdint>
#include <string>

#include "chipdb/ic_info.h"
#include "chipdb/option_table.h"

struct CHIP_SELECTION {
    explicit CHIP_SELECTION(IC_INFO &globalChip) : chip(&globalChip) {}
    std::string name; // the selected chip's name
    IC_INFO *chip;    // the record the driver works with (the library's global record)
    IC_INFO own;      // a second record of the same chip, kept as loaded
    CHIP_SWITCHES switches;
    bool optionWarnShown = false; // the option list drew a row in its warning colour
    uint8_t sysCfgBytes[kConfigByteCount] = {};
    int32_t optionChoices[kOptionTableRows] = {};
};

// The debugger's side of the LCD editor: whether the chip's LCD RAM is shown while debugging, and
// the chip's LCD RAM handed to the editor (at the target start and at every stop).
#pragma once
#include <cstdint>

class CJorvInfo;

constexpr uint32_t kSfrImageBytes = 0x100; // an SFR image indexed by SFR address (0x80-0xFF used)

// The chip has an LCD RAM window and the project shows it while debugging.
bool LcdViewOn(const CJorvInfo &ctx);

// Reads the 256 bytes of LCD RAM at [LCD_ADDR] from the board and hands them to the LCD editor,
// the byte at [LCD_SIZE] replaced by the [LCD_ON] register's value in the SFR image.
void UpdateLcdEditorRam(CJorvInfo &ctx, const uint8_t (&sfrImage)[kSfrImageBytes]);

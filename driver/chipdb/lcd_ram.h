// The LCD RAM of a chip with an LCD: what the chip's LCD RAM window ([LCD_ADDR], [LCD_SIZE]) shows
// at most, and what the driver hands the LCD editor whole.
#pragma once
#include <cstddef>

constexpr size_t kLcdRamBytes = 256;

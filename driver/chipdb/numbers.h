// Number texts of the chip files: hexadecimal like strtol/strtoul with base 16 (an optional "0x",
// digits up to the first other character, 0 when there is none), decimal like atoi.
#pragma once
#include <cstdint>
#include <string>

uint32_t ParseHexText(const std::string &text);
int ParseDecText(const std::string &text);
// In a given base (16 or 10), as the text sections read their values.
uint32_t ParseNumberText(const std::string &text, int base);

#include "chipdb/numbers.h"

#include <cstdlib>

uint32_t ParseHexText(const std::string &text) {
    return static_cast<uint32_t>(std::strtoul(text.c_str(), nullptr, 16));
}

int ParseDecText(const std::string &text) { return static_cast<int>(std::strtol(text.c_str(), nullptr, 10)); }

uint32_t ParseNumberText(const std::string &text, int base) {
    return static_cast<uint32_t>(std::strtoul(text.c_str(), nullptr, base));
}

// The names of the LCD link's shared blocks, in a file of its own: the LCD editor stand-in builds
// it alone, without the rest of the driver core.
#include <cstdio>

#include "context/lcd_link.h"

namespace {

constexpr const char *kBlockNameFormats[kLcdBlockCount] = {
    "shareLCDFileName_%d", "shareChipInfo_%d",     "shareRPlaneRameData_%d", "shareProjectPath_%d",
    "sharePatDir_%d",      "shareZelkorHandle_%d", "shareBreakPoint_%d",
};

} // namespace

std::string LcdBlockName(LcdBlock block, int tick) {
    char name[64];
    std::snprintf(name, sizeof name, kBlockNameFormats[block], tick);
    return name;
}

/*
 * Resets external-RAM cache flags, finds configuration nodes by name and gives each new chip
 * record its option table.
 */
#include "chipdb/ic_info.h"

#include <algorithm>

void XRAM_BLOCK::Invalidate() {
    valid = 0;
    std::fill(std::begin(pageValid), std::end(pageValid), 0);
}

bool SYSCFG_INFO::FindNode(const std::string &name, SYSCFG_NODE &out) const {
    for (const SYSCFG_NODE &n : nodes)
        if (n.strName == name) {
            // The first match wins; without one, the output stays untouched.
            out = n;
            return true;
        }
    return false;
}

IC_INFO::IC_INFO() { AllocOptionTable(); }

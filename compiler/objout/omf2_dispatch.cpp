#include "objout/omf2_dispatch.h"

#include "base/diagnostics.h"

namespace omf2 {

bool DispatchClassOf(uint8_t mnemonic, DispatchClass *out) {
    // The table has kDispatchRows rows: the last valid number is kDispatchRows - 1.
    if (mnemonic >= kDispatchRows) {
        ReportInternalError("bad instruction");
        return false;
    }
    *out = kInstructionTable[mnemonic].dispatch;
    return true;
}

} // namespace omf2

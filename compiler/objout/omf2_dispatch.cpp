#include "objout/omf2_dispatch.h"

#include "base/diagnostics.h"

namespace omf2 {
namespace {

constexpr int kErrorInternal = 253;

} // namespace

bool DispatchClassOf(uint8_t mnemonic, DispatchClass *out) {
    // The table has kDispatchRows rows: the last valid number is kDispatchRows - 1.
    if (mnemonic >= kDispatchRows) {
        ReportError(kErrorInternal, "INTERNAL ERROR (bad instruction)");
        return false;
    }
    *out = kInstructionTable[mnemonic].dispatch;
    return true;
}

} // namespace omf2

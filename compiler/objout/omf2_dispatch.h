// The extended path's dispatch by mnemonic number: whether a record's operands are classified
// and how the passes treat it. A number past the table is refused.
#pragma once
#include <cstddef>
#include <cstdint>

#include "base/asm_rec.h"

namespace omf2 {

enum DispatchClass : uint8_t {
    DC_PSEUDO = 0,      // operands not classified; keeps sizing and debug state
    DC_INSTRUCTION = 1, // operands classified; encoded in pass 1 while appending and sizing
    DC_MACRO = 2        // a span-dependent jump macro; runs in the current pass
};

constexpr size_t kDispatchRows = kMnemonicCount;

// The class of the mnemonic's row. A number of kDispatchRows or above is error 253
// "INTERNAL ERROR (bad instruction)" and false.
bool DispatchClassOf(uint8_t mnemonic, DispatchClass *out);

} // namespace omf2

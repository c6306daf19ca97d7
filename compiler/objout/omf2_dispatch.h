// The extended path's dispatch by mnemonic number: whether a record's operands are classified
// and how the passes treat it (DispatchClass, the instruction table's column). A number past the
// table is refused.
#pragma once
#include <cstddef>
#include <cstdint>

#include "target/asm_rec.h"

namespace omf2 {

constexpr size_t kDispatchRows = kMnemonicCount;

// The class of the mnemonic's row. A number of kDispatchRows or above is error 253
// "INTERNAL ERROR (bad instruction)" and false.
bool DispatchClassOf(uint8_t mnemonic, DispatchClass *out);

} // namespace omf2

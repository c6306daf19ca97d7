// Object-advanced mode of the extended object format (OBJECTADVANCED): instead of code bytes and
// fixups, every instruction and pseudo-instruction of a function is written as a relocation item
// (its mnemonic or pseudo-op code, flags and up to three operand expressions) that the linker
// encodes; the names the items refer to are collected in the relocation name table.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "objout/omf51_encoder.h"
#include "omf2_format.h"
#include "target/asm_rec.h"

namespace omf2 {

// Relocation item codes of the pseudo-instructions and of the items without a record; an
// instruction's item takes its mnemonic number.
enum RelocCode : uint16_t {
    RC_USING = 48,
    RC_BLOCK = 49,
    RC_VECTOR_JUMP = 57,
    RC_LINE = 64,
    RC_ENTER = 65,
    RC_LEAVE = 66,
    RC_LABEL = 67,
    RC_REGISTER_VARIABLE = 69,
    RC_FAR_VECTOR_JUMP = 95,
    RC_TASK = 127
};

// Relocation flags of an item.
constexpr uint16_t kRelocRuntimeCall = 0x0001; // a call of a run-time routine, or of a banked function
constexpr uint16_t kRelocRuntimeFlag2 = 0x0002;
// ENTER item flags: the function's optimisation level and its marker.
constexpr uint16_t kRelocLevelMask = 0x1F;

// An operand expression: the kind word (its class and field bits are the format's, omf2_format.h)
// and the fields its bits announce.
struct RelocExpr {
    uint32_t kind = 0;
    uint32_t base = 0;
    uint8_t bitFlag = 0;
    uint32_t value = 0;
    uint32_t offset = 0;
    uint32_t nameIndex = 0;
};

struct RelocItem {
    uint16_t code = 0;
    uint16_t flags = 0;
    uint8_t count = 0;
    RelocExpr exprs[kMaxRelocExprs];
};

// The relocation name table: index 0 is the empty text; equal texts share an index.
uint16_t InternRelocName(const std::string &text);

// The bytes of an item as the relocation record holds them: bit 20 is set in every expression
// whose value is not 0.
void AppendRelocItem(std::string &bytes, const RelocItem &item);

} // namespace omf2

// Before emission: every function's symbol and every record that is written as an item get their
// code-object numbers, in module order, and the functions' names their relocation names.
void NumberCodeObjectsOmf2();
// The code-object numbers of a function (that of its first record) and of a record.
uint32_t FunctionObjectOmf2(const Symbol *function);
uint32_t RecordObjectOmf2(const AsmRec &rec);
// Emission, each item in a relocation record of its own: the relocation name table first; per
// function its task item (a kernel task) and the items of its records, `afterBlock` called
// after each BLOCK record's item; after all functions the items of the jumps at the vectors.
void BeginItemsOmf2();
void WriteTaskItemOmf2(const CodeFunction51 &fn);
void WriteFunctionItemsOmf2(const CodeFunction51 &fn, const std::function<void(const AsmRec &)> &afterBlock);
void WriteVectorItemsOmf2();

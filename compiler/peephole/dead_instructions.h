// Dead-instruction removal: a backward walk over one function's finished instruction list with
// the registers still to be read, deleting the movable instructions whose results nobody reads.
#pragma once
#include <cstdint>

#include "target/asm_rec.h"
#include "target/registers.h"

// The registers the caller reads after the function returns: by the return value's type column,
// plus A for an ALIEN function, every register for an interrupt function.
RegMask ExitLiveMask(uint8_t returnColumn, bool alien, bool interrupt);

// Walks the list from ENTER (first) to LEAVE backward with the registers live at the exit and
// deletes every movable instruction that modifies only registers nobody reads afterwards (and, in
// MOD_MX51P, a move of a pointer or double-word register into itself). Every instruction kept
// learns the registers live after it (LiveAfter), and one that reads DPTR where DPTR dies gets
// kAsmDptrDeadAfter.
void RemoveDeadInstructions(AsmRec *first, RegMask exitLive);
// The registers live after an instruction, as the last RemoveDeadInstructions found them.
inline RegMask LiveAfter(const AsmRec &rec) { return rec.optWords[0]; }

// AJMP, JMP, LJMP, SJMP, xJMP, EJMP.
bool IsUnconditionalJump(uint8_t mnemonic);
// RET, RETI, ERET.
bool IsReturnMnemonic(uint8_t mnemonic);
// Branches of every core, jump-table entries included: their target ends the block.
bool IsBranchRecord(const AsmRec &rec);
// The operand that names a branch's target (the instruction table's JumpTargetSlot: third for
// CJNE and its macro, second for DJNZ and the bit tests with their macros, first otherwise).
const AsmOperand &BranchTarget(const AsmRec &rec);
inline AsmOperand &BranchTarget(AsmRec &rec) {
    return const_cast<AsmOperand &>(BranchTarget(static_cast<const AsmRec &>(rec)));
}
// A numbered code label operand (plain, or one of the peephole's two label marks), or a label of
// the source, which keeps its number beside its name.
bool IsNumberedLabel(const AsmOperand &op);
// A label of the source (a C label): a named label whose symbol is of the label class.
bool IsSourceLabel(const AsmOperand &op);

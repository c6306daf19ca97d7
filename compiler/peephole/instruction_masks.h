// Which registers an instruction reads and modifies, and whether it may be moved: the answers
// every instruction-level optimiser asks of an AsmRec.
#pragma once
#include <cstdint>

#include "target/asm_rec.h"
#include "target/registers.h"

// The registers an operand of this kind names (A, C, AB, DPTR, Rn, ARn, B, PSW, ...).
RegMask OperandRegMask(uint8_t kind);
// The registers that form the operand's address (@R0 -> R0, @A+DPTR -> DPTR and A, ...).
RegMask AddressRegMask(const AsmOperand &op);
// The operand's own registers, indirect forms mapped to their address registers.
RegMask OperandRegs(const AsmOperand &op);
// AR0..AR7 -> R0..R7, ACC -> A, @R0 -> R0, @R1 -> R1; any other kind unchanged.
uint8_t CanonicalOperand(uint8_t kind);

RegMask InstrModifyMask(const AsmRec &rec);
RegMask InstrReadMask(const AsmRec &rec);

// Sets kAsmNotMovable and kAsmSequenceBoundary as the instruction deserves (never clears them).
void ClassifyInstruction(AsmRec &rec);
// True when rec, which runs right after branch on one of its ways, may run before it instead:
// rec is movable, the branch writes no memory, and neither reads or modifies a register that the
// other modifies.
bool CanMoveBefore(AsmRec &rec, const AsmRec &branch);

bool IsCallMnemonic(uint8_t mnemonic);
// The registers of which the instruction writes one bit (ACC.n, B.7, a bit of PSW, A or B by its
// bit address): the other bits stay, so the register counts as read as well.
RegMask BitWriteOwners(const AsmRec &rec);
// A call, without a register-use operand, of a function of this module whose register mask is
// known (it was compiled before): the registers it modifies.
bool ModuleCalleeModifies(const AsmRec &rec, RegMask &modify);

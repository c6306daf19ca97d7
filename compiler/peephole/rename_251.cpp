#include "peephole/rename_251.h"

#include "base/records.h"
#include "target/core.h"

namespace {

constexpr uint8_t kR10 = OK_R0 + 10, kR11 = OK_R0 + 11;
// Indirect word and double-word register forms, with and without displacement.
constexpr uint8_t kFirstAtWord = 0x60, kLastAtWord = 0x7F, kFirstAtDword = 0x90, kLastAtDword = 0xAF;

bool IsAccumulator(uint8_t kind) { return kind == OK_A || kind == OK_ACC; }
bool IsAccOrB(uint8_t kind) { return IsAccumulator(kind) || kind == OK_B; }
bool IsByteRegister(uint8_t kind) { return InRange(kind, OK_R0, OK_R0 + 15); }

bool IsIndirectWide(const AsmOperand &op) {
    return InRange(op.kind, kFirstAtWord, kLastAtWord) || InRange(op.kind, kFirstAtDword, kLastAtDword) ||
           op.mspace == MS_EDATA;
}

// A and ACC become R11, B becomes R10.
void Substitute(AsmOperand &op) {
    if (!IsAccOrB(op.kind)) return;
    const uint8_t kind = op.kind == OK_B ? kR10 : kR11;
    op = AsmOperand{};
    op.kind = kind;
}

// The instructions with the 80C251's byte-register forms beside another register or an indirect
// word or double-word register: MOV's forms and the register family (ADD, SUB, CMP, ANL, ORL, XRL)
// in the instruction table's larger cores' forms.
bool HasRegisterForms251(uint8_t mnemonic) {
    if (mnemonic >= kMnemonicCount) return false;
    const WideForm form = WideFormsOf(mnemonic).form;
    return form == kWideMove || form == kWideRegister;
}

} // namespace

void RenameRegisters251(AsmRec &rec) {
    AsmOperand &first = rec.op[0], &second = rec.op[1];
    const bool firstRegister = IsByteRegister(first.kind) || IsAccOrB(first.kind);
    bool both = false;
    if (TargetCore().Mcs251Source() && HasRegisterForms251(rec.mnemonic))
        both = firstRegister && (IsByteRegister(second.kind) || IsAccOrB(second.kind));
    else if (TargetCore().Mcs251Binary() && IsLogicMnemonic(rec.mnemonic))
        both = firstRegister && IsAccOrB(second.kind);
    if (both) {
        Substitute(first);
        Substitute(second);
    }
    if ((TargetCore().Mcs251Source() || TargetCore().Mcs251Binary()) && HasRegisterForms251(rec.mnemonic)) {
        if (IsIndirectWide(first)) Substitute(second);
        if (IsIndirectWide(second)) Substitute(first);
    }
}

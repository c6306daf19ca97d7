#include "peephole/dead_instructions.h"

#include <unordered_map>

#include "peephole/instruction_masks.h"
#include "target/core.h"

namespace {

bool IsRegisterByte(uint8_t kind) { return kind >= OK_R0 && kind < OK_R0 + 16; }

// An immediate operand of a byte or a word.
bool IsImmediateByteOrWord(uint8_t kind) {
    switch (kind) {
    case OK_SYM_IMMEDIATE:
    case OK_IMMEDIATE:
    case OK_HIGH:
    case OK_LOW:
    case OK_WORD0:
    case OK_WORD2:
    case OK_BYTE2:
    case OK_MBYTE: return true;
    default: return false;
    }
}

// The operand flag bytes that make an instruction stay whatever its registers say: an operand
// given by address or marked by its triple. A plain register or constant move ignores them.
uint8_t StayingFlags(const AsmRec &r) {
    if (r.mnemonic == MN_MOV && !(r.flags & kAsmAccByAddress) &&
        (r.op[0].kind == OK_A || IsRegisterByte(r.op[0].kind)) &&
        (r.op[1].kind == OK_A || IsRegisterByte(r.op[1].kind) || IsImmediateByteOrWord(r.op[1].kind)))
        return 0;
    return static_cast<uint8_t>(r.op[0].flags | r.op[1].flags | r.op[2].flags);
}

// MOD_MX51P: MOV PR0,PR0, MOV DR4,DR4 and the like (the pointer and double-word kinds 80H..8FH).
bool MovesWideRegisterIntoItself(const AsmRec &r) {
    constexpr uint8_t kFirstWideKind = 0x80, kLastWideKind = 0x8F;
    return TargetCore().Mx51p() && r.mnemonic == MN_MOV && r.op[0].kind == r.op[1].kind &&
           InRange(r.op[0].kind, kFirstWideKind, kLastWideKind);
}

} // namespace

RegMask ExitLiveMask(uint8_t returnColumn, bool alien, bool interrupt) {
    if (interrupt) return kRegAll;
    RegMask live = 0;
    switch (returnColumn) {
    case TC_BIT: live = kRegCY; break;
    case TC_CHAR:
    case TC_UCHAR:
    case TC_OFFS1: live = RegR(7); break;
    case TC_INT:
    case TC_UINT:
    case TC_OFFS2: live = RegR(6) | RegR(7); break;
    case TC_LONG:
    case TC_ULONG:
    case TC_FLOAT: live = RegR(4) | RegR(5) | RegR(6) | RegR(7); break;
    case TC_PTR:
    case TC_STRU: live = RegR(1) | RegR(2) | RegR(3); break;
    default: break;
    }
    if (alien) live |= kRegA;
    return live;
}

bool IsUnconditionalJump(uint8_t mnemonic) {
    switch (mnemonic) {
    case MN_AJMP:
    case MN_JMP:
    case MN_LJMP:
    case MN_SJMP:
    case MN_XJMP:
    case MN_EJMP: return true;
    default: return false;
    }
}

bool IsReturnMnemonic(uint8_t mnemonic) { return HasInstructionFlag(mnemonic, kInsReturn); }

bool IsNumberedLabel(const AsmOperand &op) {
    return op.kind == OK_LABEL || op.kind == OK_LABEL_TRANSPARENT || op.kind == OK_LABEL_IMMEDIATE || IsSourceLabel(op);
}

bool IsSourceLabel(const AsmOperand &op) {
    return op.kind == OK_NAMED_LABEL && op.symbol && op.symbol->sclass == SC_LABEL;
}

bool IsBranchRecord(const AsmRec &rec) {
    if (rec.mnemonic == MN_DW) return (rec.flags & kAsmSwitchDispatch) != 0;
    return HasInstructionFlag(rec.mnemonic, kInsLabelJump);
}

const AsmOperand &BranchTarget(const AsmRec &rec) { return rec.op[JumpTargetSlot(rec.mnemonic)]; }

void RemoveDeadInstructions(AsmRec *first, RegMask exitLive) {
    AsmRec *last = first;
    while (last && last->next) last = last->next;
    std::unordered_map<uint16_t, RegMask> labelLive;
    RegMask live = exitLive;
    for (AsmRec *r = last; r; r = r->prev) {
        if (IsDeleted(*r) || IsBookkeepingMnemonic(r->mnemonic)) continue;
        if (r->mnemonic == MN_LAB) {
            labelLive[r->op[0].value] = live;
            continue;
        }
        if (IsReturnMnemonic(r->mnemonic)) live = exitLive;
        if (MovesWideRegisterIntoItself(*r)) {
            MarkDeleted(*r);
            continue;
        }
        // A branch leads also where its target's registers are live (everywhere, for a target
        // not walked yet: a backward branch).
        if (IsBranchRecord(*r)) {
            const AsmOperand &target = BranchTarget(*r);
            RegMask there = kRegEverything;
            if (IsNumberedLabel(target)) {
                const auto found = labelLive.find(target.value);
                if (found != labelLive.end()) there = found->second;
            }
            live = IsUnconditionalJump(r->mnemonic) ? there : static_cast<RegMask>(live | there);
        }
        r->flags &= ~(kAsmNotMovable | kAsmDptrDeadAfter);
        r->optWords[0] = live;
        ClassifyInstruction(*r);
        const RegMask modify = InstrModifyMask(*r);
        RegMask read = InstrReadMask(*r) | BitWriteOwners(*r);
        // A call that cannot tell what its callee reads (through a pointer) reads everything.
        if (IsCallMnemonic(r->mnemonic) && (r->flags & kAsmCalleeUnknown)) read = kRegEverything;
        if (StayingFlags(*r) == 0 && !(r->flags & kAsmNotMovable) && (modify & live) == 0) {
            MarkDeleted(*r);
            continue;
        }
        if ((read & kRegDPTR) == kRegDPTR && !(live & kRegDPTR)) r->flags |= kAsmDptrDeadAfter;
        live = static_cast<RegMask>(read | (live & ~modify));
    }
}

#include "peephole/block_opt.h"

#include <cstddef>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/arena.h"
#include "base/diagnostics.h"
#include "base/records.h"
#include "base/source_position.h"
#include "module/segments.h"
#include "peephole/common_code.h"
#include "peephole/dead_instructions.h"
#include "peephole/instruction_masks.h"
#include "peephole/peephole_ring.h"
#include "target/registers.h"

uint8_t TailJump(const AsmRec &call) {
    if (call.mnemonic == MN_ACALL) return MN_AJMP;
    if (call.mnemonic == MN_CALL && Opt.romModel == ROM_SMALL && call.op[0].kind != OK_ABS_DIRECT) return MN_AJMP;
    return MN_LJMP;
}

namespace {

// A sweep that changes nothing ends the optimiser; each change deletes or shortens something,
// so the bound is only a guard.
constexpr int kMaxSweeps = 32;
// Jump chains are followed this far (a cycle of jumps ends the walk earlier).
constexpr int kMaxChain = 16;
// Tails merged per sweep at most (each merge removes at least kMinTailBytes).
constexpr int kMaxMerges = 256;
// A shared tail is worth a jump (up to 3 bytes) from this size on.
constexpr unsigned kMinTailBytes = 3;
// Groups of blocks by their exit: the jump's label number, or this bit with the return's mnemonic.
constexpr uint32_t kReturnExit = 0x10000;

// Conditional jumps whose only effect is the jump: they may go when they lead to the next
// instruction. JBC clears its bit, CJNE sets the carry and DJNZ decrements: those stay.
bool IsPureConditional(uint8_t m) {
    switch (m) {
    case MN_JB:
    case MN_JC:
    case MN_JNB:
    case MN_JNC:
    case MN_JNZ:
    case MN_JZ:
    case MN_XJB:
    case MN_XJC:
    case MN_XJNB:
    case MN_XJNC:
    case MN_XJNZ:
    case MN_XJZ:
    case MN_XJLE:
    case MN_XJGE:
    case MN_XJGT:
    case MN_XJLT: return true;
    default: return false;
    }
}

// The span-dependent macro of a jump, which the encoder sizes to its new target; kMnemonicNone
// when the jump has none (80C251 and extended forms are left alone).
uint8_t SpanMacro(uint8_t m) { return IsJumpMacro(m) ? m : SpanMacroOf(m); }

// A jump or branch to a numbered label of this function that the optimiser may retarget or
// delete; the jumps of a switch dispatch keep their form and place.
bool IsPlainBranch(const AsmRec &r) {
    return IsBranchRecord(r) && r.mnemonic != MN_DW && !(r.flags & kAsmSwitchDispatch) &&
           IsNumberedLabel(BranchTarget(r));
}

AsmRec *NextCode(AsmRec *r) {
    for (r = r ? r->next : nullptr; r && (IsDeleted(*r) || IsBookkeepingMnemonic(r->mnemonic)); r = r->next) {}
    return r;
}

// The first instruction that runs after label `lab`: later labels are passed over.
AsmRec *FirstAfterLabel(AsmRec *lab) {
    AsmRec *r = NextCode(lab);
    while (r && r->mnemonic == MN_LAB) r = NextCode(r);
    return r;
}

class BlockOptimiser {
  public:
    explicit BlockOptimiser(AsmRec *first) : first_(first) {}

    bool Sweep() {
        Collect();
        bool changed = RemoveUnreachable();
        if (changed) Collect();
        if (MergeBranchArms()) {
            changed = true;
            Collect();
        }
        for (int merges = 0; merges < kMaxMerges && MergeTails(); ++merges) {
            changed = true;
            Collect();
        }
        changed |= OptimizeJumps();
        return changed;
    }

    void ConvertTailCalls() {
        for (AsmRec *r = first_; r; r = r->next) {
            if (IsDeleted(*r) || !IsCallMnemonic(r->mnemonic) || r->mnemonic == MN_ECALL) continue;
            // A routine that reads the data after its call needs its own return address.
            if (r->flags & kAsmRuntimeFlag2) continue;
            AsmRec *ret = NextCode(r);
            if (!ret || ret->mnemonic != MN_RET) continue;
            r->mnemonic = TailJump(*r);
            r->op[1] = AsmOperand{};
            r->op[2] = AsmOperand{};
            r->flags &= ~kAsmModuleCall;
            MarkDeleted(*ret);
        }
    }

  private:
    struct Block {
        std::size_t first, last; // indices into code_
        bool reached = false;
    };

    // The function's instructions and labels in order, cut into blocks.
    void Collect() {
        code_.clear();
        blocks_.clear();
        labels_.clear();
        labelRecs_.clear();
        references_.clear();
        for (AsmRec *r = first_; r; r = r->next) {
            if (IsDeleted(*r) || IsBookkeepingMnemonic(r->mnemonic)) continue;
            code_.push_back(r);
            if (r->mnemonic == MN_LAB) continue;
            for (const AsmOperand &op : r->op)
                if (IsNumberedLabel(op)) ++references_[op.value];
        }
        bool open = false;
        for (std::size_t i = 0; i < code_.size(); ++i) {
            AsmRec &r = *code_[i];
            if (!open || r.mnemonic == MN_LAB) {
                blocks_.push_back({i, i});
                open = true;
            }
            blocks_.back().last = i;
            if (r.mnemonic == MN_LAB) {
                labels_[r.op[0].value] = blocks_.size() - 1;
                labelRecs_[r.op[0].value] = &r;
            }
            if (IsBranchRecord(r) || IsReturnMnemonic(r.mnemonic)) open = false;
        }
    }

    std::size_t BlockOf(uint16_t label) const {
        const auto found = labels_.find(label);
        return found == labels_.end() ? blocks_.size() : found->second;
    }

    // Blocks no path from the entry reaches lose their code. A label whose address is taken
    // (a jump table, a case table, DPTR loaded with it) is an entry of its own.
    bool RemoveUnreachable() {
        if (blocks_.empty()) return false;
        std::vector<std::size_t> work{0};
        for (AsmRec *r : code_) {
            if (r->mnemonic == MN_LAB) continue;
            for (const AsmOperand &op : r->op)
                if (IsNumberedLabel(op) && !(IsPlainBranch(*r) && &op == &BranchTarget(*r)))
                    work.push_back(BlockOf(op.value));
        }
        while (!work.empty()) {
            const std::size_t b = work.back();
            work.pop_back();
            if (b >= blocks_.size() || blocks_[b].reached) continue;
            blocks_[b].reached = true;
            const AsmRec &last = *code_[blocks_[b].last];
            if (IsReturnMnemonic(last.mnemonic)) continue;
            if (IsBranchRecord(last) && IsNumberedLabel(BranchTarget(last)))
                work.push_back(BlockOf(BranchTarget(last).value));
            const bool fallsThrough = !(IsUnconditionalJump(last.mnemonic) && IsPlainBranch(last)) &&
                                      !(IsUnconditionalJump(last.mnemonic) && last.op[0].kind == OK_NAMED_LABEL);
            if (fallsThrough) work.push_back(b + 1);
        }
        bool changed = false;
        for (const Block &b : blocks_) {
            if (b.reached) continue;
            for (std::size_t i = b.first; i <= b.last; ++i) {
                if (code_[i]->mnemonic == MN_LAB) continue;
                MarkDeleted(*code_[i]);
                changed = true;
            }
        }
        return changed;
    }

    // The label a jump chain starting at label `label` finally leads to.
    uint16_t FinalTarget(uint16_t label) const {
        std::unordered_set<uint16_t> seen{label};
        for (int hop = 0; hop < kMaxChain; ++hop) {
            const auto found = labels_.find(label);
            if (found == labels_.end()) break;
            const AsmRec *next = FirstAfterLabel(code_[blocks_[found->second].first]);
            if (!next || !IsUnconditionalJump(next->mnemonic) || !IsPlainBranch(*next)) break;
            const uint16_t to = BranchTarget(*next).value;
            if (!seen.insert(to).second) break;
            label = to;
        }
        return label;
    }

    // True when the label is reached from r by falling through labels only.
    static bool LabelFollows(AsmRec *r, uint16_t label) {
        for (AsmRec *n = NextCode(r); n && n->mnemonic == MN_LAB; n = NextCode(n))
            if (n->op[0].value == label) return true;
        return false;
    }

    bool OptimizeJumps() {
        bool changed = false;
        for (AsmRec *r : code_) {
            if (IsDeleted(*r) || !IsPlainBranch(*r)) continue;
            AsmOperand &target = BranchTarget(*r);
            const bool unconditional = IsUnconditionalJump(r->mnemonic);
            if ((unconditional || IsPureConditional(r->mnemonic)) && LabelFollows(r, target.value)) {
                MarkDeleted(*r);
                changed = true;
                continue;
            }
            const auto found = labels_.find(target.value);
            if (found == labels_.end()) continue;
            const AsmRec *there = FirstAfterLabel(code_[blocks_[found->second].first]);
            if (unconditional && there && IsReturnMnemonic(there->mnemonic) && there->op[0].kind == OK_NONE) {
                AsmRec *links[2] = {r->next, r->prev};
                const uint16_t line = r->line;
                *r = *there;
                r->next = links[0];
                r->prev = links[1];
                r->line = line;
                changed = true;
                continue;
            }
            const uint16_t final = FinalTarget(target.value);
            const uint8_t macro = SpanMacro(r->mnemonic);
            if (final == target.value || macro == kMnemonicNone) continue;
            r->mnemonic = macro;
            // The jump names its new target as the target's label record does (a C label by
            // its name, which the assembler source prints).
            const AsmOperand &named = labelRecs_.at(final)->op[0];
            target.value = final;
            target.kind = IsSourceLabel(named) ? OK_NAMED_LABEL : OK_LABEL;
            target.symbol = IsSourceLabel(named) ? named.symbol : nullptr;
            target.name = IsSourceLabel(named) ? named.name : nullptr;
            changed = true;
        }
        return changed;
    }

    // The label a block starts with, or null.
    AsmRec *BlockLabel(const Block &b) const { return code_[b.first]->mnemonic == MN_LAB ? code_[b.first] : nullptr; }

    // Only the given number of records name the block's label (a block without a label: none).
    bool LabelNamedAtMost(const Block &b, int times) const {
        const AsmRec *lab = BlockLabel(b);
        if (!lab) return true;
        const auto found = references_.find(lab->op[0].value);
        return found == references_.end() || found->second <= times;
    }

    // if (x) S else S: A ends in a conditional jump to C, B (A's only way in) is S and a jump to
    // the block after C, C (reached from A alone) is S again. Both ways run S and go on after C:
    // A's jump and all of B go. Only a jump whose only effect is the jump may go (JBC clears its
    // bit, CJNE sets the carry, DJNZ decrements).
    bool MergeBranchArms() {
        for (std::size_t a = 0; a + 3 < blocks_.size(); ++a) {
            AsmRec &branch = *code_[blocks_[a].last];
            if (!IsPlainBranch(branch) || !IsPureConditional(branch.mnemonic)) continue;
            const Block &b = blocks_[a + 1], &c = blocks_[a + 2], &d = blocks_[a + 3];
            const AsmRec *cLab = BlockLabel(c), *dLab = BlockLabel(d);
            AsmRec &bJump = *code_[b.last];
            if (!cLab || !dLab || cLab->op[0].value != BranchTarget(branch).value || !LabelNamedAtMost(b, 0) ||
                !LabelNamedAtMost(c, 1) || !IsUnconditionalJump(bJump.mnemonic) || !IsPlainBranch(bJump) ||
                BranchTarget(bJump).value != dLab->op[0].value)
                continue;
            const std::size_t bStart = BlockLabel(b) ? b.first + 1 : b.first, cStart = c.first + 1;
            const std::size_t n = b.last - bStart;
            if (c.last + 1 - cStart != n || IsBranchRecord(*code_[c.last]) || IsReturnMnemonic(code_[c.last]->mnemonic))
                continue;
            bool same = true;
            for (std::size_t i = 0; same && i < n; ++i) same = SameInstruction(*code_[bStart + i], *code_[cStart + i]);
            if (!same) continue;
            MarkDeleted(branch);
            for (std::size_t i = b.first; i <= b.last; ++i) MarkDeleted(*code_[i]);
            return true;
        }
        return false;
    }

    // Cross jumping: two blocks that end in the same jump (or both in a plain return) and share
    // their last instructions keep one copy; the other block jumps to it. True after one merge.
    bool MergeTails() {
        std::unordered_map<uint32_t, std::vector<std::size_t>> byExit;
        for (std::size_t b = 0; b < blocks_.size(); ++b) {
            const AsmRec &last = *code_[blocks_[b].last];
            if (IsReturnMnemonic(last.mnemonic) && last.op[0].kind == OK_NONE)
                byExit[kReturnExit | last.mnemonic].push_back(b);
            else if (IsUnconditionalJump(last.mnemonic) && IsPlainBranch(last))
                byExit[BranchTarget(last).value].push_back(b);
        }
        for (const auto &group : byExit) {
            const std::vector<std::size_t> &members = group.second;
            for (std::size_t i = 0; i < members.size(); ++i) {
                std::size_t bestOther = 0, bestLength = 0;
                unsigned bestBytes = 0;
                for (std::size_t j = i + 1; j < members.size(); ++j) {
                    unsigned bytes = 0;
                    const std::size_t length = CommonTail(blocks_[members[i]], blocks_[members[j]], bytes);
                    if (bytes > bestBytes) {
                        bestBytes = bytes;
                        bestLength = length;
                        bestOther = members[j];
                    }
                }
                if (bestBytes < kMinTailBytes) continue;
                JumpIntoTail(blocks_[members[i]], blocks_[bestOther], bestLength);
                return true;
            }
        }
        return false;
    }

    // The number of equal instructions before the two blocks' last ones, and their bytes.
    std::size_t CommonTail(const Block &x, const Block &y, unsigned &bytes) const {
        std::size_t n = 0;
        bytes = 0;
        while (x.last > x.first + n && y.last > y.first + n) {
            const AsmRec &p = *code_[x.last - 1 - n], &q = *code_[y.last - 1 - n];
            if (p.mnemonic == MN_LAB || q.mnemonic == MN_LAB || !SameInstruction(p, q)) break;
            bytes += EstimateRecordSize(p);
            ++n;
        }
        return n;
    }

    // `from` leaves its last `length` instructions to `into`: a new label goes before them there,
    // and from's copy is replaced by a jump to it.
    void JumpIntoTail(const Block &from, const Block &into, std::size_t length) {
        AsmRec *start = code_[into.last - length];
        AsmRec *lab = ArenaNew<AsmRec>(POOL_INSTRUCTIONS);
        lab->mnemonic = MN_LAB;
        lab->op[0].kind = OK_LABEL;
        lab->op[0].value = NewLabel();
        lab->line = start->line;
        lab->prev = start->prev;
        lab->next = start;
        if (start->prev) start->prev->next = lab;
        start->prev = lab;
        for (std::size_t k = 1; k <= length; ++k) MarkDeleted(*code_[from.last - k]);
        AsmRec &jump = *code_[from.last];
        jump.mnemonic = MN_XJMP;
        jump.op[0] = AsmOperand{};
        jump.op[0].kind = OK_LABEL;
        jump.op[0].value = lab->op[0].value;
        jump.op[1] = AsmOperand{};
        jump.op[2] = AsmOperand{};
    }

    AsmRec *first_;
    std::unordered_map<uint16_t, int> references_; // label number -> records naming it
    std::vector<AsmRec *> code_;
    std::vector<Block> blocks_;
    std::unordered_map<uint16_t, std::size_t> labels_;
    std::unordered_map<uint16_t, const AsmRec *> labelRecs_; // label number -> its LAB record
};

} // namespace

void OptimizeBlocks(AsmRec *first, RegMask exitLive) {
    if (!first) return;
    RemoveDeadInstructions(first, exitLive);
    BlockOptimiser blocks(first);
    for (int sweep = 0; sweep < kMaxSweeps && blocks.Sweep(); ++sweep) {}
    blocks.ConvertTailCalls();
}

namespace {

constexpr int kMovDirDirWarning = 253;
constexpr char kMovDirDirText[] = "MOV dir,dir may cause incorrect values";
constexpr int kMovDirDirLevel = 0; // a wrong value on the chip: given at every warning level
constexpr uint8_t kOperandR10 = OK_R0 + 10;
constexpr int kMdRegisters = 6; // MD0 .. MD5

// A special-function register as an operand: a direct address at 80H or above (absolute, or a
// symbol's without reference), or a register the code generator names.
bool IsSfrOperand(const AsmOperand &op) {
    switch (op.kind) {
    case OK_SYM_DIRECT:
        if (op.reference != 0) return false;
        [[fallthrough]];
    case OK_ABS_DIRECT: return op.value + op.offset >= static_cast<int>(kFirstSfr);
    case kOperandR10:
    case OK_B:
    case OK_PSW:
    case OK_DPH:
    case OK_DPL:
    case OK_ARCON:
    case OK_DPSEL:
    case OK_DPS:
    case OK_PSW1:
    case OK_PDN:
    case OK_AUXR1:
    case OK_WMCON:
    case OK_DPX:
    case OK_DPCON:
    case OK_DPX1:
    case OK_DPTC: return true;
    default: return op.kind >= OK_MD0 && op.kind < OK_MD0 + kMdRegisters;
    }
}

// MOV DPL,ACC, MOV DPL,B, MOV DPH,ACC and MOV DPH,B.
bool IsSafeDptrMove(const AsmRec &r) {
    return (r.op[0].kind == OK_DPL || r.op[0].kind == OK_DPH) && (r.op[1].kind == OK_ACC || r.op[1].kind == OK_B);
}

} // namespace

void CheckMovDirDir(const AsmRec *first, const char *functionName) {
    const uint16_t saved = CurLine;
    for (const AsmRec *r = first; r; r = r->next) {
        if (IsDeleted(*r)) continue;
        if (r->mnemonic == MN_LINE) CurLine = r->op[0].value;
        if (r->mnemonic == MN_LEAVE) break;
        if (r->mnemonic != MN_MOV || !IsSfrOperand(r->op[0]) || !IsSfrOperand(r->op[1]) || IsSafeDptrMove(*r)) continue;
        ReportNameWarning(kMovDirDirWarning, functionName, kMovDirDirText, kMovDirDirLevel);
    }
    CurLine = saved;
}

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
#include "peephole/mx_move_pairing.h"
#include "peephole/peephole_ring.h"
#include "target/core.h"
#include "target/registers.h"

uint8_t TailJump(const AsmRec &call) {
    if (call.mnemonic == MN_ECALL) return MN_EJMP;
    if (call.mnemonic == MN_ACALL) return MN_AJMP;
    if (call.mnemonic == MN_CALL && Opt.romModel == ROM_SMALL && call.op[0].kind != OK_ABS_DIRECT) return MN_AJMP;
    return MN_LJMP;
}

AsmRec *NextCode(AsmRec *r) {
    for (r = r ? r->next : nullptr; r && (IsDeleted(*r) || IsBookkeepingMnemonic(r->mnemonic)); r = r->next) {}
    return r;
}

AsmRec *PrevCode(AsmRec *r) {
    for (r = r ? r->prev : nullptr; r && (IsDeleted(*r) || IsBookkeepingMnemonic(r->mnemonic)); r = r->prev) {}
    return r;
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

// Conditional jumps whose only effect is the jump (of every core): they may go when they lead to
// the next instruction or both ways lead to the same code. JBC clears its bit, CJNE sets the carry
// and DJNZ decrements: those stay.
bool IsPureConditional(uint8_t m) {
    if (!HasInstructionFlag(m, kInsLabelJump) || IsUnconditionalJump(m)) return false;
    const InstructionRow &row = kInstructionTable[m];
    return row.written == 0 && row.modify == 0;
}

// JB, JNB and their span macros: a bit test stays even where both its ways lead to one label.
bool IsBitTest(uint8_t m) { return m == MN_JB || m == MN_JNB || m == MN_XJB || m == MN_XJNB; }

// No operand read for its own sake (a volatile location is marked).
bool Unmarked(const AsmRec &r) { return !r.op[0].flags && !r.op[1].flags && !r.op[2].flags; }

// RET, RETI or ERET without a register mask: a return that a jump may take the place of.
bool IsPlainReturn(const AsmRec &r) { return IsReturnMnemonic(r.mnemonic) && r.op[0].kind == OK_NONE; }

// The span-dependent macro of a jump, which the encoder sizes to its new target; kMnemonicNone
// when the jump has none (80C251 and extended forms are left alone).
uint8_t SpanMacro(uint8_t m) { return IsJumpMacro(m) ? m : SpanMacroOf(m); }

// A jump or branch to a numbered label of this function that the optimiser may retarget or
// delete; the jumps of a switch dispatch keep their form and place.
bool IsPlainBranch(const AsmRec &r) {
    return IsBranchRecord(r) && r.mnemonic != MN_DW && !(r.flags & kAsmSwitchDispatch) &&
           IsNumberedLabel(BranchTarget(r));
}

// A conditional jump that goes: the 80C251's CMP right before it goes too when nothing after the
// jump reads the flags it set.
void DropCompareBefore(AsmRec &branch) {
    AsmRec *compare = PrevCode(&branch);
    if (compare && compare->mnemonic == MN_CMP && Unmarked(*compare) && !(LiveAfter(branch) & (kRegCY | kRegFlags)))
        MarkDeleted(*compare);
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

    // One round of the passes in their order: unreachable code, the arms of two-way branches,
    // shared tails, jumps, and last the returns copied into the jumps that reach them (tails that
    // end in a jump to a return are merged before the jumps become returns).
    bool Sweep() {
        Collect();
        bool changed = RemoveUnreachable();
        if (changed) Collect();
        for (int merges = 0; merges < kMaxMerges && MergeBranchArms(); ++merges) {
            changed = true;
            Collect();
        }
        for (int merges = 0; merges < kMaxMerges && MergeTails(); ++merges) {
            changed = true;
            Collect();
        }
        if (OptimizeJumps()) {
            changed = true;
            Collect();
        }
        changed |= CopyReturns();
        return changed;
    }

    // A call followed by a return becomes a jump (a far ECALL of the extended variant an EJMP,
    // before RET or ERET); the MOD_MX51P code keeps its calls under OBJECTADVANCED.
    void ConvertTailCalls() {
        if (TargetCore().Mx51p() && Opt.objectAdvanced) return;
        for (AsmRec *r = first_; r; r = r->next) {
            if (IsDeleted(*r) || !IsCallMnemonic(r->mnemonic)) continue;
            const bool far = r->mnemonic == MN_ECALL;
            if (far && !TargetCore().HasMxInstructions()) continue;
            // A routine that reads the data after its call needs its own return address.
            if (r->flags & kAsmRuntimeFlag2) continue;
            AsmRec *ret = NextCode(r);
            if (!ret || !(ret->mnemonic == MN_RET || (far && ret->mnemonic == MN_ERET))) continue;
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

    // True when the instruction after r (no label between) is a jump to the label.
    static bool JumpFollows(AsmRec *r, uint16_t label) {
        const AsmRec *n = NextCode(r);
        return n && IsUnconditionalJump(n->mnemonic) && IsPlainBranch(*n) && BranchTarget(*n).value == label;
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
            const bool unconditional = IsUnconditionalJump(r->mnemonic), pure = IsPureConditional(r->mnemonic);
            if ((unconditional || pure) &&
                (LabelFollows(r, target.value) || (pure && !IsBitTest(r->mnemonic) && JumpFollows(r, target.value)))) {
                if (pure) DropCompareBefore(*r);
                MarkDeleted(*r);
                changed = true;
                continue;
            }
            if (labels_.find(target.value) == labels_.end()) continue;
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

    // A jump to a block that starts with a plain return becomes a copy of that return.
    bool CopyReturns() {
        bool changed = false;
        for (AsmRec *r : code_) {
            if (IsDeleted(*r) || !IsUnconditionalJump(r->mnemonic) || !IsPlainBranch(*r)) continue;
            const auto found = labels_.find(BranchTarget(*r).value);
            if (found == labels_.end()) continue;
            const AsmRec *there = FirstAfterLabel(code_[blocks_[found->second].first]);
            if (!there || !IsPlainReturn(*there)) continue;
            AsmRec *links[2] = {r->next, r->prev};
            const uint16_t line = r->line;
            *r = *there;
            r->next = links[0];
            r->prev = links[1];
            r->line = line;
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

    // Where a block goes after its own instructions: the label it jumps or falls to, or a return
    // (a jump or fall to a block that starts with a plain return counts as that return). `exit`
    // is the jump or return that ends the block, null when it falls through.
    struct Exit {
        bool known = false;
        uint32_t key = 0;
        AsmRec *exit = nullptr;
    };

    // A label's key as an exit: the return its block starts with, else its number.
    uint32_t LabelKey(uint16_t label) const {
        const auto found = labels_.find(label);
        if (found != labels_.end()) {
            const AsmRec *there = FirstAfterLabel(code_[blocks_[found->second].first]);
            if (there && IsPlainReturn(*there)) return kReturnExit | there->mnemonic;
        }
        return label;
    }

    Exit ExitOf(std::size_t b) const {
        AsmRec &last = *code_[blocks_[b].last];
        if (IsPlainReturn(last)) return {true, kReturnExit | last.mnemonic, &last};
        if (IsUnconditionalJump(last.mnemonic) && IsPlainBranch(last))
            return {true, LabelKey(BranchTarget(last).value), &last};
        if (IsBranchRecord(last) || IsReturnMnemonic(last.mnemonic) ||
            HasInstructionFlag(last.mnemonic, kInsOtherBranch))
            return {};
        const AsmRec *next = b + 1 < blocks_.size() ? BlockLabel(blocks_[b + 1]) : nullptr;
        if (!next) return {};
        return {true, LabelKey(next->op[0].value), nullptr};
    }

    // A block's own instructions: after its label, before the jump or return that ends it.
    struct Body {
        std::size_t begin, end; // indices into code_
        std::size_t Size() const { return end - begin; }
    };

    Body BodyOf(std::size_t b, const Exit &e) const {
        const Block &blk = blocks_[b];
        return {BlockLabel(blk) ? blk.first + 1 : blk.first, e.exit ? blk.last : blk.last + 1};
    }

    bool SameRun(std::size_t x, std::size_t y, std::size_t n) const {
        for (std::size_t i = 0; i < n; ++i)
            if (!SameInstruction(*code_[x + i], *code_[y + i])) return false;
        return true;
    }

    // Unlinks r and links it again before `before`.
    static void MoveBefore(AsmRec &r, AsmRec &before) {
        if (r.prev) r.prev->next = r.next;
        if (r.next) r.next->prev = r.prev;
        r.prev = before.prev;
        r.next = &before;
        if (before.prev) before.prev->next = &r;
        before.prev = &r;
    }

    // Both ways of the branch run the same code: the branch goes, and the CMP right before it when
    // nothing after the branch reads the flags it set; a CJNE goes when nothing after it reads the
    // carry; a JBC becomes the CLR of its bit. False for a branch with another effect (DJNZ
    // decrements).
    static bool DropBranch(AsmRec &branch) {
        const bool compareJump = branch.mnemonic == MN_CJNE || branch.mnemonic == MN_XJNE;
        if (compareJump && !(LiveAfter(branch) & kRegCY) && Unmarked(branch)) {
            MarkDeleted(branch);
            return true;
        }
        if (IsPureConditional(branch.mnemonic)) {
            DropCompareBefore(branch);
            MarkDeleted(branch);
            return true;
        }
        if (branch.mnemonic != MN_JBC && branch.mnemonic != MN_XJBC) return false;
        branch.mnemonic = MN_CLR;
        branch.op[1] = AsmOperand{};
        branch.op[2] = AsmOperand{};
        return true;
    }

    // Two MOVs to one destination (or CLR C and SETB C): the first instructions of two arms that
    // differ only there.
    static bool SameDestination(const AsmRec &x, const AsmRec &y) {
        if (x.mnemonic == MN_MOV && y.mnemonic == MN_MOV) return SameOperand(x.op[0], y.op[0]);
        const bool xBit = x.mnemonic == MN_CLR || x.mnemonic == MN_SETB;
        const bool yBit = y.mnemonic == MN_CLR || y.mnemonic == MN_SETB;
        return xBit && yBit && x.op[0].kind == OK_C && y.op[0].kind == OK_C;
    }

    // if/else whose arms B (the block after the branch, reached from it alone) and C (the
    // branch's target, reached from it alone) go to the same place:
    // - equal arms: the branch and B go;
    // - arms equal but for their first instructions, two MOVs to one place: C's MOV moves before
    //   the branch, B keeps its MOV and falls into the rest of C;
    // - arms beginning alike: the instructions they begin with move before the branch.
    // A common tail of the arms is left to MergeTails. True after one change.
    bool MergeBranchArms() {
        for (std::size_t a = 0; a + 2 < blocks_.size(); ++a) {
            AsmRec &branch = *code_[blocks_[a].last];
            if (!IsPlainBranch(branch) || IsUnconditionalJump(branch.mnemonic)) continue;
            const Block &b = blocks_[a + 1], &c = blocks_[a + 2];
            const AsmRec *cLab = BlockLabel(c);
            if (!cLab || cLab->op[0].value != BranchTarget(branch).value || !LabelNamedAtMost(b, 0) ||
                !LabelNamedAtMost(c, 1))
                continue;
            const Exit bExit = ExitOf(a + 1), cExit = ExitOf(a + 2);
            if (!bExit.known || !cExit.known || !bExit.exit || bExit.key != cExit.key) continue;
            const Body bb = BodyOf(a + 1, bExit), cb = BodyOf(a + 2, cExit);
            const std::size_t n = bb.Size();
            if (n == cb.Size() && SameRun(bb.begin, cb.begin, n) && DropBranch(branch)) {
                for (std::size_t i = bb.begin; i < bb.end; ++i) MarkDeleted(*code_[i]);
                MarkDeleted(*bExit.exit);
                if (!IsSourceLabel(cLab->op[0])) MarkDeleted(*code_[c.first]);
                return true;
            }
            if (n > 0 && n == cb.Size() && SameRun(bb.begin + 1, cb.begin + 1, n - 1) &&
                SameDestination(*code_[bb.begin], *code_[cb.begin]) && CanMoveBefore(*code_[cb.begin], branch)) {
                MoveBefore(*code_[cb.begin], branch);
                for (std::size_t i = bb.begin + 1; i < bb.end; ++i) MarkDeleted(*code_[i]);
                MarkDeleted(*bExit.exit);
                return true;
            }
            std::size_t moved = 0;
            while (moved < n && moved < cb.Size() &&
                   SameInstruction(*code_[bb.begin + moved], *code_[cb.begin + moved]) &&
                   CanMoveBefore(*code_[bb.begin + moved], branch)) {
                MoveBefore(*code_[bb.begin + moved], branch);
                MarkDeleted(*code_[cb.begin + moved]);
                ++moved;
            }
            if (moved) return true;
        }
        return false;
    }

    // Cross jumping: two blocks that go to the same place (by a jump, a return or falling
    // through) and share their last instructions keep one copy. The giver, a block that ends in
    // a jump or a return (the earlier of two such), jumps into the receiver's copy instead. True
    // after one merge.
    bool MergeTails() {
        std::unordered_map<uint32_t, std::vector<std::size_t>> byExit;
        std::vector<Exit> exits(blocks_.size());
        for (std::size_t b = 0; b < blocks_.size(); ++b) {
            exits[b] = ExitOf(b);
            if (exits[b].known) byExit[exits[b].key].push_back(b);
        }
        for (std::size_t b = 0; b < blocks_.size(); ++b) {
            if (!exits[b].known) continue;
            const std::vector<std::size_t> &members = byExit[exits[b].key];
            std::size_t bestOther = 0, bestLength = 0;
            unsigned bestBytes = 0;
            for (std::size_t other : members) {
                if (other <= b) continue;
                unsigned bytes = 0;
                const std::size_t length = CommonTail(BodyOf(b, exits[b]), BodyOf(other, exits[other]), bytes);
                if (bytes > bestBytes) {
                    bestBytes = bytes;
                    bestLength = length;
                    bestOther = other;
                }
            }
            if (bestBytes < kMinTailBytes) continue;
            std::size_t giver = b, receiver = bestOther;
            if (!exits[giver].exit) std::swap(giver, receiver);
            if (!exits[giver].exit) continue;
            JumpIntoTail(BodyOf(giver, exits[giver]), *exits[giver].exit, blocks_[receiver],
                         BodyOf(receiver, exits[receiver]), bestLength);
            return true;
        }
        return false;
    }

    // The number of equal instructions at the ends of two bodies, and their bytes.
    std::size_t CommonTail(const Body &x, const Body &y, unsigned &bytes) const {
        std::size_t n = 0;
        bytes = 0;
        while (n < x.Size() && n < y.Size()) {
            const AsmRec &p = *code_[x.end - 1 - n], &q = *code_[y.end - 1 - n];
            if (!SameInstruction(p, q)) break;
            bytes += EstimateRecordSize(p);
            ++n;
        }
        return n;
    }

    // The giver leaves its last `length` instructions to the receiver: a label goes before them
    // there (the receiver's own numbered label when they are all of its body), and the giver's copy goes and its
    // jump or return becomes a jump to that label.
    void JumpIntoTail(const Body &from, AsmRec &exit, const Block &into, const Body &intoBody, std::size_t length) {
        AsmRec *start = code_[intoBody.end - length];
        uint16_t label;
        if (length == intoBody.Size() && BlockLabel(into) && !IsSourceLabel(BlockLabel(into)->op[0])) {
            label = BlockLabel(into)->op[0].value;
        } else {
            AsmRec *lab = ArenaNew<AsmRec>(POOL_INSTRUCTIONS);
            lab->mnemonic = MN_LAB;
            lab->op[0].kind = OK_LABEL;
            lab->op[0].value = NewLabel();
            lab->line = start->line;
            lab->prev = start->prev;
            lab->next = start;
            if (start->prev) start->prev->next = lab;
            start->prev = lab;
            label = lab->op[0].value;
        }
        for (std::size_t k = 1; k <= length; ++k) MarkDeleted(*code_[from.end - k]);
        exit.mnemonic = MN_XJMP;
        exit.op[0] = AsmOperand{};
        exit.op[0].kind = OK_LABEL;
        exit.op[0].value = label;
        exit.op[1] = AsmOperand{};
        exit.op[2] = AsmOperand{};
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
    if (TargetCore().Mx51p()) PairMxMoves(first);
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

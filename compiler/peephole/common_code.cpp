#include "peephole/common_code.h"

#include <cstddef>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/arena.h"
#include "base/records.h"
#include "parser/segments.h"
#include "peephole/dead_instructions.h"
#include "peephole/instruction_masks.h"
#include "peephole/peephole_ring.h"
#include "peephole/reg_values.h"
#include "target/registers.h"

bool SameOperand(const AsmOperand &a, const AsmOperand &b) {
    if (a.kind != b.kind || a.indexReg != b.indexReg || a.flags != b.flags || a.mspace != b.mspace ||
        a.mode != b.mode || a.value != b.value || a.reference != b.reference || a.offset != b.offset ||
        a.symbol != b.symbol || a.flags2 != b.flags2 || a.highWord != b.highWord)
        return false;
    if (a.reference != 0 || a.name == b.name) return true;
    return a.name && b.name && std::strcmp(a.name, b.name) == 0;
}

bool SameInstruction(const AsmRec &a, const AsmRec &b) {
    if (a.mnemonic != b.mnemonic || a.flags != b.flags || (a.flags & kAsmSwitchDispatch)) return false;
    if (a.mnemonic == MN_DB || a.mnemonic == MN_DW || a.mnemonic == MN_DW_REL || a.mnemonic == MN_LAB) return false;
    for (int i = 0; i < 3; ++i)
        if (!SameOperand(a.op[i], b.op[i])) return false;
    return true;
}

namespace {

constexpr unsigned kCallBytes = 3;   // the call each occurrence becomes (LCALL)
constexpr unsigned kMinBenefit = 6;  // bytes a subroutine must save per pair of occurrences
constexpr unsigned kMinSequence = 6; // bytes of the shortest sequence worth a subroutine
constexpr int kMaxSteps = 64;        // subroutines per function without OPTLIMIT
// Later members of an equality chain each instruction is compared with: keeps long functions
// with many equal instructions from a quadratic search.
constexpr std::size_t kMaxPartners = 32;
constexpr uint8_t kRomD512K = 1; // OptionSettings::contiguousRom

bool NamesStackPointer(const AsmOperand &op) {
    return (op.kind == OK_SYM_DIRECT || op.kind == OK_ABS_DIRECT) && op.reference == 0 &&
           static_cast<uint16_t>(op.value + op.offset) == kStackPointerAddress;
}

// An instruction that may run inside a subroutine: nothing that jumps, returns or uses the stack
// (the call moves it by two bytes), nothing placed by its own address (@A+PC, relative operands,
// ACALL's 2 KB block), no data and no call of a routine that reads the data after its call.
bool Movable(const AsmRec &r) {
    if (r.mnemonic >= MN_DB || r.mnemonic == MN_ACALL || r.mnemonic == MN_PUSH || r.mnemonic == MN_POP ||
        IsReturnMnemonic(r.mnemonic) || r.mnemonic == MN_NOP)
        return false;
    if ((r.flags & (kAsmSwitchDispatch | kAsmRuntimeFlag2)) || IsBranchRecord(r) || IsBranchMnemonic(r.mnemonic))
        return false;
    for (const AsmOperand &op : r.op)
        if (op.kind == OK_AT_A_PC || op.kind == OK_RELATIVE || NamesStackPointer(op)) return false;
    return true;
}

bool EndsTheFunction(const AsmRec &r) { return IsReturnMnemonic(r.mnemonic) || IsUnconditionalJump(r.mnemonic); }

uint64_t InstructionKey(const AsmRec &r) {
    uint64_t key = r.mnemonic;
    for (const AsmOperand &op : r.op)
        key = key * 1000003u ^ (static_cast<uint64_t>(op.kind) << 40 ^ static_cast<uint64_t>(op.value) << 16 ^
                                static_cast<uint16_t>(op.offset) ^ static_cast<uint64_t>(op.reference) << 24);
    return key;
}

AsmRec *InsertBefore(AsmRec *at, const AsmRec &made) {
    AsmRec *r = ArenaNew<AsmRec>(POOL_INSTRUCTIONS);
    *r = made;
    r->prev = at->prev;
    r->next = at;
    if (at->prev) at->prev->next = r;
    at->prev = r;
    return r;
}

struct Match {
    std::size_t endA = 0, endB = 0, length = 0;
    unsigned bytes = 0;
};

class LocalFactoring {
  public:
    explicit LocalFactoring(AsmRec *first) : first_(first) {}

    // One subroutine for the longest sequence that occurs twice; false when none is worth it.
    bool Step() {
        Collect();
        // The subroutines go behind the function's last instruction, which must not run on.
        if (!leave_ || code_.empty() || !EndsTheFunction(*code_.back())) return false;
        const Match best = Longest();
        if (best.bytes < kMinSequence || best.bytes < Opt.codePack || best.bytes < kMinBenefit + kCallBytes)
            return false;
        MakeSubroutine(best);
        return true;
    }

  private:
    void Collect() {
        code_.clear();
        usable_.clear();
        for (AsmRec *r = first_; r; r = r->next) {
            if (r->mnemonic == MN_LEAVE) leave_ = r;
            if (IsDeleted(*r) || IsBookkeepingMnemonic(r->mnemonic)) continue;
            code_.push_back(r);
            usable_.push_back(Movable(*r) && !made_.count(r));
        }
    }

    Match Longest() const {
        std::unordered_map<uint64_t, std::vector<std::size_t>> chains;
        for (std::size_t i = 0; i < code_.size(); ++i)
            if (usable_[i]) chains[InstructionKey(*code_[i])].push_back(i);
        Match best;
        for (const auto &chain : chains) {
            const std::vector<std::size_t> &m = chain.second;
            for (std::size_t a = 0; a < m.size(); ++a)
                for (std::size_t b = a + 1; b < m.size() && b <= a + kMaxPartners; ++b) {
                    const Match found = MatchBackward(m[a], m[b]);
                    if (found.bytes > best.bytes) best = found;
                }
        }
        return best;
    }

    // The two equal sequences ending at p and q (p before q), which may not overlap.
    Match MatchBackward(std::size_t p, std::size_t q) const {
        Match m{p, q, 0, 0};
        while (m.length <= p && q - m.length > p) {
            const std::size_t i = p - m.length, j = q - m.length;
            if (!usable_[i] || !usable_[j] || !SameInstruction(*code_[i], *code_[j])) break;
            m.bytes += EstimateRecordSize(*code_[i]);
            ++m.length;
        }
        return m;
    }

    // The local call form: ACALL with ACALLOPT or in the 512 KB contiguous ROM, else LCALL.
    static uint8_t CallMnemonic() { return Opt.acallOpt || Opt.contiguousRom == kRomD512K ? MN_ACALL : MN_LCALL; }

    // True when the sequence of m's length ending at `end` equals the one ending at m.endA.
    bool SameSequence(const Match &m, std::size_t end) const {
        if (end + 1 < m.length) return false;
        for (std::size_t k = 0; k < m.length; ++k)
            if (!usable_[end - k] || !SameInstruction(*code_[m.endA - k], *code_[end - k])) return false;
        return true;
    }

    // The ends of every occurrence of m's sequence, in order and without overlaps: the pair
    // found and each further one.
    std::vector<std::size_t> Occurrences(const Match &m) const {
        std::vector<std::size_t> ends;
        for (std::size_t end = m.length - 1; end < code_.size(); ++end) {
            const bool found = end == m.endA || end == m.endB || SameSequence(m, end);
            if (found && (ends.empty() || end >= ends.back() + m.length)) ends.push_back(end);
        }
        return ends;
    }

    void MakeSubroutine(const Match &m) {
        AsmRec lab{};
        lab.mnemonic = MN_LAB;
        lab.op[0].kind = OK_LABEL;
        lab.op[0].value = NewLabel();
        lab.line = code_[m.endA]->line;
        made_.insert(InsertBefore(leave_, lab));
        for (std::size_t k = m.length; k > 0; --k) made_.insert(InsertBefore(leave_, *code_[m.endA + 1 - k]));
        AsmRec ret{};
        ret.mnemonic = MN_RET;
        ret.line = lab.line;
        InsertBefore(leave_, ret);
        for (const std::size_t end : Occurrences(m)) {
            for (std::size_t k = 1; k < m.length; ++k) MarkDeleted(*code_[end - k]);
            AsmRec &call = *code_[end];
            call.mnemonic = CallMnemonic();
            call.op[0] = lab.op[0];
            call.op[1] = AsmOperand{};
            call.op[2] = AsmOperand{};
            call.flags = 0;
            made_.insert(&call);
        }
    }

    AsmRec *first_;
    AsmRec *leave_ = nullptr;
    std::vector<AsmRec *> code_;
    std::vector<bool> usable_;
    std::unordered_set<const AsmRec *> made_; // subroutine copies and the calls made here
};

} // namespace

int FactorLocalCode(AsmRec *first) {
    if (!first) return 0;
    LocalFactoring factoring(first);
    const int limit = Opt.optLimit ? Opt.optLimit : kMaxSteps;
    int made = 0;
    while (made < limit && factoring.Step()) ++made;
    return made;
}

#include "peephole/common_code.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/arena.h"
#include "base/records.h"
#include "module/segments.h"
#include "peephole/block_opt.h"
#include "peephole/dead_instructions.h"
#include "peephole/instruction_masks.h"
#include "peephole/peephole_ring.h"
#include "peephole/reg_values.h"
#include "target/core.h"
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

bool NamesStackPointer(const AsmOperand &op) {
    return (op.kind == OK_SYM_DIRECT || op.kind == OK_ABS_DIRECT) && op.reference == 0 &&
           static_cast<uint16_t>(op.value + op.offset) == kStackPointerAddress;
}

// An instruction that may run inside a subroutine: nothing that jumps, returns or uses the stack
// (the call moves it by two bytes), nothing placed by its own address (@A+PC, relative operands,
// ACALL's 2 KB block), no data and no call of a routine that reads the data after its call.
bool Movable(const AsmRec &r) {
    if (!InInstructionGroup(r.mnemonic, kGroup8051) || r.mnemonic == MN_ACALL || r.mnemonic == MN_PUSH ||
        r.mnemonic == MN_POP || IsReturnMnemonic(r.mnemonic) || r.mnemonic == MN_NOP)
        return false;
    if ((r.flags & (kAsmSwitchDispatch | kAsmRuntimeFlag2)) || IsBranchRecord(r) || IsBranchMnemonic(r.mnemonic))
        return false;
    for (const AsmOperand &op : r.op)
        if (op.kind == OK_AT_A_PC || op.kind == OK_RELATIVE || NamesStackPointer(op)) return false;
    return true;
}

// The extended variant and MOD_MX51P under ROM(HUGE) call a factored sequence with ECALL.
bool FarCommonCall() { return TargetCore().HasMxInstructions() && Opt.romModel == ROM_HUGE; }

// The call a factored sequence becomes: ECALL where it must be far; ACALL with ACALLOPT or in the
// 512 KB contiguous ROM, and for a common-code piece under ROM(SMALL) too; else LCALL.
uint8_t CallMnemonic(bool local) {
    if (FarCommonCall()) return MN_ECALL;
    if (Opt.acallOpt || Opt.contiguousRom == ROM_D512K || (!local && Opt.romModel == ROM_SMALL)) return MN_ACALL;
    return MN_LCALL;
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
            if (IsDeleted(*r)) continue;
            if (r->mnemonic == MN_LEAVE) leave_ = r;
            if (IsBookkeepingMnemonic(r->mnemonic)) continue;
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
            call.mnemonic = CallMnemonic(true);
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

namespace {

constexpr unsigned kFarCallBytes = 5; // ECALL, the common call of the extended variant under ROM(HUGE)
constexpr size_t kCommonNameSize = 8; // "Com%04X" and its end
constexpr std::size_t kNoCallee = SIZE_MAX;
constexpr unsigned kPrologueJumpBytes = 5; // the jump behind an entry prologue: at most an EJMP
constexpr unsigned kMinPrologueBytes = 3;  // a place may call into an entry prologue from 4 bytes on

bool UsesAbsoluteRegister(const AsmRec &r) {
    for (const AsmOperand &op : r.op)
        if (op.kind >= OK_AR0 && op.kind < OK_AR0 + 8) return true;
    return false;
}

// A call of a numbered label: a local subroutine in the caller's own code.
bool CallsLabel(const AsmRec &r) { return IsCallMnemonic(r.mnemonic) && r.op[0].kind == OK_LABEL; }

// The function of the module that a call names, when the module defines it.
std::size_t CalleeOf(const AsmRec &call, const std::unordered_map<std::string_view, std::size_t> &byName) {
    if (!(call.flags & kAsmModuleCall) || !IsCallMnemonic(call.mnemonic) || !call.op[0].name) return kNoCallee;
    const auto found = byName.find(call.op[0].name);
    return found == byName.end() ? kNoCallee : found->second;
}

class ModuleFactoring {
  public:
    explicit ModuleFactoring(const std::vector<FactoredFunction> &functions) : functions_(functions) {
        for (std::size_t f = 0; f < functions.size(); ++f) {
            highest_ = std::max(highest_, functions[f].level);
            const AsmRec *enter = functions[f].first;
            if (enter && enter->mnemonic == MN_ENTER && enter->op[0].name) byName_.emplace(enter->op[0].name, f);
        }
    }

    uint8_t Highest() const { return highest_; }

    // One round: the instructions by their benefit, largest first, each whose sequence still lies
    // untouched by this round and shortens the code becomes a piece or an entry prologue, while
    // `steps` allows (0: no limit). Returns the number made.
    int Round(CommonCodeFunction &com, int steps) {
        Collect();
        Evaluate();
        std::vector<std::size_t> order;
        for (std::size_t i = 0; i < code_.size(); ++i)
            if (benefit_[i] >= static_cast<int>(kMinBenefit) && best_[i].bytes >= kMinSequence) order.push_back(i);
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return benefit_[a] > benefit_[b]; });
        touched_.assign(code_.size(), false);
        int made = 0;
        for (const std::size_t x : order) {
            if (steps && made == steps) break;
            const Match &m = best_[x];
            if (!Untouched(m.endA, m.length)) continue;
            const std::vector<std::size_t> ends = Occurrences(m);
            if (!Shortens(m, ends.size())) continue;
            if (callee_[m.endA] != kNoCallee)
                MakePrologue(m, ends);
            else
                MakePiece(m, ends, com);
            ++made;
        }
        return made;
    }

    // Inside the common-code function a piece that ends in a call ends in a jump instead.
    static void JumpAtPieceEnds(const CommonCodeFunction &com) {
        for (AsmRec *r = com.first; r; r = r->next) {
            if (IsDeleted(*r) || (r->flags & kAsmRuntimeFlag2) || !IsCallMnemonic(r->mnemonic)) continue;
            AsmRec *next = NextCode(r);
            if (!next || next->mnemonic != MN_RET) continue;
            r->mnemonic = TailJump(*r);
            MarkDeleted(*next);
        }
    }

  private:
    // The real instructions of the functions at the module's highest level, in module order.
    void Collect() {
        code_.clear();
        owner_.clear();
        usable_.clear();
        callee_.clear();
        for (std::size_t f = 0; f < functions_.size(); ++f) {
            if (functions_[f].level != highest_) continue;
            for (AsmRec *r = functions_[f].first; r; r = r->next) {
                if (IsDeleted(*r) || IsBookkeepingMnemonic(r->mnemonic)) continue;
                code_.push_back(r);
                owner_.push_back(f);
                // A call whose callee's register use cannot be seen stays where it is, and so
                // does a call of a function of this module or of a label in its function's code (a
                // local subroutine): the linker would find the common-code function calling a
                // function that calls it, a recursion. A call of a function may end an entry
                // prologue.
                usable_.push_back(Movable(*r) && !(r->flags & (kAsmCalleeUnknown | kAsmModuleCall)) &&
                                  !CallsLabel(*r) && !made_.count(r));
                callee_.push_back(made_.count(r) ? kNoCallee : CalleeOf(*r, byName_));
            }
        }
    }

    // Sequences that end in something else than a call of a function of this module become pieces
    // of the common-code function from OPTIMIZE 9 only.
    bool Pieces() const { return highest_ >= kFirstCommonPieceLevel; }

    // Instructions i and j do the same; absolute registers only in functions of one bank.
    bool Same(std::size_t i, std::size_t j) const {
        if (!usable_[i] || !usable_[j] || !SameInstruction(*code_[i], *code_[j])) return false;
        return !UsesAbsoluteRegister(*code_[i]) || functions_[owner_[i]].bank == functions_[owner_[j]].bank;
    }

    // The ends i and j of two sequences: equal usable instructions, or equal calls of one
    // function of this module (the ends of an entry prologue).
    bool SameEnd(std::size_t i, std::size_t j) const {
        if (callee_[i] == kNoCallee) return Pieces() && Same(i, j);
        return callee_[j] == callee_[i] && SameInstruction(*code_[i], *code_[j]);
    }

    static unsigned CallBytes() { return FarCommonCall() ? kFarCallBytes : kCallBytes; }

    // Every pair of equal instructions ending equal sequences of at least the CODEPACK minimum:
    // each of the two notes the longer match as its best and gains the bytes a call of a shared
    // copy saves.
    void Evaluate() {
        std::unordered_map<uint64_t, std::size_t> chainOfKey;
        chains_.clear();
        chainOf_.assign(code_.size(), 0);
        for (std::size_t i = 0; i < code_.size(); ++i) {
            if (!(Pieces() && usable_[i]) && callee_[i] == kNoCallee) continue;
            const auto [at, added] = chainOfKey.emplace(InstructionKey(*code_[i]), chains_.size());
            if (added) chains_.emplace_back();
            chainOf_[i] = at->second;
            chains_[at->second].push_back(i);
        }
        benefit_.assign(code_.size(), 0);
        best_.assign(code_.size(), Match{});
        for (const std::vector<std::size_t> &m : chains_) {
            for (std::size_t a = 0; a < m.size(); ++a)
                for (std::size_t b = a + 1; b < m.size() && b <= a + kMaxPartners; ++b) {
                    const Match found = MatchBackward(m[a], m[b]);
                    if (found.bytes < Opt.codePack || found.bytes == 0) continue;
                    for (const std::size_t x : {m[a], m[b]}) {
                        benefit_[x] += static_cast<int>(found.bytes) - static_cast<int>(CallBytes());
                        if (found.bytes > best_[x].bytes) best_[x] = found;
                    }
                }
        }
    }

    // Whether replacing `count` occurrences of m's sequence shortens the code: a piece costs its
    // copy and RET, an entry prologue its copy (without the call) and its jump.
    bool Shortens(const Match &m, std::size_t count) const {
        const long bytes = m.bytes, n = static_cast<long>(count);
        if (callee_[m.endA] != kNoCallee) {
            const long before = bytes - code_[m.endA]->size;
            return (n - 1) * before > static_cast<long>(kPrologueJumpBytes);
        }
        return n * bytes > n * static_cast<long>(CallBytes()) + bytes + 1;
    }

    // The two equal sequences ending at p and q (p before q), each inside its function and not
    // overlapping. An entry prologue holds at least one instruction before its call.
    Match MatchBackward(std::size_t p, std::size_t q) const {
        Match m{p, q, 0, 0};
        if (!SameEnd(p, q)) return m;
        m.bytes = code_[p]->size;
        m.length = 1;
        while (m.length <= p && q - m.length > p) {
            const std::size_t i = p - m.length, j = q - m.length;
            if (owner_[i] != owner_[p] || owner_[j] != owner_[q] || !Same(i, j)) break;
            m.bytes += code_[i]->size;
            ++m.length;
        }
        if (callee_[p] != kNoCallee && m.length < 2) m.bytes = 0;
        return m;
    }

    // True when the sequence of m's length ending at `end` lies in one function and equals the
    // one ending at m.endA.
    bool SameSequence(const Match &m, std::size_t end) const {
        if (end + 1 < m.length || !SameEnd(m.endA, end)) return false;
        for (std::size_t k = 1; k < m.length; ++k)
            if (owner_[end - k] != owner_[end] || !Same(m.endA - k, end - k)) return false;
        return true;
    }

    // Whether the sequence of `length` instructions ending at `end` is still as Collect found it.
    bool Untouched(std::size_t end, std::size_t length) const {
        return std::none_of(touched_.begin() + (end + 1 - length), touched_.begin() + (end + 1),
                            [](bool t) { return t; });
    }

    // The ends of every untouched occurrence of m's sequence, in order and without overlaps: the
    // members of its end's chain whose sequence equals it.
    std::vector<std::size_t> Occurrences(const Match &m) const {
        std::vector<std::size_t> ends;
        for (const std::size_t end : chains_[chainOf_[m.endA]]) {
            if (end + 1 < m.length || !Untouched(end, m.length)) continue;
            const bool found = end == m.endA || end == m.endB || SameSequence(m, end);
            if (found && (ends.empty() || end >= ends.back() + m.length)) ends.push_back(end);
        }
        return ends;
    }

    // The common-code function on its first use: ENTER and LEAVE named "Com%04X" by a new label
    // number, in the register bank of its first sequence.
    void MakeFunction(CommonCodeFunction &com, uint8_t bank) {
        char *name = static_cast<char *>(ArenaAlloc(kCommonNameSize, POOL_INSTRUCTIONS));
        std::snprintf(name, kCommonNameSize, "Com%04X", NewLabel());
        AsmRec *enter = ArenaNew<AsmRec>(POOL_INSTRUCTIONS);
        AsmRec *leave = ArenaNew<AsmRec>(POOL_INSTRUCTIONS);
        enter->mnemonic = MN_ENTER;
        leave->mnemonic = MN_LEAVE;
        enter->op[0].name = leave->op[0].name = name;
        enter->next = leave;
        leave->prev = enter;
        com = CommonCodeFunction{enter, leave, name, bank};
    }

    // A label "L?%04d" of a piece or prologue.
    static AsmRec CommonLabel() {
        AsmRec lab{};
        lab.mnemonic = MN_LAB;
        lab.flags = kAsmFactorMark | kAsmFactorOwn;
        lab.op[0].kind = OK_LABEL;
        lab.op[0].value = NewLabel();
        lab.op[0].flags2 = kOpnd2CommonLabel;
        return lab;
    }

    // The bytes of the sequence ending at `end` that equal the end of m's sequence, over `count`
    // instructions, while they lie untouched; 0 when the ends differ.
    unsigned PartialMatch(const Match &m, std::size_t end, std::size_t &count) const {
        count = 0;
        if (touched_[end] || !SameEnd(m.endA, end)) return 0;
        unsigned bytes = code_[end]->size;
        for (count = 1; count < m.length && count <= end; ++count) {
            const std::size_t j = end - count;
            if (touched_[j] || owner_[j] != owner_[end] || !Same(m.endA - count, j)) break;
            bytes += code_[j]->size;
        }
        return bytes;
    }

    // Every occurrence of m's sequence but its end is deleted, and `ending` turns the end into the
    // call of the shared copy, whose records are `slots` (one per instruction of the sequence,
    // the first behind `label`). Then the places where only the sequence's end occurs, at least
    // as long as a sequence worth sharing, call a label put in front of their part of the copy.
    template <typename Ending> void ReplaceOccurrences(const Match &m, const std::vector<std::size_t> &ends,
                                                       const std::vector<AsmRec *> &slots, const AsmOperand &label,
                                                       Ending ending) {
        // (end, count) of every place to change; the records are compared before any changes.
        std::vector<std::pair<std::size_t, std::size_t>> places;
        for (const std::size_t end : ends) {
            places.emplace_back(end, m.length);
            std::fill_n(touched_.begin() + (end + 1 - m.length), m.length, true);
        }
        const bool prologue = callee_[m.endA] != kNoCallee;
        for (const std::size_t end : chains_[chainOf_[m.endA]]) {
            std::size_t count = 0;
            const unsigned bytes = PartialMatch(m, end, count);
            if (count == 0 || count == m.length) continue;
            // A place that shares a longer sequence with another keeps it for that one.
            const bool worth = best_[end].bytes <= bytes && (prologue ? count > 1 && bytes > kMinPrologueBytes
                                                                      : bytes >= kMinSequence && bytes > CallBytes());
            if (!worth) continue;
            places.emplace_back(end, count);
            std::fill_n(touched_.begin() + (end + 1 - count), count, true);
        }
        std::unordered_map<std::size_t, AsmOperand> labels{{0, label}}; // by position in the sequence
        for (const auto &[end, count] : places) {
            const std::size_t position = m.length - count;
            auto at = labels.find(position);
            if (at == labels.end()) {
                const AsmRec lab = CommonLabel();
                InsertBefore(slots[position], lab);
                at = labels.emplace(position, lab.op[0]).first;
            }
            for (std::size_t k = 1; k < count; ++k) MarkDeleted(*code_[end - k]);
            ending(*code_[end], at->second);
            made_.insert(code_[end]);
        }
    }

    void MakePiece(const Match &m, const std::vector<std::size_t> &ends, CommonCodeFunction &com) {
        const uint8_t bank = functions_[owner_[m.endA]].bank;
        if (!com.first) MakeFunction(com, bank);
        const AsmRec lab = CommonLabel();
        InsertBefore(com.last, lab);
        AsmRec usingBank{};
        usingBank.mnemonic = MN_USING;
        usingBank.op[0].value = bank;
        InsertBefore(com.last, usingBank);
        std::vector<AsmRec *> slots;
        for (std::size_t k = m.length; k > 0; --k) {
            slots.push_back(InsertBefore(com.last, *code_[m.endA + 1 - k]));
            made_.insert(slots.back());
        }
        AsmRec ret{};
        ret.mnemonic = MN_RET;
        InsertBefore(com.last, ret);
        ReplaceOccurrences(m, ends, slots, lab.op[0], [](AsmRec &call, const AsmOperand &label) {
            call.mnemonic = CallMnemonic(false);
            call.op[0] = label;
            call.op[1] = AsmOperand{};
            call.op[2] = AsmOperand{};
            call.flags = 0;
        });
    }

    // The label at the start of the function's code that its entry prologues jump to, made on
    // first use right behind its ENTER.
    AsmOperand EntryLabel(std::size_t f) {
        auto found = entries_.find(f);
        if (found != entries_.end()) return found->second;
        // Behind the ENTER and the INT record of an interrupt function, which the object output
        // looks for there.
        AsmRec *at = functions_[f].first->next;
        while (!IsDeleted(*at) && at->mnemonic == MN_INT) at = at->next;
        const AsmRec lab = CommonLabel();
        InsertBefore(at, lab);
        return entries_[f] = lab.op[0];
    }

    // An entry prologue: the instructions before a call of a function of this module move behind
    // that function's code, with a label in front and a jump to the function's start behind them;
    // the calls go to the label. The function's own address stays the start of its segment.
    void MakePrologue(const Match &m, const std::vector<std::size_t> &ends) {
        const std::size_t f = callee_[m.endA];
        AsmRec *leave = functions_[f].first;
        while (leave->next) leave = leave->next;
        AsmRec jump{};
        jump.mnemonic = MN_XJMP;
        jump.op[0] = EntryLabel(f);
        const AsmRec lab = CommonLabel();
        InsertBefore(leave, lab);
        std::vector<AsmRec *> slots;
        for (std::size_t k = m.length - 1; k > 0; --k) {
            slots.push_back(InsertBefore(leave, *code_[m.endA - k]));
            made_.insert(slots.back());
        }
        slots.push_back(InsertBefore(leave, jump)); // in the place of the call
        ReplaceOccurrences(m, ends, slots, lab.op[0], [](AsmRec &call, const AsmOperand &label) {
            call.op[0] = label;
            call.flags &= ~kAsmModuleCall;
        });
    }

    const std::vector<FactoredFunction> &functions_;
    uint8_t highest_ = 0;
    std::unordered_map<std::string_view, std::size_t> byName_; // functions by their ENTER's name
    std::unordered_map<std::size_t, AsmOperand> entries_;      // entry labels by function
    std::vector<AsmRec *> code_;
    std::vector<std::size_t> owner_; // index of each instruction's function
    std::vector<bool> usable_;
    std::vector<std::size_t> callee_;              // a call's function of this module, else kNoCallee
    std::vector<int> benefit_;                     // bytes the pairs of each instruction save
    std::vector<Match> best_;                      // each instruction's longest match
    std::vector<std::vector<std::size_t>> chains_; // equal instructions, in module order
    std::vector<std::size_t> chainOf_;             // each chain member's chain
    std::vector<bool> touched_;                    // changed by this round
    std::unordered_set<const AsmRec *> made_;      // copies and the calls made here
};

} // namespace

bool FactorCommonCode(const std::vector<FactoredFunction> &functions, CommonCodeFunction &made) {
    made = CommonCodeFunction{};
    ModuleFactoring factoring(functions);
    if (factoring.Highest() < kFirstModuleFactoringLevel) return false;
    int steps = 0;
    while (!Opt.optLimit || steps < Opt.optLimit) {
        const int madeNow = factoring.Round(made, Opt.optLimit ? Opt.optLimit - steps : 0);
        if (madeNow == 0) break;
        steps += madeNow;
    }
    if (Opt.optLimit && steps < Opt.optLimit) std::printf("\nMax Opt Limit = %d\n", steps);
    if (!made.first) return false;
    ModuleFactoring::JumpAtPieceEnds(made);
    return true;
}

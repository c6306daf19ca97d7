#include "optimiser/register_vars.h"

#include <algorithm>
#include <span>
#include <unordered_map>
#include <vector>

#include "optimiser/func_rec.h"
#include "optimiser/later_stages.h"
#include "optimiser/register_rounds.h"
#include "target/registers.h"
#include "triples/location_codes.h"
#include "triples/triple_sets.h"
#include "triples/work_records.h"

namespace {

constexpr uint16_t kFewLeaves = 10;          // below it a variable used once is a candidate
constexpr uint8_t kOutermostBlockLevels = 2; // variables of nested blocks stay in memory
constexpr uint16_t kNoIndex = 0xFFFF;
constexpr uint8_t kEntrySlotFirst = 1, kEntrySlotLast = 8; // the LINE after FENTRY and 7 NOPs
constexpr uint8_t kEntrySlotFlag = 0x80;
constexpr uint8_t kParamInBlockBit = 0x80; // bank byte: the parameter also has a memory home
constexpr size_t kLiveBitCount = 16;       // candidates that get a live bit of their own

uint16_t LeafNumber(const Triple *leaf) { return leaf->index & static_cast<uint16_t>(~kLeafIndexBit); }

bool IsCandidateLeaf(const Triple *t) { return IsLeaf(t) && (t->flags & kLeafRegisterCandidate); }

void AddWeight(Triple *t) {
    if (IsCandidateLeaf(t)) t->uses = static_cast<uint16_t>(t->uses + kLoopControlWeight);
}

// A variable stepped by an ADDTO right before the loop's closing test gains weight, and becomes
// the loop's control variable.
void WeightLoopControl(const BackEndFunction &fn, LoopRec &loop) {
    const Triple *end = loop.latch->endJump;
    if (!end) return;
    Triple *t = PrevLiveTriple(fn, end->index);
    if (IsOperation(t) && t->op == TO_CMP && IsCandidateLeaf(t->left)) t = PrevLiveTriple(fn, t->index);
    if (!IsOperation(t) || t->op != TO_ADDTO) return;
    Triple *step = t->right;
    if (IsOperation(step) && step->op == TO_LOAD) step = step->left;
    AddWeight(step);
    if (IsCandidateLeaf(t->left)) {
        loop.control = t->left;
        AddWeight(t->left);
    }
}

// Whether the STORE's column fits the variable's type: a register variable holds the value of
// its own width only.
bool ColumnFitsType(uint8_t column, const TypeRec *type) {
    if (!type) return false;
    switch (type->kind) {
    case TK_CHAR:
    case TK_UCHAR: return column == TC_CHAR || column == TC_UCHAR || column == TC_OFFS1;
    case TK_INT:
    case TK_UINT:
    case TK_SHORT:
    case TK_USHORT: return column == TC_INT || column == TC_UINT || column == TC_OFFS2;
    case TK_LONG:
    case TK_ULONG:
    case TK_FLOAT: return column == TC_LONG || column == TC_ULONG || column == TC_FLOAT;
    default: break;
    }
    if (!IsPointerType(type)) return false;
    switch (type->size) {
    case 1: return column == TC_CHAR || column == TC_UCHAR || column == TC_OFFS1;
    case 2: return column == TC_INT || column == TC_UINT || column == TC_OFFS2;
    case 3: return column == TC_PTR;
    default: return false;
    }
}

struct Candidate {
    Triple *leaf;
    uint16_t uses;
    Triple *store; // the first STORE to it
    uint16_t firstStore, rangeEnd;
    uint16_t lastUse; // the last operation that refers to it (a read: the one before its last user)
    uint16_t liveBit; // level 7: its own bit among the operations' live bits, or 0
    BlockRec *firstBlock, *endBlock;
    bool assignedBeforeUse;
    bool done;
};

class RegisterVariables {
  public:
    RegisterVariables(BackEndFunction &fn, FlowGraph &g) : fn_(fn), g_(g) {}

    void Run() {
        MapBlocks();
        CollectCandidates();
        const bool secondPass = RunsStage(fn_.level, STAGE_SECOND_REGISTER_PASS);
        if (secondPass) MarkLiveBits();
        if (AssignCandidates() && secondPass) {
            JudgeByLiveBits();
            AssignCandidates();
        }
    }

  private:
    // The block of every operation index.
    void MapBlocks() {
        blockOf_.assign(fn_.OpCount(), nullptr);
        for (BlockRec *b = g_.first; b; b = b->next) {
            if (!b->first) continue;
            const uint32_t last = b->last ? b->last->index : fn_.OpCount() - 1u;
            for (uint32_t i = b->first->index; i <= last && i < fn_.OpCount(); ++i) blockOf_[i] = b;
        }
        // Operations between blocks (removed ones, markers) belong to the block before them.
        for (uint32_t i = 1; i < blockOf_.size(); ++i)
            if (!blockOf_[i]) blockOf_[i] = blockOf_[i - 1];
    }

    BlockRec *BlockAt(uint32_t index) const { return index < blockOf_.size() ? blockOf_[index] : nullptr; }
    uint16_t BlockNumber(uint32_t index) const {
        const BlockRec *b = BlockAt(index);
        return b ? b->number : 0;
    }

    void CollectCandidates() {
        const bool liveBits = RunsStage(fn_.level, STAGE_SECOND_REGISTER_PASS);
        size_t created = 0;
        const uint16_t leaves = fn_.triples.leafCount;
        const uint16_t minimum = leaves < kFewLeaves ? 1 : 2;
        std::vector<uint16_t> firstStore(leaves, kNoIndex), lastUse(leaves, kNoIndex), stores(leaves, 0);
        std::unordered_map<const Symbol *, int> leavesOfSymbol;
        uses_.assign(leaves, {});
        for (uint16_t i = 0; i < fn_.OpCount(); ++i) {
            Triple &t = *fn_.Op(i);
            if (t.kind != kTripleKindOp || IsJump(t.op) || t.op == TO_CASE) continue;
            if (IsIncomingRegisterParam(t)) continue;
            for (Triple *o : {t.left, t.right}) {
                if (!IsLeaf(o) || !(o->flags & kLeafRegisterCandidate)) continue;
                const uint16_t n = o->index & static_cast<uint16_t>(~kLeafIndexBit);
                if (n >= leaves) continue;
                if (t.op == TO_STORE && o == t.left) {
                    if (firstStore[n] == kNoIndex) firstStore[n] = i;
                    ++stores[n];
                }
                // A value read from the variable stays in the variable's register until the
                // read's last user takes it: the range reaches the operation before that user.
                // A read that steps the variable (++p, p += n, p++ used) makes its value in
                // registers of its own, which may be the variable's once the range ends there.
                const bool read =
                    t.op == TO_LOAD && !AddsInPlace(t) && o == t.left && t.lastUser && t.lastUser->index > i;
                const uint16_t end = read ? static_cast<uint16_t>(t.lastUser->index - 1u) : i;
                if (lastUse[n] == kNoIndex || lastUse[n] < end) lastUse[n] = end;
                if (uses_[n].empty() || uses_[n].back() != i) uses_[n].push_back(i);
            }
        }
        // Two leaves of one Symbol (members, elements): the variable is not a plain scalar.
        for (uint16_t n = 0; n < leaves; ++n)
            if (fn_.triples.leaves[n]->sym) ++leavesOfSymbol[fn_.triples.leaves[n]->sym];
        for (uint16_t n = 0; n < leaves && candidates_.size() < kMaxRegisterCandidates; ++n) {
            Triple *leaf = fn_.triples.leaves[n];
            if (!leaf || !(leaf->flags & kLeafRegisterCandidate)) continue;
            // The uses: every reference (and the loop weight) but the STOREs into it.
            const uint16_t uses = leaf->uses > stores[n] ? static_cast<uint16_t>(leaf->uses - stores[n]) : 0;
            if (uses < minimum) continue;
            const Symbol *s = leaf->sym;
            if (!s || leavesOfSymbol[s] > 1 || s->level >= kOutermostBlockLevels || firstStore[n] == kNoIndex) continue;
            Triple *store = fn_.Op(firstStore[n]);
            if (!ColumnFitsType(store->column, s->type) || lastUse[n] == kNoIndex || lastUse[n] <= firstStore[n])
                continue;
            Candidate c{};
            c.leaf = leaf;
            c.uses = uses;
            c.store = store;
            c.firstStore = firstStore[n];
            c.rangeEnd = RangeEnd(firstStore[n], lastUse[n]);
            c.lastUse = lastUse[n];
            c.liveBit = liveBits && created < kLiveBitCount ? static_cast<uint16_t>(1u << created) : 0;
            ++created;
            c.firstBlock = BlockAt(c.firstStore);
            c.endBlock = BlockAt(c.rangeEnd);
            c.assignedBeforeUse = AssignedBeforeUse(c, uses_[n]);
            Insert(c);
        }
    }

    // A new candidate goes before the first one with a smaller use count.
    void Insert(const Candidate &c) {
        auto at = candidates_.begin();
        while (at != candidates_.end() && at->uses >= c.uses) ++at;
        candidates_.insert(at, c);
    }

    // The last use, moved to the last jump beyond it that goes back into the range (the range as
    // it has grown so far: an inner loop's jump back leads on to the outer loop's), and to the
    // end of a block that closes a loop.
    uint16_t RangeEnd(uint16_t first, uint16_t lastUse) const {
        uint16_t end = lastUse;
        for (uint32_t i = lastUse + 1u; i < fn_.OpCount(); ++i) {
            const Triple &t = *fn_.Op(static_cast<uint16_t>(i));
            if (t.kind != kTripleKindOp) continue;
            if (t.op == TO_FEXIT) break;
            if (IsJump(t.op) && t.left && t.left->index > first && t.left->index <= end) end = static_cast<uint16_t>(i);
            if (t.op == TO_SWITCH)
                for (const Triple *c = t.right; c; c = c->right)
                    if (c->left && c->left->index > first && c->left->index <= end) end = static_cast<uint16_t>(i);
        }
        const BlockRec *b = BlockAt(end);
        if (b && b->hasBackEdge && b->last && b->last->index > end) end = b->last->index;
        return end;
    }

    // Whether every use is reached only through the first store.
    bool AssignedBeforeUse(const Candidate &c, const std::vector<uint16_t> &uses) const {
        const uint16_t storeBlock = c.firstBlock ? c.firstBlock->number : 0;
        // The first block after the store's that control can also reach from before the store.
        uint32_t bypassed = g_.blockCount;
        for (uint16_t n = static_cast<uint16_t>(storeBlock + 1); n < g_.blockCount && bypassed == g_.blockCount; ++n) {
            const BlockRec *b = FindBlock(g_, n);
            for (const EdgeRec *e = b ? b->predecessors : nullptr; e; e = e->next)
                if (e->block->number < storeBlock) bypassed = n;
        }
        for (uint16_t u : uses) {
            if (u == c.firstStore) continue;
            if (u < c.firstStore) return false;
            const uint16_t useBlock = BlockNumber(u);
            if (useBlock < storeBlock || useBlock >= bypassed) return false;
        }
        // A loop that closes after the store and goes back before it reads the old value again.
        for (const LoopRec *l = g_.loops; l; l = l->next)
            if (l->head->number < storeBlock && l->latch->number >= storeBlock) return false;
        return true;
    }

    // Step 6: every candidate not yet in a register; the number of registers given.
    int AssignCandidates() {
        int given = 0;
        for (Candidate &c : candidates_)
            if ((c.leaf->flags & kLeafRegisterCandidate) && !c.done && Assign(c)) ++given;
        return given;
    }

    // The live bits (level 7): every operation gets the bits of the candidates whose value must
    // be in the variable's register while it runs, from a backward data flow over the flow
    // graph's edges (a jump, forward or back, carries the liveness of its target), and a read
    // of a variable keeps it live up to the operation before the read's last user.
    void MarkLiveBits() {
        const uint16_t ops = fn_.OpCount();
        std::vector<uint16_t> bitOfLeaf(fn_.triples.leafCount, 0);
        for (const Candidate &c : candidates_) bitOfLeaf[LeafNumber(c.leaf)] = c.liveBit;
        // What each operation reads (gen) and assigns whole (kill) of the variables.
        std::vector<uint16_t> gen(ops, 0), kill(ops, 0);
        for (uint16_t i = 0; i < ops; ++i) {
            const Triple &t = *fn_.Op(i);
            if (t.kind != kTripleKindOp || IsJump(t.op) || t.op == TO_CASE || IsIncomingRegisterParam(t)) continue;
            for (const Triple *o : {t.left, t.right}) {
                if (!IsLeaf(o) || LeafNumber(o) >= bitOfLeaf.size() || !bitOfLeaf[LeafNumber(o)]) continue;
                const bool whole = t.op == TO_STORE && o == t.left && ColumnFitsType(t.column, o->sym->type);
                (whole ? kill[i] : gen[i]) |= bitOfLeaf[LeafNumber(o)];
            }
        }
        // The operations of each block: from its first to the operation before the next block's.
        std::vector<const BlockRec *> blocks(g_.blockCount, nullptr);
        std::vector<uint32_t> lo(g_.blockCount, 0), hi(g_.blockCount, 0);
        for (const BlockRec *b = g_.first; b; b = b->next) {
            if (b->number >= g_.blockCount || !b->first) continue;
            blocks[b->number] = b;
            lo[b->number] = b->first->index;
            const BlockRec *after = b->next;
            while (after && !after->first) after = after->next;
            hi[b->number] = after ? after->first->index : ops;
        }
        // Each block as a whole: what it reads before assigning it (blockGen) and assigns (blockKill).
        std::vector<uint16_t> blockGen(g_.blockCount, 0), blockKill(g_.blockCount, 0);
        for (uint16_t n = 0; n < g_.blockCount; ++n)
            for (uint32_t i = hi[n]; blocks[n] && i-- > lo[n];) {
                blockGen[n] = static_cast<uint16_t>(gen[i] | (blockGen[n] & ~kill[i]));
                blockKill[n] |= kill[i];
            }
        // Live at each block's entry and exit, going backward until nothing changes.
        std::vector<uint16_t> in(g_.blockCount, 0), out(g_.blockCount, 0);
        for (bool changed = true; changed;) {
            changed = false;
            for (uint16_t n = g_.blockCount; n-- > 0;) {
                if (!blocks[n]) continue;
                for (const EdgeRec *e = blocks[n]->successors; e; e = e->next) out[n] |= in[e->block->number];
                const uint16_t live = static_cast<uint16_t>(blockGen[n] | (out[n] & ~blockKill[n]));
                changed = changed || live != in[n];
                in[n] = live;
            }
        }
        liveBits_.assign(ops, 0);
        for (uint16_t n = 0; n < g_.blockCount; ++n) {
            uint16_t live = out[n];
            for (uint32_t i = hi[n]; blocks[n] && i-- > lo[n];) {
                const uint16_t after = live;
                live = static_cast<uint16_t>(gen[i] | (live & ~kill[i]));
                liveBits_[i] |= static_cast<uint16_t>(after | live | kill[i]);
            }
        }
        entryLive_ = g_.first && g_.first->number < g_.blockCount ? in[g_.first->number] : 0;
        for (uint16_t i = 0; i < ops; ++i) {
            const Triple &t = *fn_.Op(i);
            if (t.kind != kTripleKindOp || t.op != TO_LOAD || !IsLeaf(t.left) || !t.lastUser) continue;
            const uint16_t bit = LeafNumber(t.left) < bitOfLeaf.size() ? bitOfLeaf[LeafNumber(t.left)] : 0;
            for (uint32_t j = i; bit && j < t.lastUser->index && j < ops; ++j) liveBits_[j] |= bit;
        }
    }

    // The second pass (level 7): a remaining candidate that its live bits show live neither at
    // the function's entry nor anywhere before its first store is assigned before every use,
    // whatever the loops around it (the first pass's test takes any loop that goes back before
    // the store as a way to an older value); its range ends at its last live operation. A
    // candidate whose judgement does not change has failed already and stays as it is.
    void JudgeByLiveBits() {
        for (Candidate &c : candidates_) {
            if (!c.liveBit || c.done || !(c.leaf->flags & kLeafRegisterCandidate) || (entryLive_ & c.liveBit)) continue;
            uint32_t first = liveBits_.size(), last = 0;
            for (uint32_t i = 0; i < liveBits_.size(); ++i)
                if (liveBits_[i] & c.liveBit) {
                    first = std::min(first, i);
                    last = i;
                }
            if (first < c.firstStore) continue;
            const uint16_t end = static_cast<uint16_t>(std::max<uint32_t>(c.lastUse, last));
            if (c.assignedBeforeUse && end >= c.rangeEnd) continue;
            c.assignedBeforeUse = true;
            c.rangeEnd = end;
            c.endBlock = BlockAt(end);
        }
    }

    bool Assign(Candidate &c) {
        Symbol *s = c.leaf->sym;
        if (c.assignedBeforeUse) {
            if (!PickVariableRegister(*c.store, c.leaf, c.firstStore, c.rangeEnd)) return false;
            Triple &v = *c.store;
            v.op = TO_REGPARM;
            v.flags = static_cast<uint8_t>(kRegParmRegisterVariable | (v.flags & kTripleVolatile));
            v.value = c.rangeEnd;
            RedirectUses(fn_, c.leaf, &v, c.firstStore + 1u, c.rangeEnd);
            ReplaceLoopVariable(c.leaf, &v);
        } else {
            // A register parameter without a memory home arrives in its register: the STORE
            // that saves it is its first assignment, so only other variables get entry slots.
            if ((s->usingOrIndex & kParamNumberBits) && !(s->usingOrIndex & kParamInBlockBit)) return false;
            if (!PickVariableRegister(*c.store, c.leaf, 0, fn_.OpCount() - 1u)) return false;
            Triple *slot = TakeEntrySlot();
            if (!slot) return false;
            slot->preferred = c.store->preferred;
            slot->loc = c.store->loc;
            slot->loc2 = c.store->loc2;
            // The slot is the variable now: the STORE stays a store into it and holds nothing of
            // the register choice (an R1 mark left on it would give it R1 in every round).
            c.store->loc = c.store->loc2 = 0;
            slot->column = c.store->column;
            slot->space = c.store->space;
            slot->left = c.leaf;
            // A value from before the first assignment may be read again through any loop:
            // the register stays the variable's to the function's end, as it was chosen.
            slot->value = static_cast<uint16_t>(fn_.OpCount() - 1u);
            RedirectUses(fn_, c.leaf, slot, slot->index + 1u, c.rangeEnd);
            ReplaceLoopVariable(c.leaf, slot);
        }
        c.done = true;
        c.leaf->flags &= static_cast<uint8_t>(~kLeafRegisterCandidate);
        DropLocalFromFrame(fn_.Frame(), s);
        return true;
    }

    // A value that the register rounds pushed to free its registers comes back at its last use
    // into a register group of its width that no value held there takes (`ReloadGroups`): the
    // groups it may take and the registers that the operation's other operands and the register
    // variables chosen so far hold there.
    struct ReloadRoom {
        std::span<const uint8_t> groups;
        uint16_t held;
    };

    // Whether some group of each reload stays free beside a variable in `code`.
    static bool LeavesReloadRoom(const std::vector<ReloadRoom> &reloads, uint8_t code) {
        const uint16_t own = LocationMask(code);
        for (const ReloadRoom &r : reloads)
            if (std::none_of(r.groups.begin(), r.groups.end(),
                             [&](uint8_t g) { return !(LocationMask(g) & (r.held | own)); }))
                return false;
        return true;
    }

    static void NoteReloads(const Triple &t, std::vector<ReloadRoom> &reloads) {
        for (const Triple *o : {t.left, t.right}) {
            if (!IsOperation(o) || o->mark != kMarkSpilled || o->lastUser != &t) continue;
            const std::span<const uint8_t> groups = ReloadGroups(o->loc2 ? o->loc2 : o->loc);
            if (groups.empty()) continue;
            uint16_t held = t.busy;
            for (const Triple *other : {t.left, t.right})
                if (IsOperation(other) && other != o) held |= LocationMask(other->loc2 ? other->loc2 : other->loc);
            reloads.push_back({groups, held});
        }
    }

    // The register the variable keeps over from..to: free of every operation's needs there, and
    // leaving room for the values pushed in the range to come back (every register variable
    // stays in its register to the end of its range, so without that room no round of the
    // register assignment would find one).
    bool PickVariableRegister(Triple &s, const Triple *v, uint32_t from, uint32_t to) {
        uint16_t mask = 0;
        std::vector<ReloadRoom> reloads;
        for (uint32_t i = from; i <= to && i < fn_.OpCount(); ++i) {
            const Triple &t = *fn_.Op(static_cast<uint16_t>(i));
            if (t.kind != kTripleKindOp) continue;
            NoteReloads(t, reloads);
            const bool ownAccess = (t.op == TO_LOAD || t.op == TO_STORE || t.op == TO_REGPARM) && t.left == v;
            if (ownAccess) continue;
            mask |= RegisterNeeds(t) | LocationMask(t.loc) | LocationMask(t.loc2) | t.busy;
            // The registers of the values it reads; the parameter chain of an incoming
            // parameter reads nothing (the earlier parameter's register stays free for a
            // variable made from it).
            if (IsJump(t.op) || IsIncomingRegisterParam(t)) continue;
            for (const Triple *o : {t.left, t.right})
                if (IsOperation(o)) mask |= LocationMask(o->loc2 ? o->loc2 : o->loc);
        }
        uint8_t code = 0;
        const Triple *arriving = s.right;
        if (IsOperation(arriving) && arriving->op == TO_REGPARM && arriving->reg) {
            // A parameter stays in the register it arrives in when nothing else needs it.
            const uint16_t own = LocationMask(arriving->reg);
            const uint16_t others = static_cast<uint16_t>(~own | (mask & own));
            code = FreeRegisterByColumn(s, others, fn_.level);
            if (code == LOC_R0TO3 || code == LOC_R1 || !LeavesReloadRoom(reloads, code)) code = 0;
        }
        while (!code && (code = FreeRegisterByColumn(s, mask, fn_.level)) && !LeavesReloadRoom(reloads, code)) {
            mask |= LocationMask(code);
            code = 0;
        }
        // DPTR and the second 32-bit group are no home for a variable.
        if (!code || code == LOC_R0TO3 || code == LOC_DPTR) return false;
        s.preferred = code;
        if (code == LOC_R1) s.loc = s.loc2 = LOC_R1;
        const uint16_t held = LocationMask(code);
        for (uint32_t i = from; i <= to && i < fn_.OpCount(); ++i) fn_.Op(static_cast<uint16_t>(i))->busy |= held;
        return true;
    }

    // The first free slot among the LINE after FENTRY and the NOPs that follow it.
    Triple *TakeEntrySlot() {
        for (uint16_t i = kEntrySlotFirst; i <= kEntrySlotLast && i < fn_.OpCount(); ++i) {
            Triple &t = *fn_.Op(i);
            if (!IsRemoved(t)) continue;
            t.kind = kTripleKindOp;
            t.op = TO_REGVAR;
            t.flags = kEntrySlotFlag;
            t.uses = 1;
            t.left = t.right = nullptr;
            return &t;
        }
        return nullptr;
    }

    void ReplaceLoopVariable(const Triple *leaf, Triple *variable) {
        for (LoopRec *l = g_.loops; l; l = l->next)
            if (l->control == leaf) l->control = variable;
    }

    BackEndFunction &fn_;
    FlowGraph &g_;
    std::vector<BlockRec *> blockOf_;
    std::vector<std::vector<uint16_t>> uses_;
    std::vector<Candidate> candidates_;
    std::vector<uint16_t> liveBits_; // level 7: by operation index, the candidates live there
    uint16_t entryLive_ = 0;         // level 7: the candidates live at the function's entry
};

} // namespace

uint16_t RegisterNeeds(const Triple &t) {
    constexpr uint16_t kRuntimeOperands = 0x00FF; // R0..R7
    constexpr uint16_t kMultiplyOperands = RegR(4) | RegR(5) | RegR(6) | RegR(7);
    uint16_t needs = RegistersClobbered(t);
    const bool held = t.mark != 0;
    if (t.op == TO_ADD && t.column == TC_OFFS && held) needs |= kPointerRegisters;
    if ((t.column == TC_LONG || t.column == TC_ULONG || t.column == TC_FLOAT) && held) needs |= kRuntimeOperands;
    if (t.op == TO_MUL && (t.column == TC_INT || t.column == TC_UINT)) needs |= kMultiplyOperands;
    if (t.op == TO_REGPARM && (t.flags & kRegParmOnStack) == kRegParmOnStack && IsOperation(t.left))
        needs |= LocationMask(t.left->loc);
    return needs;
}

void RedirectUses(BackEndFunction &fn, const Triple *from, Triple *to, uint32_t first, uint32_t last) {
    for (uint32_t i = first; i <= last && i < fn.OpCount(); ++i) {
        Triple &t = *fn.Op(static_cast<uint16_t>(i));
        if (t.kind != kTripleKindOp || IsJump(t.op) || t.op == TO_CASE) continue;
        if (t.left == from) {
            t.left = to;
            ++to->uses;
        }
        if (t.right == from) {
            t.right = to;
            ++to->uses;
        }
    }
}

void BuildLoops(BackEndFunction &fn, FlowGraph &g) {
    LoopRec *tail = nullptr;
    for (BlockRec *b = g.first; b; b = b->next) {
        if (!b->hasBackEdge || !b->loopHead) continue;
        LoopRec *l = static_cast<LoopRec *>(g.arena.Alloc(sizeof(LoopRec)));
        if (!l) return;
        l->head = b->loopHead;
        l->latch = b;
        l->enabled = 1;
        if (tail)
            tail->next = l;
        else
            g.loops = l;
        tail = l;
        WeightLoopControl(fn, *l);
    }
}

void AssignRegisterVariables(BackEndFunction &fn, FlowGraph &g) { RegisterVariables(fn, g).Run(); }

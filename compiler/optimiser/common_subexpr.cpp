#include "optimiser/common_subexpr.h"

#include <algorithm>

#include "base/type_sizes.h"
#include "optimiser/register_rounds.h"
#include "optimiser/register_vars.h"
#include "triples/location_codes.h"
#include "triples/triple_sets.h"

namespace {

bool IsPointerColumn(uint8_t c) { return c == TC_PTR || c == TC_OFFS || c == TC_OFFS1 || c == TC_OFFS2; }

template <typename F> void ForEachOperand(const Triple &t, F f) {
    const uint8_t count = OperandCount(t);
    if (count >= 1 && t.left) f(*t.left);
    if (count == 2 && t.right) f(*t.right);
}

bool IsRead(const Triple &t) {
    return (t.op >= TO_RDBIT && t.op <= TO_LOAD) || t.op == TO_ADDTO || IsRegisterVariable(t) ||
           (t.op == TO_CONV && t.column == TC_OFFS);
}

bool HasSideEffectLoad(const Triple &t) {
    if (!IsOperation(&t)) return false;
    if (t.op == TO_LOAD && (AddsInPlace(t) || ((t.flags & kTripleVolatile) && OperandCount(t) == 2))) return true;
    if (IsRegisterVariable(t)) return false; // its operands are its first assignment, not a read
    bool found = false;
    ForEachOperand(t, [&](const Triple &o) { found = found || HasSideEffectLoad(o); });
    return found;
}

// Whether the tree reads memory through a computed address (a pointer, an array element): a
// write through any other address may reach the same bytes.
bool ReadsThroughAddress(const Triple &t) {
    if (!IsOperation(&t) || IsRegisterVariable(t)) return false;
    if ((t.op == TO_LOAD || t.op == TO_RDBIT) && IsOperation(t.left) && !IsRegisterVariable(t.left)) return true;
    bool found = false;
    ForEachOperand(t, [&](const Triple &o) { found = found || ReadsThroughAddress(o); });
    return found;
}

uint16_t LeafSegment(const Triple &t) { return static_cast<uint16_t>(t.rdata >> 16); }

// Two leaves that may name overlapping bytes: the same object, or objects of one segment whose
// storage overlaps.
bool LeavesOverlap(const Triple &written, uint8_t column, const Triple &listed) {
    if (&written == &listed) return true;
    if (written.op != listed.op || LeafSegment(written) != LeafSegment(listed)) return false;
    const Symbol *a = written.sym, *b = listed.sym;
    if (!a || !b || a == b) return true;
    const uint32_t aStart = static_cast<uint16_t>(written.rdata) + written.value;
    const uint32_t aEnd = aStart + ColumnSize(column);
    const uint32_t bStart = b->offset;
    const uint32_t bEnd = bStart + TypeStorageSize(b->type);
    return aStart < bEnd && bStart < aEnd;
}

bool SameAddressOperation(const Triple &a, const Triple &b) {
    if (a.op != b.op) return false;
    if ((a.op == TO_LOAD || a.op == TO_VALUE) && IsPointerColumn(a.column) && IsPointerColumn(b.column))
        return a.left == b.left;
    if (a.op == TO_FRAMEADDR) return a.left == b.left;
    if (a.op == TO_ADD && IsPointerColumn(a.column)) return true;
    return a.op == TO_CONV && a.column == b.column;
}

// The address of an element of an array that a leaf names: an ADD with the array's leaf on either
// side (the index is added to the array, or the array to the index).
bool IsArrayElementAddress(const Triple &address) {
    const auto isArray = [](const Triple *t) { return IsLeaf(t) && (t->flags & kLeafArray); };
    return IsOperation(&address) && address.op == TO_ADD && (isArray(address.left) || isArray(address.right));
}

bool MayAlias(const Triple &address, const std::vector<const Triple *> &list, uint8_t column) {
    if (IsArrayElementAddress(address))
        return (address.left && MayAlias(*address.left, list, column)) ||
               (address.right && MayAlias(*address.right, list, column));
    for (const Triple *o : list) {
        if (o == &address) return true;
        if (IsLeaf(&address) && IsLeaf(o) && LeavesOverlap(address, column, *o)) return true;
        if (IsOperation(&address) && IsOperation(o) && SameAddressOperation(address, *o)) return true;
    }
    return false;
}

// A computed address that may reach any variable a pointer may reach: every one but an element of
// an array that its leaf names (whose overlap with the listed operands MayAlias decides). A
// pointer's value, converted to an offset (CONV), stepped (ADD) or a member's (ADD of a
// constant), is one.
bool ReachesAnyVariable(const Triple *address) { return IsOperation(address) && !IsArrayElementAddress(*address); }

// Whether a listed operand is a variable that a pointer may reach: any variable in memory but a
// local whose address is never taken (a register candidate).
bool HasVariableReachedByPointers(const std::vector<const Triple *> &list) {
    return std::any_of(list.begin(), list.end(), [](const Triple *o) {
        return IsLeaf(o) && !(o->localLeaf && (o->flags & kLeafRegisterCandidate));
    });
}

// A VALUE that joins the two arms' computations of one value (BlockValueForwarding).
bool IsJoinedArms(const Triple &t) {
    return t.op == TO_VALUE && IsOperation(t.left) && IsOperation(t.right) && t.valueNo != 0;
}

// A WRBIT of a bit that lies in a variable (an sbit over a BDATA variable, a one-bit field): it
// changes that variable's byte, which no leaf of the write names.
bool WritesBitOfVariable(const Triple &t) {
    if (t.op != TO_WRBIT || !IsLeaf(t.left) || !t.left->sym) return false;
    const Symbol *bit = t.left->sym;
    return bit->sclass == SC_ABSBIT && (bit->BitBase() || bit->Has(SATTR_BIT_IN_BDATA));
}

} // namespace

uint32_t TreeSize(const Triple &t) {
    if (!IsOperation(&t) || IsRegisterVariable(t)) return 1;
    uint32_t size = 1;
    ForEachOperand(t, [&](const Triple &o) { size += TreeSize(o); });
    return size;
}

bool CollectLeafOperands(const Triple &t, std::vector<const Triple *> &list) {
    if (IsLeaf(&t)) {
        if (t.op == LC_CONST) return true;
        if (list.size() >= kMaxLeafOperands) return false;
        list.push_back(&t);
        return true;
    }
    if (!IsOperation(&t)) return true;
    if (IsRead(t)) {
        if (list.size() >= kMaxLeafOperands) return false;
        list.push_back(&t);
    }
    if (IsRegisterVariable(t)) return true;
    bool ok = true;
    ForEachOperand(t, [&](const Triple &o) { ok = ok && CollectLeafOperands(o, list); });
    return ok;
}

bool IsValueKilled(const BackEndFunction &fn, const Triple &e, uint32_t from, uint32_t to) {
    std::vector<const Triple *> list;
    if (HasSideEffectLoad(e) || !CollectLeafOperands(e, list)) return true;
    const bool throughAddress = ReadsThroughAddress(e);
    const bool reachedByPointers = HasVariableReachedByPointers(list);
    for (uint32_t i = NextLiveTriple(fn, from); i <= to && i < fn.OpCount(); i = NextLiveTriple(fn, i + 1)) {
        const Triple &t = *fn.Op(static_cast<uint16_t>(i));
        switch (t.op) {
        case TO_FEXIT: return false;
        case TO_CALL:
        case TO_ICALL:
        case TO_INTRINSIC: return true;
        case TO_LOAD:
            if (!AddsInPlace(t)) break;
            [[fallthrough]];
        case TO_WRBIT:
        case TO_WRSFR:
        case TO_STORE:
        case TO_ADDTO:
            if (WritesBitOfVariable(t)) return true;
            if (!t.left || throughAddress || MayAlias(*t.left, list, t.column) || t.left == e.left) return true;
            if (reachedByPointers && ReachesAnyVariable(t.left)) return true;
            break;
        case TO_VALUE:
            if (t.left == &e && t.column > TC_FLOAT) return true;
            break;
        case TO_CMP:
            if (t.column == TC_PTR && (t.left == &e || t.right == &e)) return true;
            break;
        default: break;
        }
    }
    return false;
}

namespace {

class BlockCse {
  public:
    BlockCse(BackEndFunction &fn, BlockRec &b) : fn_(fn), b_(b) {}

    void Run() {
        if (!Bounds()) return;
        DropSelfStores();
        for (const Candidate &c : Candidates()) EliminateRepeats(*c.triple);
        ForwardStores();
        Sweep();
        RecordHeld({});
    }

    // The values every predecessor hands on replace their repeats in the block; the block then
    // hands on its own values and the entry values that survive it.
    void ForwardEntryValues(const std::vector<Triple *> &entry) {
        if (!Bounds()) return;
        for (Triple *v : entry) ForwardEntryValue(*v);
        Sweep();
        RecordHeld(entry);
    }

  private:
    bool Bounds() {
        if (!b_.first || !b_.last) return false;
        first_ = b_.first->index;
        last_ = b_.last->index;
        return true;
    }

    // Operations whose users now read another one are swept (only then: the sweep runs to the
    // function's end).
    void Sweep() {
        if (changed_) MarkLiveOperations(fn_, first_, fn_.OpCount() - 1u, false);
    }

    // A read of memory is not handed on: its register is not kept over the jump and the label
    // between (the register rounds give it up, and the code reads the memory again).
    bool MayHandOn(const Triple &t) const {
        return t.kind == kTripleKindOp && t.valueNo && t.op != TO_STORE && !IsRead(t) && !(t.flags & kTripleVolatile) &&
               MayReuse(t, t) && !IsValueKilled(fn_, t, t.index + 1u, last_);
    }

    // The held list: the latest computation of each value number that nothing in the rest of the
    // block changes, the block's own first and then the entry values, at most kBlockHeld.
    void RecordHeld(const std::vector<Triple *> &entry) {
        b_.heldCount = 0;
        auto hold = [this](Triple &t) {
            if (b_.heldCount >= kBlockHeld || !MayHandOn(t)) return;
            for (uint16_t i = 0; i < b_.heldCount; ++i)
                if (fn_.Op(b_.held[i])->valueNo == t.valueNo) return;
            b_.held[b_.heldCount++] = static_cast<uint16_t>(t.index);
        };
        for (uint32_t i = last_ + 1u; i-- > first_;) hold(*fn_.Op(static_cast<uint16_t>(i)));
        for (Triple *v : entry)
            if (!IsRemoved(*v)) hold(*v);
    }

    // Every repeat of V in the block whose operands did not change since V uses V, while a
    // register can hold it. A joining VALUE stands for the computation of its arms.
    void ForwardEntryValue(Triple &v) {
        Stretch s = StartStretch(v);
        bool open = true;
        const uint8_t op = IsJoinedArms(v) ? v.left->op : v.op;
        ForEachInBlock(first_, [&](Triple &d) {
            if (!open || d.valueNo != v.valueNo || d.op != op || IsRemoved(d) || &d == &v) return;
            const bool killed = IsValueKilled(fn_, v, s.checked + 1u, d.index);
            s.checked = d.index;
            open = !killed && ReuseValue(s, d);
        });
    }

    struct Candidate {
        uint32_t size;
        Triple *triple;
    };

    template <typename F> void ForEachInBlock(uint32_t from, F f) {
        for (uint32_t i = NextLiveTriple(fn_, from); i <= last_ && i < fn_.OpCount(); i = NextLiveTriple(fn_, i + 1))
            if (fn_.Op(static_cast<uint16_t>(i))->kind == kTripleKindOp) f(*fn_.Op(static_cast<uint16_t>(i)));
    }

    // x = x: a STORE of an unused LOAD from its own address, itself not used as a value
    // (r = (x = x) keeps it: its value is r's).
    void DropSelfStores() {
        ForEachInBlock(first_, [this](Triple &t) {
            const Triple *v = t.right;
            if (t.op == TO_STORE && t.uses == 0 && IsOperation(v) && v->op == TO_LOAD && v->uses <= 1 &&
                !(v->flags & kTripleVolatile) && !AddsInPlace(*v) && v->left == t.left &&
                !(t.flags & kTripleVolatile)) {
                Remove(t);
                changed_ = true;
            }
        });
    }

    // Numbered operations, one per value number, the largest trees first.
    std::vector<Candidate> Candidates() {
        std::vector<Candidate> list;
        ForEachInBlock(first_, [&](Triple &t) {
            if (!t.valueNo || t.op == TO_STORE || (t.flags & kTripleVolatile)) return;
            if (t.op == TO_CONV && (t.column == TC_CHAR || t.column == TC_UCHAR) && IsRegisterVariable(t.left)) {
                t.valueNo = 0;
                return;
            }
            if (list.size() >= kMaxCseCandidates) return;
            for (const Candidate &c : list)
                if (c.triple->valueNo == t.valueNo) return;
            const Candidate c{TreeSize(t), &t};
            auto at = list.begin();
            while (at != list.end() && at->size >= c.size) ++at;
            list.insert(at, c);
        });
        return list;
    }

    // What is known of the stretch from a first computation on, extended as later repeats are
    // met, so that every operation of the block is looked at once per candidate.
    struct Stretch {
        Triple *first;
        uint32_t checked;  // killing operations looked for up to here
        uint32_t measured; // register needs collected up to here
        uint16_t needs;
        uint32_t held; // busy masks carry the first computation's register up to here
    };

    static Stretch StartStretch(Triple &f) { return {&f, f.index, f.index, 0, f.index}; }

    void EliminateRepeats(Triple &candidate) {
        Stretch s = StartStretch(candidate);
        ForEachInBlock(candidate.index + 1u, [&](Triple &d) {
            if (d.valueNo != candidate.valueNo || IsRemoved(d) || &d == s.first) return;
            const bool killed = IsValueKilled(fn_, *s.first, s.checked + 1u, d.index);
            s.checked = d.index;
            if (killed || !ReuseValue(s, d)) s = StartStretch(d);
        });
    }

    static bool MayReuse(const Triple &f, const Triple &d) {
        if (!IsOperation(&d) || d.mark || f.mark || f.loc == LOC_MEMORY) return false;
        if (f.op == TO_RDBIT || f.op == TO_RDSFR) return false;
        if (f.op != TO_LOAD) return true;
        if (IsRegisterVariable(f.left) || AddsInPlace(f)) return false;
        const bool narrow = f.column < TC_LONG;
        return !(IsLeaf(f.left) && SpaceOf(f) == MS_DATA && narrow);
    }

    // The users of D take F when a register can hold F from its computation to D's last user
    // (as the register rounds before the stages found it).
    bool ReuseValue(Stretch &s, Triple &d) {
        Triple &f = *s.first;
        if (!MayReuse(f, d)) return false;
        const Triple *user = d.lastUser;
        if (!user || user->index <= d.index || ReadsBoth(f, d, user->index)) return false;
        for (uint32_t i = s.measured + 1u; i <= user->index && i < fn_.OpCount(); ++i) {
            const Triple &t = *fn_.Op(static_cast<uint16_t>(i));
            if (t.kind != kTripleKindOp) continue;
            s.needs |= RegisterNeeds(t) | LocationMask(t.loc) | LocationMask(t.loc2);
            if (i < d.index) s.needs |= t.busy;
            if (IsRegisterVariable(t)) s.needs |= LocationMask(t.preferred & kPreferredCode);
        }
        s.measured = std::max<uint32_t>(s.measured, user->index);
        const uint8_t code = FreeRegisterByColumn(f, s.needs, fn_.level);
        if (!code || code == LOC_DPTR || code == LOC_R0TO3) return false;
        const uint8_t preferred = f.preferred & kPreferredCode;
        if (preferred && preferred != code) return false;
        f.preferred = code;
        const uint16_t held = LocationMask(code);
        for (uint32_t i = s.held; i <= d.index; ++i) fn_.Op(static_cast<uint16_t>(i))->busy |= held;
        s.held = d.index;
        RedirectUses(fn_, &d, &f, d.index + 1u, user->index);
        d.uses = 0;
        changed_ = true;
        return true;
    }

    // An operation that reads F and D as its two operands would read one value twice. The
    // register rounds then place that value where the operation wants its left operand and again
    // where it wants its right one (R6R7 and R4R5 of a word multiply), and the code reads one
    // copy from a register it never loaded: the two stay separate values.
    bool ReadsBoth(const Triple &f, const Triple &d, uint32_t lastUser) const {
        for (uint32_t i = d.index + 1u; i <= lastUser && i < fn_.OpCount(); ++i) {
            const Triple &t = *fn_.Op(static_cast<uint16_t>(i));
            if (t.kind == kTripleKindOp && ((t.left == &f && t.right == &d) || (t.left == &d && t.right == &f)))
                return true;
        }
        return false;
    }

    // A read of a scalar variable stored earlier in the block takes the stored value.
    void ForwardStores() {
        ForEachInBlock(first_, [&](Triple &u) {
            if (u.op == TO_STORE && IsOperation(u.right) && u.right->op == TO_LOAD && u.right->left == u.left) return;
            ForEachOperand(u, [&](Triple &o) {
                if (!IsForwardableLoad(o)) return;
                Triple *store = StoreBefore(o);
                if (!store || !store->right) return;
                Triple *value = store->right;
                // A constant goes where a value is read, not where an address is.
                const bool address = (u.op == TO_LOAD || u.op == TO_STORE || u.op == TO_ADDTO) && u.left == &o;
                if (IsLeaf(value) && value->op == LC_CONST) {
                    if (address) return;
                    Replace(u, o, *value);
                    changed_ = true;
                } else if (IsOperation(value) && !IsValueKilled(fn_, *value, value->index + 1u, o.index)) {
                    Stretch s = StartStretch(*value);
                    ReuseValue(s, o);
                }
            });
        });
    }

    static bool IsForwardableLoad(const Triple &o) {
        if (!IsOperation(&o) || o.op != TO_LOAD || AddsInPlace(o) || (o.flags & kTripleVolatile) || !IsLeaf(o.left))
            return false;
        const uint8_t c = o.column;
        const bool scalar = c == TC_BIT || c == TC_PTR || (c >= TC_CHAR && c <= TC_UINT) || c == TC_OFFS ||
                            c == TC_OFFS1 || c == TC_OFFS2;
        const bool wideFromByteSpace = ColumnSize(c) == 2 && (SpaceOf(o) == MS_IDATA || SpaceOf(o) == MS_PDATA);
        return scalar && !wideFromByteSpace;
    }

    // The nearest STORE in the block before the read, to the same variable with the same column,
    // with nothing between that changes the variable.
    Triple *StoreBefore(const Triple &load) {
        for (uint32_t i = load.index; i-- > first_;) {
            Triple &t = *fn_.Op(static_cast<uint16_t>(i));
            if (t.kind != kTripleKindOp) continue;
            if (t.op == TO_CALL || t.op == TO_ICALL || t.op == TO_INTRINSIC) return nullptr;
            if (t.op == TO_STORE || t.op == TO_ADDTO || t.op == TO_WRBIT || (t.op == TO_LOAD && AddsInPlace(t))) {
                if (IsOperation(t.left) || WritesBitOfVariable(t)) return nullptr; // may be the variable
                if (t.left == load.left)
                    return t.op == TO_STORE && t.column == load.column && SpaceOf(t) == SpaceOf(load) ? &t : nullptr;
            }
        }
        return nullptr;
    }

    // The user reads the constant instead of the load.
    static void Replace(Triple &user, Triple &load, Triple &constant) {
        if (user.left == &load) user.left = &constant;
        if (user.right == &load) user.right = &constant;
        user.valueNo = 0;
        if (load.uses > 0) --load.uses;
    }

    BackEndFunction &fn_;
    BlockRec &b_;
    uint32_t first_ = 0, last_ = 0;
    bool changed_ = false;
};

} // namespace

void LocalCommonSubexpressions(BackEndFunction &fn, FlowGraph &g) {
    for (BlockRec *b = g.first; b; b = b->next) BlockCse(fn, *b).Run();
}

namespace {

bool Holds(const BlockRec &b, uint16_t index) {
    for (uint16_t i = 0; i < b.heldCount; ++i)
        if (b.held[i] == index) return true;
    return false;
}

} // namespace

namespace {

// The columns whose values a VALUE joins in registers.
bool IsJoinableColumn(uint8_t c) { return (c >= TC_CHAR && c <= TC_ULONG) || c == TC_PTR; }

// The two arms of an if/else that meet at the block: the one that ends in a GOTO to the block's
// label, and the one that falls into it; false for any other join.
bool FindArms(BlockRec &b, BlockRec *&jumping, BlockRec *&falling) {
    jumping = falling = nullptr;
    if (b.predecessorCount != 2 || !b.first || !IsLabel(b.first->op)) return false;
    for (const EdgeRec *e = b.predecessors; e; e = e->next) {
        BlockRec *p = e->block;
        const Triple *jump = p->endJump;
        if (p->next == &b && !IsJump(p->endsWith) && p->endsWith != TO_SWITCH && p->endsWith != TO_FEXIT)
            falling = p;
        else if (p->endsWith == TO_GOTO && jump && IsOperation(jump->left) && jump->left->blockNo == b.number)
            jumping = p;
    }
    return jumping && falling && jumping->last && falling->last;
}

// A value of both arms joined: the VALUE before the jumping arm's GOTO, and the joining VALUE.
struct ArmJoin {
    Triple *arm, *join;
};

// Values that every predecessor of the block hands on as the same operation: its register holds
// the value whichever way control came. Where the two arms of an if/else hand on the same value
// number and operator computed apart, a VALUE joins them, as a conditional's arms are joined: the
// jumping arm's value goes to the join by a VALUE before its GOTO (`joins`).
std::vector<Triple *> EntryValues(BackEndFunction &fn, FlowGraph &g, BlockRec &b, std::vector<ArmJoin> &joins) {
    std::vector<Triple *> entry;
    const BlockRec &from = *b.predecessors->block;
    for (uint16_t i = 0; i < from.heldCount; ++i) {
        bool everyPath = true;
        for (const EdgeRec *e = b.predecessors->next; e && everyPath; e = e->next)
            everyPath = Holds(*e->block, from.held[i]);
        if (everyPath) entry.push_back(fn.Op(from.held[i]));
    }
    BlockRec *jumping = nullptr, *falling = nullptr;
    if (!FindArms(b, jumping, falling)) return entry;
    for (uint16_t i = 0; i < falling->heldCount && entry.size() < kBlockHeld; ++i) {
        Triple *w = fn.Op(falling->held[i]);
        if (std::find(entry.begin(), entry.end(), w) != entry.end() || !IsJoinableColumn(w->column)) continue;
        Triple *v = nullptr;
        for (uint16_t k = 0; k < jumping->heldCount && !v; ++k) {
            Triple *c = fn.Op(jumping->held[k]);
            if (c != w && c->valueNo == w->valueNo && c->op == w->op && c->column == w->column) v = c;
        }
        if (!v) continue;
        Triple model{};
        model.op = TO_VALUE;
        model.column = v->column;
        model.left = v;
        Triple *arm = InsertOperation(fn, g, jumping->endJump->index, model);
        if (!arm) return entry;
        model.left = w;
        model.right = arm;
        model.valueNo = w->valueNo;
        Triple *join = InsertOperation(fn, g, b.first->index, model);
        if (!join) {
            Remove(*arm);
            return entry;
        }
        ++v->uses;
        ++w->uses;
        arm->uses = 1;
        falling->last = join;
        entry.push_back(join);
        joins.push_back({arm, join});
    }
    return entry;
}

// A join that no repeat in the block took goes again, and leaves the block's held values.
void DropUnusedJoins(BlockRec &b, const std::vector<ArmJoin> &joins) {
    bool dropped = false;
    for (const ArmJoin &j : joins) {
        if (j.join->uses > 0) continue;
        for (Triple *computed : {j.arm->left, j.join->left})
            if (computed->uses > 0) --computed->uses;
        Remove(*j.join);
        Remove(*j.arm);
        dropped = true;
    }
    if (!dropped) return;
    uint16_t kept = 0;
    for (uint16_t k = 0; k < b.heldCount; ++k) {
        const bool gone = std::any_of(joins.begin(), joins.end(), [&](const ArmJoin &j) {
            return j.join->index == b.held[k] && IsRemoved(*j.join);
        });
        if (!gone) b.held[kept++] = b.held[k];
    }
    b.heldCount = kept;
}

} // namespace

void BlockValueForwarding(BackEndFunction &fn, FlowGraph &g) {
    for (BlockRec *b = g.first; b; b = b->next) {
        // A loop head is also entered from the loop's end, with whatever the loop left there.
        if (b->isLoopHead || !b->predecessors) continue;
        std::vector<ArmJoin> joins;
        const std::vector<Triple *> entry = EntryValues(fn, g, *b, joins);
        BlockCse(fn, *b).ForwardEntryValues(entry);
        DropUnusedJoins(*b, joins);
    }
}

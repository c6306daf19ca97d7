/*
 * Walks a function's record list once, front to back, and rewrites it in place. Unneeded records
 * are only marked deleted, never unlinked, so the walk can go on through them, and neighbours are
 * looked up through NextLive. Useless saves go on every core, while group forms are tried only in
 * MODE2. The modification mask must be final before the call, because a save dropped here is not
 * brought back.
 */
#include "peephole/push_pop.h"

#include <cstddef>
#include <vector>

#include "base/records.h"
#include "target/core.h"

namespace {

AsmRec *NextLive(AsmRec *r) {
    for (r = r ? r->next : nullptr; r && IsDeleted(*r); r = r->next) {}
    return r;
}

// A register save (PUSH or POP with its saved registers as third operand) that protects a
// register the function never modifies.
bool ProtectsNothing(const AsmRec &r, RegMask modified) {
    return (r.mnemonic == MN_PUSH || r.mnemonic == MN_POP) && r.op[2].kind == OK_REG_MASK &&
           (r.op[2].value & modified) == 0;
}

// The operand kind is left out on purpose, as the two halves of one address differ in it.
bool SameSymbolicValue(const AsmOperand &a, const AsmOperand &b) {
    return a.value == b.value && a.reference == b.reference && a.offset == b.offset && a.name == b.name &&
           a.symbol == b.symbol;
}

void JoinConstantAnds(AsmRec &r) {
    AsmRec *n = NextLive(&r);
    if (!n || n->mnemonic != MN_ANL || r.op[0].kind != OK_A || n->op[0].kind != OK_A || r.op[1].kind != OK_IMMEDIATE ||
        n->op[1].kind != OK_IMMEDIATE)
        return;
    // The later record carries the result, so the walk folds a longer chain pair by pair: 0x3F
    // then 0x0F leaves a single 0x0F.
    n->op[1].value &= r.op[1].value;
    MarkDeleted(r);
}

void JoinDptrHalves(AsmRec &r) {
    AsmRec *n = NextLive(&r);
    if (!n || n->mnemonic != MN_MOV) return;
    const bool lowFirst =
        r.op[0].kind == OK_DPL && r.op[1].kind == OK_LOW && n->op[0].kind == OK_DPH && n->op[1].kind == OK_HIGH;
    const bool highFirst =
        r.op[0].kind == OK_DPH && r.op[1].kind == OK_HIGH && n->op[0].kind == OK_DPL && n->op[1].kind == OK_LOW;
    // Halves of different symbols or offsets must stay two loads, since one DPTR load carries one
    // value.
    if ((!lowFirst && !highFirst) || !SameSymbolicValue(r.op[1], n->op[1])) return;
    MarkDeleted(r);
    n->op[0] = AsmOperand{};
    n->op[0].kind = OK_DPTR;
    n->op[1].kind = OK_SYM_IMMEDIATE;
}

// A run to match and its replacement: first 3, count 4, step -1 matches POP of R3, R2, R1, R0 and
// gives one POP of PR0.
struct GroupRun {
    uint8_t mnemonic;
    uint8_t first, count; // registers first, first+step, ... (step +1 for pushes, -1 for pops)
    int step;
    uint8_t combined;   // the mnemonic of the combined instruction
    uint8_t groupKind;  // its operand (none for PUSHA/POPA)
    bool needsNoFixPop; // pops are combined only with NOFIXPOP
};

// In the order they are tried.
constexpr GroupRun kRuns[] = {
    {MN_PUSH, 0, 8, 1, MN_PUSHA, OK_NONE, false},   {MN_POP, 7, 8, -1, MN_POPA, OK_NONE, true},
    {MN_PUSH, 0, 4, 1, MN_PUSH, OK_PR0, false},     {MN_PUSH, 4, 4, 1, MN_PUSH, OK_PR1, false},
    {MN_PUSH, 0, 2, 1, MN_PUSH, OK_WR0, false},     {MN_PUSH, 2, 2, 1, MN_PUSH, OK_WR0 + 1, false},
    {MN_PUSH, 4, 2, 1, MN_PUSH, OK_WR0 + 2, false}, {MN_PUSH, 6, 2, 1, MN_PUSH, OK_WR0 + 3, false},
    {MN_POP, 3, 4, -1, MN_POP, OK_PR0, true},       {MN_POP, 7, 4, -1, MN_POP, OK_PR1, true},
    {MN_POP, 1, 2, -1, MN_POP, OK_WR0, true},       {MN_POP, 3, 2, -1, MN_POP, OK_WR0 + 1, true},
    {MN_POP, 5, 2, -1, MN_POP, OK_WR0 + 2, true},   {MN_POP, 7, 2, -1, MN_POP, OK_WR0 + 3, true}};

// Matches one run from r; on success the first record becomes the combined one.
bool CombineRun(AsmRec &r, const GroupRun &run, RegMask modified) {
    if (run.needsNoFixPop && !Opt.noFixPop) return false;
    std::vector<AsmRec *> members;
    AsmRec *cur = &r;
    for (int i = 0; i < run.count; ++i) {
        if (i > 0) {
            cur = NextLive(cur);
            // Useless saves between members are dropped, but one that is itself the next member
            // stays, since it keeps the group whole. These drops hold even when the run then
            // fails, as the walk would make them anyway.
            while (cur && ProtectsNothing(*cur, modified) &&
                   !(cur->mnemonic == run.mnemonic && cur->op[0].kind == OK_R0 + run.first + i * run.step)) {
                MarkDeleted(*cur);
                cur = NextLive(cur);
            }
        }
        if (!cur || cur->mnemonic != run.mnemonic || cur->op[0].kind != OK_R0 + run.first + i * run.step) return false;
        members.push_back(cur);
    }
    // The group record must list every register its members saved, so their masks are united
    // before op[2] is cleared.
    RegMask saved = 0;
    for (AsmRec *m : members)
        if (m->op[2].kind == OK_REG_MASK) saved |= m->op[2].value;
    for (std::size_t i = 1; i < members.size(); ++i) MarkDeleted(*members[i]);
    r.mnemonic = run.combined;
    r.op[0] = AsmOperand{};
    r.op[0].kind = run.groupKind;
    r.op[2] = AsmOperand{};
    if (saved) {
        r.op[2].kind = OK_REG_MASK;
        r.op[2].value = saved;
    }
    return true;
}

} // namespace

void CombinePushPop(AsmRec *first, RegMask modified) {
    for (AsmRec *r = first; r; r = r->next) {
        if (IsDeleted(*r)) continue;
        switch (r->mnemonic) {
        case MN_ANL: JoinConstantAnds(*r); break;
        case MN_MOV: JoinDptrHalves(*r); break;
        case MN_PUSH:
        case MN_POP:
            if (ProtectsNothing(*r, modified)) {
                MarkDeleted(*r);
                break;
            }
            if (!TargetCore().HasMode2()) break;
            // Longer runs come first in the table, otherwise a pair would break up a run of four
            // or eight. A failed try leaves the mnemonic unchanged for the next entry.
            for (const GroupRun &run : kRuns)
                if (run.mnemonic == r->mnemonic && CombineRun(*r, run, modified)) break;
            break;
        default: break;
        }
    }
}

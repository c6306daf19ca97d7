#include "optimiser/jump_opt.h"

#include <algorithm>
#include <vector>

#include "triples/triple_sets.h"

namespace {

constexpr size_t kVisitedLabels = 256; // labels one jump chain may pass

// Labels passed while one jump chain is followed; a label is passed once, so a cycle ends.
class VisitedLabels {
  public:
    bool Add(const Triple *label) {
        if (labels_.size() >= kVisitedLabels) return false;
        if (std::find(labels_.begin(), labels_.end(), label) != labels_.end()) return false;
        labels_.push_back(label);
        return true;
    }
    void Clear() { labels_.clear(); }

  private:
    std::vector<const Triple *> labels_;
};

// The first LABEL or ULABEL of each label number, from index 0. Label numbers count through the
// module, so the table covers only the span of the function's own numbers.
class LabelIndex {
  public:
    explicit LabelIndex(const BackEndFunction &fn) {
        uint16_t lowest = UINT16_MAX, highest = 0;
        for (uint16_t i = 0; i < fn.OpCount(); ++i) {
            const Triple *t = fn.Op(i);
            if (IsRemoved(*t) || !IsLabel(t->op)) continue;
            lowest = std::min(lowest, t->value);
            highest = std::max(highest, t->value);
        }
        if (lowest > highest) return;
        lowest_ = lowest;
        first_.assign(highest - lowest + 1u, nullptr);
        for (uint16_t i = 0; i < fn.OpCount(); ++i) {
            Triple *t = fn.Op(i);
            if (IsRemoved(*t) || !IsLabel(t->op)) continue;
            if (!first_[t->value - lowest_]) first_[t->value - lowest_] = t;
        }
    }
    Triple *Find(uint16_t label) const {
        const size_t slot = static_cast<size_t>(label) - lowest_;
        return label >= lowest_ && slot < first_.size() ? first_[slot] : nullptr;
    }

  private:
    uint16_t lowest_ = 0;
    std::vector<Triple *> first_;
};

// The label number a jump or CASE goes to: its bound target's once it has one (a CASE's value
// holds its case constant after the sweep), else its own.
uint16_t TargetLabelNumber(const Triple &t) { return t.left ? t.left->value : t.value; }

Triple *FindFinalTarget(const BackEndFunction &fn, const LabelIndex &labels, VisitedLabels &visited, uint16_t n) {
    Triple *result = labels.Find(TargetLabelNumber(*fn.Op(n)));
    if (!result) return nullptr;
    uint32_t limit = n;
    bool stopAtNextJump = false;
    for (uint32_t i = result->index; i < fn.OpCount(); ++i) {
        Triple *t = fn.Op(static_cast<uint16_t>(i));
        if (IsRemoved(*t)) continue;
        if (IsLabel(t->op)) {
            if (!visited.Add(t)) return result;
            result = t;
            limit = std::max(limit, i);
        } else if (t->op == TO_CASE || t->op == TO_BLOCK || t->op == TO_LINE) {
            continue;
        } else if (IsJump(t->op)) {
            if (stopAtNextJump) return result;
            Triple *next = labels.Find(t->value);
            if (!next || !visited.Add(next)) return result;
            result = next;
            i = next->index; // go on after it
            // A chain that turns backwards ends at the next jump.
            if (next->index <= limit) stopAtNextJump = true;
        } else {
            return result;
        }
    }
    return result;
}

// Removes what follows a GOTO or SWITCH up to the next label that is reached; returns the index
// of the triple that ended the walk.
uint32_t RemoveUnreachable(BackEndFunction &fn, uint32_t from) {
    for (uint32_t i = from; i < fn.OpCount(); ++i) {
        Triple &t = *fn.Op(static_cast<uint16_t>(i));
        if (IsRemoved(t)) continue;
        switch (t.op) {
        case TO_VALUE:
        case TO_BLOCK:
        case TO_LINE:
        case TO_FEXIT:
        case TO_CASE: break;
        case TO_LABEL: {
            if (t.uses > 0) return i;
            const Triple *next = NextCodeTriple(fn, i + 1);
            if (next && next->op == TO_GOTO) return i;
            Remove(t);
            break;
        }
        case TO_ULABEL:
        case TO_ASM: return i;
        default: Remove(t); break;
        }
    }
    return fn.OpCount() ? fn.OpCount() - 1u : 0u;
}

bool EndsFlow(uint8_t op) { return op == TO_GOTO || op == TO_SWITCH; }

// The last label of the run of labels and CASEs that starts at the label (LINE and BLOCK make
// no code and do not end a run).
Triple *LastLabelOfRun(const BackEndFunction &fn, Triple *label) {
    Triple *last = label;
    for (Triple *t = NextCodeTriple(fn, label->index + 1u); t && (IsLabel(t->op) || t->op == TO_CASE);
         t = NextCodeTriple(fn, t->index + 1u))
        if (IsLabel(t->op)) last = t;
    return last;
}

// Whether the label lies among the labels and CASEs right after the jump.
bool LabelDirectlyFollows(const BackEndFunction &fn, const Triple &jump, const Triple *label) {
    for (const Triple *t = NextCodeTriple(fn, jump.index + 1u); t && (IsLabel(t->op) || t->op == TO_CASE);
         t = NextCodeTriple(fn, t->index + 1u))
        if (t == label) return true;
    return false;
}

// Counts the jump's use of its label; a backward jump goes to the last label of its run, a
// forward jump to a label right after it is removed. Returns false when the jump was removed.
bool CountJumpTarget(BackEndFunction &fn, Triple &jump) {
    Triple *label = jump.left;
    if (!label) return true;
    ++label->uses;
    if (jump.index > label->index) {
        Triple *last = LastLabelOfRun(fn, label);
        if (last != label) {
            --label->uses;
            ++last->uses;
            SetJumpTarget(jump, last);
        }
    } else if (LabelDirectlyFollows(fn, jump, label)) {
        Remove(jump);
        --label->uses;
        return false;
    }
    return true;
}

// The operands whose use counts the sweep raises: the operand links. On the way a CMP without its
// conditional jump goes (also one whose jump to the label right after it went just before: the
// sweep runs backwards), and a jump counts its label itself (CountJumpTarget), not as an operand.
uint8_t SweepOperandCount(BackEndFunction &fn, Triple &t) {
    if (t.op == TO_CMP) {
        const uint32_t next = t.index + 1u;
        const Triple *jump = next < fn.OpCount() ? fn.Op(static_cast<uint16_t>(next)) : nullptr;
        if (!jump || IsRemoved(*jump) || !IsConditionalJump(jump->op)) Remove(t);
    } else if (IsJump(t.op)) {
        if (IsConditionalJump(t.op)) InvertJumpOverGoto(fn, t);
        CountJumpTarget(fn, t);
        return 0;
    }
    return OperandLinkCount(t);
}

// Whether an operation nobody uses stays (and then counts as used once).
bool StaysUnused(Triple &t) {
    switch (t.op) {
    case TO_LOAD:
        if (AddsInPlace(t)) {
            // An increment whose value is unused adds in place; the 32-bit and structure columns
            // keep their LOAD.
            if (t.column != TC_LONG && t.column != TC_ULONG && t.column != TC_FLOAT && t.column != TC_STRU) {
                t.op = TO_ADDTO;
                t.space &= kAddToSpaceBits;
            }
            return true;
        }
        return IsVolatileRead(t);
    case TO_RDSFR: return IsVolatileRead(t);
    case TO_VALUE:
    case TO_LABEL:
    case TO_ULABEL: return false;
    case TO_SWITCH:
        if (!t.right) Remove(t); // no CASE chain
        return t.right != nullptr;
    default: return KeptWhenUnused(t.op);
    }
}

} // namespace

void SetJumpTarget(Triple &jump, Triple *label) {
    jump.left = label;
    if (jump.op != TO_CASE) jump.value = label->value;
}

Triple *NextCodeTriple(const BackEndFunction &fn, uint32_t index) {
    for (uint32_t i = index; i < fn.OpCount(); ++i) {
        Triple *t = fn.Op(static_cast<uint16_t>(i));
        if (!IsRemoved(*t) && t->op != TO_LINE && t->op != TO_BLOCK) return t;
    }
    return nullptr;
}

void ClearAllUseCounts(BackEndFunction &fn) {
    for (uint16_t i = 0; i < fn.triples.leafCount; ++i) fn.triples.leaves[i]->uses = 0;
    for (uint16_t i = 0; i < fn.OpCount(); ++i) fn.Op(i)->uses = 0;
}

void InvertJumpOverGoto(BackEndFunction &fn, Triple &jump) {
    Triple *g = NextCodeTriple(fn, jump.index + 1u);
    if (!g || g->op != TO_GOTO || !g->left) return;
    for (Triple *t = NextCodeTriple(fn, g->index + 1u); t && (IsLabel(t->op) || t->op == TO_CASE);
         t = NextCodeTriple(fn, t->index + 1u)) {
        if (t == jump.left) {
            jump.op = InverseJump(jump.op);
            SetJumpTarget(jump, g->left);
            Remove(*g);
            return;
        }
    }
}

void ResolveJumpTargets(BackEndFunction &fn) {
    const LabelIndex labels(fn);
    VisitedLabels visited;
    for (uint16_t i = 0; i < fn.OpCount(); ++i) {
        Triple &t = *fn.Op(i);
        if (IsRemoved(t)) continue;
        if (t.op == TO_CASE || IsJump(t.op)) {
            visited.Clear();
            Triple *target = FindFinalTarget(fn, labels, visited, i);
            if (target) {
                if (t.op == TO_CASE)
                    t.left = target;
                else
                    SetJumpTarget(t, target);
                ++target->uses;
            }
        }
        if (IsConditionalJump(t.op)) {
            // The label behind a conditional jump over a GOTO stays referenced.
            const Triple *g = NextCodeTriple(fn, i + 1u);
            if (g && g->op == TO_GOTO) {
                Triple *after = NextCodeTriple(fn, g->index + 1u);
                if (after && IsLabel(after->op)) ++after->uses;
            }
        }
    }
}

void SimplifyJumps(BackEndFunction &fn) {
    for (uint32_t i = 0; i < fn.OpCount();) {
        Triple &t = *fn.Op(static_cast<uint16_t>(i));
        if (IsRemoved(t)) {
            ++i;
            continue;
        }
        if (IsConditionalJump(t.op)) {
            const Triple *g = NextCodeTriple(fn, i + 1u);
            const Triple *after = g && g->op == TO_GOTO ? NextCodeTriple(fn, g->index + 1u) : nullptr;
            if (after && (after->op == TO_GOTO || IsLabel(after->op))) {
                i = after->index + 1u;
                continue;
            }
            InvertJumpOverGoto(fn, t);
        }
        if (EndsFlow(t.op)) {
            const uint32_t end = RemoveUnreachable(fn, i + 1u);
            i = std::max(end, i + 1u);
            continue;
        }
        ++i;
    }
    const Triple *before = nullptr;
    for (Triple *t = NextCodeTriple(fn, 0); t; t = NextCodeTriple(fn, t->index + 1u)) {
        if (t->op == TO_LABEL && t->uses == 0) {
            Remove(*t);
            if (before && EndsFlow(before->op)) RemoveUnreachable(fn, t->index + 1u);
        }
        before = t;
    }
}

void SweepUnusedTriples(BackEndFunction &fn) {
    for (uint16_t i = 0; i < fn.OpCount(); ++i) fn.Op(i)->uses = 0;
    for (uint32_t i = fn.OpCount(); i-- > 0;) {
        Triple &t = *fn.Op(static_cast<uint16_t>(i));
        if (t.kind != kTripleKindOp) continue;
        uint8_t count = SweepOperandCount(fn, t);
        if (IsRemoved(t)) continue;
        if (t.uses == 0 && StaysUnused(t)) t.uses = 1;
        if (IsRemoved(t)) continue;
        if (t.op == TO_CASE) {
            count = 1; // its label is its left operand now
            t.value = static_cast<uint16_t>(t.CaseValue());
        }
        if (t.uses > 0) {
            Triple *operands[2] = {t.left, count == 2 ? t.right : nullptr};
            for (Triple *o : operands) {
                if (!o || count == 0) continue;
                ++o->uses;
                if (IsRemoved(*o)) Revive(*o);
            }
        } else if (!IsLabel(t.op)) {
            Remove(t);
        }
    }
}

void OptimizeJumps(BackEndFunction &fn) {
    ResolveJumpTargets(fn);
    if (fn.level >= 1) SimplifyJumps(fn);
    SweepUnusedTriples(fn);
}

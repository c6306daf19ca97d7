/*
 * Rewrites the loops recorded in the flow graph, in two separate passes that check a loop before
 * they edit its triples. The checks leave what they find in the loop record (control variable,
 * start, compare, jump, bound) and in the pass object (the step or the fill), and the edits read
 * it from there, so an edit may run only after its check has succeeded. A loop that matched as a
 * block fill is marked disabled, and the test inversion skips disabled loops. Both edits reuse the
 * operation triples in place and add only leaves, so the number of operations stays the same.
 */
#include "optimiser/loop_transforms.h"

#include <vector>

#include "base/arena.h"
#include "optimiser/jump_opt.h"
#include "optimiser/register_vars.h"
#include "triples/triple_sets.h"
#include "triples/work_records.h"

namespace {

constexpr uint16_t kMoveBudget = kSpareTriples - 1; // triples one inversion may move

// The constant as a signed or unsigned number of its column.
int64_t ConstValue(const Triple &leaf, uint8_t column) {
    // The same bits give different numbers: 0xFF is -1 in TC_CHAR but 255 in TC_UCHAR. Start and
    // bound must therefore both be read in the column of the compare.
    const uint32_t v = leaf.ConstBits();
    switch (column) {
    case TC_CHAR: return static_cast<int8_t>(v);
    case TC_UCHAR: return static_cast<uint8_t>(v);
    case TC_INT: return static_cast<int16_t>(v);
    case TC_UINT: return static_cast<uint16_t>(v);
    case TC_LONG: return static_cast<int32_t>(v);
    default: return v;
    }
}

// Whether the conditional jump is taken for left op right.
bool JumpTaken(uint8_t jump, int64_t left, int64_t right) {
    switch (jump) {
    case TO_JEQ: return left == right;
    case TO_JNE: return left != right;
    case TO_JLE: return left <= right;
    case TO_JGE: return left >= right;
    case TO_JGT: return left > right;
    case TO_JLT: return left < right;
    // Any other jump counts as taken, which makes the inversion's check leave the loop alone.
    default: return true;
    }
}

// Whether the step is +1 (1) or -1 (-1) in the column, else 0.
int StepOf(const Triple *step, uint8_t column) {
    if (!IsConstLeaf(step)) return 0;
    const uint32_t v = step->ConstBits();
    switch (column) {
    case TC_CHAR:
    // A step down is matched by its bit pattern at the column's own width: 0xFF is -1 in a byte
    // column but no usable step in an int column.
    case TC_UCHAR: return v == 1 ? 1 : v == 0xFF ? -1 : 0;
    case TC_INT:
    case TC_UINT: return v == 1 ? 1 : v == 0xFFFF ? -1 : 0;
    case TC_LONG:
    case TC_ULONG: return v == 1 ? 1 : v == 0xFFFFFFFFu ? -1 : 0;
    default: return 0;
    }
}

// A new leaf at the end of the leaf array (which has room for what the optimiser adds): a copy
// of the given leaf, or nothing when the room is used up.
Triple *NewLeaf(BackEndFunction &fn, const Triple &model) {
    FunctionTriples &all = fn.triples;
    // Stops one short of the capacity, so the last slot stays unused. Callers must handle the
    // null.
    if (all.leafCount + 1u >= fn.leafCapacity) return nullptr;
    Triple *t = ArenaNew<Triple>(POOL_TRIPLES);
    *t = model;
    // The copied model may bring its own kind, index and use count, so these are set after the
    // copy. The index is the leaf's slot in the array with kLeafIndexBit set.
    t->kind = kTripleKindLeaf;
    t->index = static_cast<uint16_t>(all.leafCount | kLeafIndexBit);
    t->uses = 0;
    all.leaves[all.leafCount++] = t;
    return t;
}

Triple *NewConstantLeaf(BackEndFunction &fn, uint8_t column, uint32_t value) {
    Triple model{};
    model.op = LC_CONST;
    model.column = column;
    model.SetConstBits(value);
    return NewLeaf(fn, model);
}

// The given index itself counts, so callers pass a triple's index plus one to move past it. Null
// after the last operation.
Triple *NextLive(const BackEndFunction &fn, uint32_t index) {
    const uint32_t i = NextLiveTriple(fn, index);
    return i < fn.OpCount() ? fn.Op(static_cast<uint16_t>(i)) : nullptr;
}

// The next operation that can stand for code: line and block marks passed over.
Triple *NextCode(const BackEndFunction &fn, uint32_t index) {
    const uint32_t i = NextCodeOperation(fn, index);
    return i < fn.OpCount() ? fn.Op(static_cast<uint16_t>(i)) : nullptr;
}

// The start value: going back from the head through the entry, the constant last assigned to
// the control variable (its STORE, or the register variable itself).
bool FindStart(const BackEndFunction &fn, LoopRec &l, uint32_t headIndex) {
    for (Triple *t = PrevLiveTriple(fn, headIndex); t; t = PrevLiveTriple(fn, t->index)) {
        // Only straight-line code before the head counts: past a label or jump another path could
        // bring a different value, and a call could change the variable.
        if (IsLabel(t->op) || IsJump(t->op) || t->op == TO_FENTRY) return false;
        if (t->op == TO_CALL || t->op == TO_ICALL) return false;
        // A register variable is an operation of its own with its first value as right operand, so
        // meeting the control variable itself is an assignment too.
        const bool assigns = (t->op == TO_STORE && t->left == l.control) || t == l.control;
        if (assigns) {
            if (!IsConstLeaf(t->right)) return false;
            l.initStore = t;
            l.start = t->right;
            return true;
        }
        // After a step the constant found further back would no longer be the start value; a plain
        // LOAD of the variable ends the search as well.
        if (t->left == l.control && (t->op == TO_LOAD || t->op == TO_ADDTO)) return false;
    }
    return false;
}

// Saves one jump per pass: a conditional jump at the top and a GOTO at the bottom become a single
// conditional jump at the bottom. Loops are handled one after another, and each check reads the
// triples' current indices, because an earlier move may have renumbered them.
class LoopInversion {
  public:
    LoopInversion(BackEndFunction &fn, FlowGraph &g) : fn_(fn), g_(g) {}

    void Run() {
        for (LoopRec *l = g_.loops; l; l = l->next) {
            if (l->enabled && Check(*l))
                MoveTestToBottom(*l);
            else
                l->enabled = 0;
        }
    }

  private:
    Triple *Next(uint32_t index) const { return NextLive(fn_, index); }
    Triple *Prev(uint32_t index) const { return PrevLiveTriple(fn_, index); }

    // The variable is read either as the triple itself or by a plain LOAD of a variable in memory.
    // A LOAD that also steps the variable is refused, since it does more than read.
    bool ReadsControl(const Triple *t, const Triple *control) const {
        if (t == control) return true;
        return IsOperation(t) && t->op == TO_LOAD && !AddsInPlace(*t) && t->left == control &&
               !IsRegisterVariable(control);
    }

    // The order matters: the control variable must be known before FindStart and FindTest run, and
    // these fill in the start, compare, jump and bound that the range checks read. A refusal can
    // leave some of these fields set, but Run then disables the loop.
    bool Check(LoopRec &l) {
        BlockRec &head = *l.head;
        if (head.predecessorCount > 1 || head.noLoopTransform || !head.first || !head.endJump) return false;
        for (const LoopRec *o = g_.loops; o; o = o->next)
            if (o != &l && o->head == l.head) return false;
        const Triple *label = head.first;
        if (!IsLabel(label->op) || !(label->flags2 & kFlags2LabelOrdinary)) return false;
        Triple *latchJump = l.latch->endJump;
        if (!latchJump || latchJump->op != TO_GOTO || latchJump->left != label) return false;
        // A second way back between head and latch, such as that of a nested loop, rules the loop
        // out.
        for (BlockRec *b = l.head; b && b != l.latch->next; b = b->next)
            if (b->hasBackEdge && b != l.latch) return false;
        // The control variable: the one stepped before the test, or the one assigned before the loop.
        if (!l.control) {
            const Triple *before = Prev(label->index);
            if (!IsOperation(before) || (before->op != TO_ADDTO && before->op != TO_STORE) || !before->left ||
                before->left->kind != kTripleKindLeaf)
                return false;
            l.control = before->left;
        }
        if (!FindStart(fn_, l, label->index) || !FindTest(l, *label)) return false;
        const uint8_t column = l.compare->column;
        // A bit can only be tested for equality. Otherwise just the char and int columns pass, so
        // long, float and pointer compares are refused.
        if (column == TC_BIT ? (l.jump->op != TO_JEQ && l.jump->op != TO_JNE) : (column < TC_CHAR || column > TC_UINT))
            return false;
        const int64_t start = ConstValue(*l.start, column), bound = ConstValue(*l.bound, column);
        // The jump leaves the loop, and the moved test no longer guards the first pass. With start
        // 0 and exit on i >= 10 the jump is not taken, so the body runs at least once either way;
        // with start 10 it would be taken and the loop is refused.
        if (JumpTaken(l.jump->op, start, bound)) return false; // the loop might not run
        if (JumpsInto(label->index, latchJump->index)) return false;
        // The step must be the last live operation before the closing GOTO, so that the test, once
        // moved, still sees the stepped value.
        const Triple *step = Prev(latchJump->index);
        if (!IsOperation(step) || step->op != TO_ADDTO || step->left != l.control) return false;
        step_ = StepOf(step->right, step->column);
        // Counting down needs a bound below the start: from 10 down to 0 passes, from 0 with bound
        // 10 does not.
        if (step_ == 0 || (step_ < 0 && bound >= start)) return false;
        return l.movedCount < kMoveBudget;
    }

    // The head's test: [VALUE] [LOAD of the variable] CMP with a constant, the conditional jump.
    bool FindTest(LoopRec &l, const Triple &label) {
        Triple *t = Next(label.index + 1u);
        if (IsOperation(t) && t->op == TO_VALUE) t = Next(t->index + 1u);
        l.initLoad = nullptr;
        if (IsOperation(t) && t->op == TO_LOAD && ReadsControl(t, l.control)) {
            l.initLoad = t;
            t = Next(t->index + 1u);
        }
        // The LOAD and the compare move below the body together. A second user of either could lie
        // in the body and would then come before its operand.
        if (!IsOperation(t) || t->op != TO_CMP || !IsConstLeaf(t->right) || t->uses >= 2) return false;
        if (!(l.initLoad ? t->left == l.initLoad : t->left == l.control)) return false;
        if (l.initLoad && l.initLoad->uses >= 2) return false;
        l.compare = t;
        l.bound = t->right;
        Triple *j = Next(t->index + 1u);
        if (!IsOperation(j) || !IsConditionalJump(j->op) || j != l.head->endJump) return false;
        // The distance from label to exit jump is the number of triples to move: with the label at
        // 10 and the jump at 13 it is 3.
        if (j->index - label.index >= kMoveBudget) return false;
        l.jump = j;
        l.movedCount = static_cast<uint8_t>(j->index - label.index);
        return true;
    }

    // Whether a jump outside the loop's operations lands inside them.
    bool JumpsInto(uint32_t first, uint32_t last) const {
        for (uint32_t i = 0; i < fn_.OpCount(); ++i) {
            if (i >= first && i <= last) continue;
            const Triple &t = *fn_.Op(static_cast<uint16_t>(i));
            if (t.kind != kTripleKindOp) continue;
            // A jump to the head label itself is let through here, while a CASE naming that label
            // is refused. Jumps from within the loop were skipped above, as they are part of it.
            if (IsJump(t.op) && t.left && t.left->index > first && t.left->index <= last) return true;
            if (t.op == TO_CASE && t.left && t.left->index >= first && t.left->index <= last) return true;
        }
        return false;
    }

    // Whether the loop changes its control variable other than by its step.
    bool ControlChangedInside(const LoopRec &l, const Triple &step) const {
        const bool inMemory = !IsRegisterVariable(l.control);
        for (uint32_t i = l.head->first->index; i <= l.latch->endJump->index; ++i) {
            const Triple &t = *fn_.Op(static_cast<uint16_t>(i));
            if (t.kind != kTripleKindOp || &t == &step) continue;
            // A variable in memory may be written by the called function; one in a register is not
            // counted as changed by a call.
            if (inMemory && (t.op == TO_CALL || t.op == TO_ICALL)) return true;
            const bool writes = t.op == TO_STORE || t.op == TO_ADDTO || (t.op == TO_LOAD && AddsInPlace(t));
            if (writes && t.left == l.control) return true;
        }
        return false;
    }

    // The test triples go from the top of the loop to just before its closing jump, which
    // becomes the inverse of the test's jump; the old exit jump follows as a GOTO when the exit
    // does not follow anyway.
    void MoveTestToBottom(LoopRec &l) {
        Triple &label = *l.head->first;
        Triple &latchJump = *l.latch->endJump;
        Triple &exitJump = *l.jump;
        // Must be fetched before the triples are placed anew: afterwards the compare stands before
        // the closing jump, not the step.
        Triple &step = *Prev(latchJump.index);
        const bool changed = ControlChangedInside(l, step);
        const uint32_t first = label.index + 1u, last = latchJump.index;
        std::vector<Triple *> order;
        // With the label at 10, LOAD 11, CMP 12, exit jump 13, body 14 to 17 and GOTO 18, the new
        // order is body 11 to 14, LOAD 15, CMP 16, closing jump 17 and exit jump 18.
        for (uint32_t i = exitJump.index + 1u; i < last; ++i) order.push_back(fn_.Op(static_cast<uint16_t>(i)));
        for (uint32_t i = first; i < exitJump.index; ++i) order.push_back(fn_.Op(static_cast<uint16_t>(i)));
        order.push_back(&latchJump);
        // The closing jump already names the head label, so only its operation changes: exit on i
        // >= 10 becomes repeat on i < 10. This must come before the exit jump's own operation is
        // overwritten.
        latchJump.op = InverseJump(exitJump.op);
        const Triple *after = NextCode(fn_, last + 1u);
        if (after == exitJump.left) {
            // Even when removed, the exit jump is placed in the order below, so that the slots
            // from first to last are filled exactly.
            Remove(exitJump);
        } else {
            exitJump.op = TO_GOTO;
        }
        order.push_back(&exitJump);
        Place(first, order);
        if (!changed) ToInequalityTest(l, latchJump);
    }

    // Puts the triples at the indices from `first` on, renumbering them and the range ends of the
    // register variables that named them.
    void Place(uint32_t first, const std::vector<Triple *> &order) {
        std::vector<uint16_t> newIndex(fn_.OpCount());
        for (uint32_t i = 0; i < fn_.OpCount(); ++i) newIndex[i] = static_cast<uint16_t>(i);
        // The map is built from the old indices, so it must be complete before the next loop
        // overwrites them. Triples outside the order keep their index.
        for (uint32_t k = 0; k < order.size(); ++k) newIndex[order[k]->index] = static_cast<uint16_t>(first + k);
        for (uint32_t k = 0; k < order.size(); ++k) {
            fn_.triples.ops[first + k] = order[k];
            order[k]->index = static_cast<uint16_t>(first + k);
        }
        for (uint32_t i = 0; i < fn_.OpCount(); ++i) {
            Triple &t = *fn_.Op(static_cast<uint16_t>(i));
            // Operands are pointers and survive the move, but a register variable holds the end of
            // its range as an index. In the example above a range ending at the GOTO, 18, now ends
            // at 17.
            if (IsRegisterVariable(t) && t.value < newIndex.size()) t.value = newIndex[t.value];
        }
    }

    // With a step of one, an ordered test becomes an inequality test: i < 10 becomes i != 10,
    // i <= 9 also i != 10.
    void ToInequalityTest(LoopRec &l, Triple &jump) {
        // The jump is now the one that repeats the loop. An inequality is enough because the first
        // value lies on the right side of the bound and steps of one cannot pass over it; a second
        // write in the loop could, which is why the caller excludes that case.
        const uint8_t column = l.compare->column;
        int64_t bound = ConstValue(*l.bound, column);
        switch (jump.op) {
        case TO_JLT:
        case TO_JGT:
            // The direction must fit the step: less-than when counting up, greater-than when
            // counting down.
            if ((jump.op == TO_JLT) != (step_ > 0)) return;
            break;
        case TO_JLE:
        case TO_JGE: {
            if ((jump.op == TO_JLE) != (step_ > 0)) return;
            // The bound moves to the first value that fails the test: counting down, i >= 1
            // becomes i != 0.
            bound += step_;
            const bool fits = column == TC_CHAR    ? bound >= -128 && bound <= 127
                              : column == TC_UCHAR ? bound >= 0 && bound <= 0xFF
                              : column == TC_INT   ? bound >= -0x8000 && bound <= 0x7FFF
                                                   : bound >= 0 && bound <= 0xFFFF;
            // At the edge of the column no such value exists: i <= 255 in TC_UCHAR would need 256,
            // so the ordered test stays.
            if (!fits) return;
            Triple *leaf = NewConstantLeaf(fn_, l.bound->column, static_cast<uint32_t>(bound));
            if (!leaf) return;
            l.compare->right = leaf;
            l.bound = leaf;
            break;
        }
        default: return;
        }
        jump.op = TO_JNE;
    }

    BackEndFunction &fn_;
    FlowGraph &g_;
    int step_ = 0;
};

// A one-block loop that stores one constant into consecutive array elements becomes a block
// fill: PARM1 the byte, PARM2 the first element's address, PARM3 the byte count, and the
// INTRINSIC of the fill.
class CountingLoops {
  public:
    explicit CountingLoops(BackEndFunction &fn) : fn_(fn) {}

    void Transform(LoopRec &l) {
        if (!Matches(l)) return;
        Rewrite(l);
        // The loop is closed to further transformation once it has matched, even when Rewrite
        // found no room for its leaves and changed nothing.
        l.enabled = 0;
        l.head->noLoopTransform = 1;
    }

  private:
    // The latch's operations of the fill, in order.
    struct Fill {
        // The load and scale are null when the latch has none; the other operations are required.
        Triple *load, *scale, *address, *store, *step, *back;
        Triple *array;
        uint8_t size;
        // Counts elements, not bytes; Rewrite multiplies it by the size.
        uint32_t count;
    };

    bool IsVariableRead(const Triple *t, const Triple *var) const {
        return t == var || (IsOperation(t) && t->op == TO_LOAD && !AddsInPlace(*t) && t->left == var);
    }

    bool Matches(LoopRec &l) {
        BlockRec &head = *l.head;
        BlockRec &latch = *l.latch;
        // The loop must be the head with its test followed directly by one latch block whose only
        // way out is the jump back.
        if (head.next != &latch || latch.successorCount != 1 || !latch.hasBackEdge) return false;
        if (!latch.first || !latch.endJump) return false;
        if (head.predecessorCount != 1 || !head.first || !IsLabel(head.first->op) || head.noLoopTransform) return false;
        Triple *jump = head.endJump;
        // These are the exits of upward loops: i < n leaves on i >= n, and i <= n leaves on i > n.
        if (!jump || (jump->op != TO_JGE && jump->op != TO_JGT)) return false;
        Triple *cmp = NextLive(fn_, head.first->index + 1u);
        if (!IsOperation(cmp) || cmp->op != TO_CMP || NextLive(fn_, cmp->index + 1u) != jump) return false;
        if (cmp->column < TC_CHAR || cmp->column > TC_UINT || !IsConstLeaf(cmp->right)) return false;
        // The compare may name the register variable itself or a read of it, whose left operand is
        // then the variable.
        Triple *var = IsRegisterVariable(cmp->left) ? cmp->left : IsOperation(cmp->left) ? cmp->left->left : nullptr;
        if (!IsRegisterVariable(var) || !IsVariableRead(cmp->left, var)) return false;
        l.control = var;
        if (!FindStart(fn_, l, head.first->index)) return false;
        const int64_t start = ConstValue(*l.start, cmp->column), bound = ConstValue(*cmp->right, cmp->column);
        if (start >= bound) return false;
        // From 0 with exit on i >= 10 this gives 10 passes; with exit on i > 9 it is 9 - 0 + 1,
        // also 10.
        fill_.count = static_cast<uint32_t>(bound - start + (jump->op == TO_JGT ? 1 : 0));
        l.compare = cmp;
        l.jump = jump;
        l.bound = cmp->right;
        return fill_.count != 0 && LatchFills(latch, var);
    }

    // The latch is exactly: [LOAD of the variable] [index scaling] ADD of the array's address,
    // STORE of a constant through it, ADDTO of the variable by one, GOTO back.
    bool LatchFills(const BlockRec &latch, const Triple *var) {
        std::vector<Triple *> ops;
        for (Triple *t = NextLive(fn_, latch.first->index); t && t->index <= latch.endJump->index;
             t = NextLive(fn_, t->index + 1u))
            ops.push_back(t);
        Fill f{};
        size_t k = 0;
        // Takes the next operation only if it passes the test, and otherwise leaves it for the
        // following pattern, so an optional part just stays null.
        auto take = [&](auto test) { return k < ops.size() && test(*ops[k]) ? ops[k++] : nullptr; };
        f.load = take([&](const Triple &t) { return t.op == TO_LOAD && IsVariableRead(&t, var); });
        f.scale = take([](const Triple &t) { return (t.op == TO_MOD || t.op == TO_MUL) && t.column == TC_OFFS; });
        f.address = take([](const Triple &t) { return t.op == TO_ADD && t.column == TC_OFFS; });
        f.store = take([](const Triple &t) { return t.op == TO_STORE; });
        f.step = take([&](const Triple &t) { return t.op == TO_ADDTO && t.left == var; });
        f.back = take([](const Triple &t) { return t.op == TO_GOTO; });
        // An operation left over would be lost in the rewrite, so every one in the latch must have
        // been matched.
        if (k != ops.size() || !f.address || !f.store || !f.step || !f.back) return false;
        if (StepOf(f.step->right, f.step->column) != 1 || f.store->left != f.address) return false;
        // The index: the variable, read or scaled by the element size.
        const Triple *index = f.scale ? f.scale : f.load ? f.load : var;
        // The addition may have array and index in either order; with any other index there is no
        // array to fill.
        Triple *array = f.address->left == index    ? f.address->right
                        : f.address->right == index ? f.address->left
                                                    : nullptr;
        if (!array || array->kind != kTripleKindLeaf || array->op != LC_SYMADDR || !(array->flags & kLeafArray) ||
            SpaceOf(*array) == MS_HDATA)
            return false;
        const uint8_t c = f.store->column;
        f.size = c == TC_CHAR || c == TC_UCHAR ? 1 : c == TC_INT || c == TC_UINT ? 2 : IsWideColumn(c) ? 4 : 0;
        if (!f.size) return false;
        // The elements must lie side by side: the scale has to equal the element size, and without
        // a scale only one-byte elements do.
        if (f.scale) {
            const Triple *read = f.load ? f.load : var;
            if (f.scale->left != read || !IsConstLeaf(f.scale->right) || f.scale->right->ConstBits() != f.size)
                return false;
        } else if (f.size != 1) {
            return false;
        }
        if (f.load && f.load->uses > 1) return false;
        // The fill repeats a single byte, so an int constant 0x0101 qualifies and 0x0100 does not.
        if (!IsConstLeaf(f.store->right) || !AllBytesEqual(f.store->right->ConstBits(), f.size)) return false;
        f.array = array;
        // The count was worked out by Matches and must be carried over before the new record
        // replaces the old one.
        f.count = fill_.count;
        fill_ = f;
        return true;
    }

    static bool IsWideColumn(uint8_t c) { return c == TC_LONG || c == TC_ULONG || c == TC_FLOAT; }

    static bool AllBytesEqual(uint32_t v, uint8_t size) {
        for (uint8_t i = 1; i < size; ++i)
            if (((v >> (8 * i)) & 0xFF) != (v & 0xFF)) return false;
        return true;
    }

    bool UsedAfter(const Triple &var, uint32_t index) const {
        for (uint32_t i = index + 1u; i < fn_.OpCount(); ++i) {
            const Triple &t = *fn_.Op(static_cast<uint16_t>(i));
            // The left operand of a jump or CASE is a label, so these are passed over. Any other
            // mention counts, even a write.
            if (t.kind == kTripleKindOp && !IsJump(t.op) && t.op != TO_CASE && (t.left == &var || t.right == &var))
                return true;
        }
        return false;
    }

    void Rewrite(LoopRec &l) {
        const Fill &f = fill_;
        const uint8_t column = l.compare->column;
        const int64_t start = ConstValue(*l.start, column), bound = ConstValue(*l.bound, column);
        // The value the variable has when the loop ends: 10 for exit on i >= 10 and also for exit
        // on i > 9.
        const int64_t final = l.jump->op == TO_JGT ? bound + 1 : bound;
        const uint32_t bytes = f.count * f.size;
        // Every new leaf first: without room for them the loop stays as it is.
        Triple *byte = NewConstantLeaf(fn_, TC_CHAR, f.store->right->ConstBits() & 0xFF);
        Triple *length = byte ? NewConstantLeaf(fn_, bytes < 0x100 ? TC_CHAR : TC_INT, bytes) : nullptr;
        Triple *address = f.array;
        if (length && start != 0) {
            Triple moved = *f.array;
            // The fill begins at the start index, not at element 0: start 2 with two-byte elements
            // moves the address by 4.
            moved.value = static_cast<uint16_t>(moved.value + start * f.size);
            address = NewLeaf(fn_, moved);
        }
        // Without the loop nothing steps the variable any more, so its last value has to be stored
        // if later code names it.
        const bool keepFinal = UsedAfter(*l.control, f.back->index);
        Triple *finalValue = address && keepFinal
                                 ? NewConstantLeaf(fn_, final < 0x100 ? TC_CHAR : TC_INT, static_cast<uint32_t>(final))
                                 : nullptr;
        // No operation has been changed up to here, so returning leaves a working loop; leaves
        // already made merely stay without users.
        if (!byte || !length || !address || (keepFinal && !finalValue)) return;
        // Must be read now, because the exit jump is turned into PARM2 below and loses its label.
        Triple *exitLabel = l.jump->left;
        auto make = [](Triple &t, uint8_t op, uint8_t col, Triple *left, Triple *right) {
            t.op = op;
            t.column = col;
            t.left = left;
            t.right = right;
            t.value = kIntrinsicBlockFill;
            t.space = 0;
            t.valueNo = 0;
        };
        const uint8_t space = SpaceOf(*f.array);
        const bool shortAddress = space == MS_IDATA || space == MS_PDATA || space == MS_DATA;
        // The four triples are reused in their existing order, and each names the one before it:
        // PARM2 points to PARM1, PARM3 to PARM2, and the INTRINSIC to PARM3.
        make(*l.compare, TO_PARM1, TC_CHAR, byte, nullptr);
        make(*l.jump, TO_PARM2, shortAddress ? TC_OFFS1 : TC_OFFS2, address, l.compare);
        make(*f.address, TO_PARM3, length->column, length, l.jump);
        // The control variable goes along as right operand, since the generated fill counts in its
        // register.
        make(*f.store, TO_INTRINSIC, TC_PTR, f.address, l.control);
        if (f.load) Remove(*f.load);
        if (f.scale) Remove(*f.scale);
        if (keepFinal) {
            // The step becomes the assignment of the final value, placed after the fill so that
            // the fill's counting cannot overwrite it.
            f.step->op = TO_STORE;
            f.step->right = finalValue;
            f.step->column = finalValue->column;
        } else {
            Remove(*f.step);
        }
        // The loop's jump back goes to its exit now; none when the exit follows.
        SetJumpTarget(*f.back, exitLabel);
        if (NextCode(fn_, f.back->index + 1u) == exitLabel) Remove(*f.back);
    }

    BackEndFunction &fn_;
    Fill fill_{};
};

} // namespace

// One object serves all loops; its fill record is set anew for each loop that matches.
void TransformCountingLoops(BackEndFunction &fn, FlowGraph &g) {
    CountingLoops loops(fn);
    for (LoopRec *l = g.loops; l; l = l->next) loops.Transform(*l);
}

// Loops that fail the check come out disabled, so the enabled flag afterwards tells which loops
// were inverted.
void InvertLoopTests(BackEndFunction &fn, FlowGraph &g) { LoopInversion(fn, g).Run(); }

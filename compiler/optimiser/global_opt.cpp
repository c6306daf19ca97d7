/*
 * Takes one function's list of triples through the stages its OPTIMIZE level allows and leaves it
 * swept for the last register rounds. OptimizeFunction sets the order: value numbers first, then
 * basic blocks that collect the range of those numbers, then the edges between blocks, and only
 * then the return check and the stages that rewrite code. The stages share one FlowGraph, whose
 * blocks and edges lie in an OptArena and vanish with it. Running out of memory gives false or a
 * cleared ok flag, never an abort: remaining stages may be skipped, but the final sweep and rounds
 * still run.
 */
#include "optimiser/global_opt.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "base/arena.h"
#include "base/diagnostics.h"
#include "base/source_position.h"
#include "optimiser/common_subexpr.h"
#include "optimiser/jump_opt.h"
#include "optimiser/later_stages.h"
#include "optimiser/loop_transforms.h"
#include "optimiser/register_rounds.h"
#include "optimiser/register_vars.h"
#include "target/core.h"
#include "triples/location_codes.h"
#include "triples/triple_sets.h"

namespace {

constexpr size_t kOptBlockSize = 4096;
// Limit of the bytes handed out from one block; the header is allocated on top of it. As sizes are
// rounded up to 8, the largest request served is 4080 bytes: 4081 becomes 4088, which is over the
// limit.
constexpr size_t kOptBlockData = 4086;
constexpr int kValueBuckets = 128;
constexpr uint32_t kReachedMark = 0x01; // return check: reached from the first block
// An unused VALUE with this bit does not stay in MarkLiveOperations; one without it does.
constexpr uint8_t kValueLinked = 0x01;  // VALUE flags bit 0
constexpr uint16_t kSfrArea = 0x80;     // DATA addresses from here on are special function registers

// Counts as a warning only, and OptimizeFunction still finishes the function afterwards.
void ReportNoMemory(const BackEndFunction &fn) {
    std::printf("*** can't optimize function '%s', no memory available\n",
                fn.function ? WrittenName(fn.function) : fn.name);
    ++WarningCount;
}

// FEXIT also ends a block, but BuildBlocks handles it apart because no block is opened after it.
bool EndsBlock(uint8_t op) { return op == TO_SWITCH || IsJump(op); }

// The operands whose use counts an operation that stays raises once the jumps are resolved: its
// operand links, and besides them a jump's label (its left operand) and a CASE's label and the
// next CASE of its SWITCH (its right operand).
uint8_t LiveOperandCount(const Triple &t) {
    // The last CASE of a chain has no right operand, so it counts its label alone.
    if (t.op == TO_CASE) return t.right ? 2 : 1;
    return IsJump(t.op) ? 1 : OperandLinkCount(t);
}

} // namespace

// Header at the front of each allocation; the bytes handed out follow it directly, and `used`
// counts them without the header.
struct OptArena::Block {
    Block *next;
    uint32_t used;
};

// Hands out memory by moving `used` forward in the tail block. After one failure every later
// request fails too, so a caller can run a whole stage and look at `ok` once at the end.
void *OptArena::Alloc(size_t size) {
    if (!ok) return nullptr;
    // Keeps `used` a multiple of 8, so the next object starts at a multiple of 8 within the data:
    // 13 bytes take 16.
    size = (size + 7) & ~size_t{7};
    Block *tail = tail_;
    if (size > kOptBlockData) {
        ok = false;
        return nullptr;
    }
    // What is left of a tail block that is too small for the request stays unused; earlier blocks
    // are not searched again.
    if (!tail || tail->used + size > kOptBlockData) {
        // The zeroing matters: NewBlock sets only the number, and ValueTable takes its buckets as
        // empty lists without clearing them.
        Block *b = static_cast<Block *>(std::calloc(1, kOptBlockSize + sizeof(Block)));
        if (!b) {
            ok = false;
            return nullptr;
        }
        if (tail)
            tail->next = b;
        else
            first_ = b;
        tail = tail_ = b;
    }
    void *p = reinterpret_cast<char *>(tail + 1) + tail->used;
    tail->used += static_cast<uint32_t>(size);
    return p;
}

// Runs no destructors, so only plain records belong in the arena. The `ok` flag keeps its state.
void OptArena::FreeAll() {
    while (first_) {
        Block *next = first_->next;
        std::free(first_);
        first_ = next;
    }
    tail_ = nullptr;
}

// FEXIT is tested before the removed state, so a walk cannot run past the function's end marker
// even if that is marked removed.
uint32_t NextLiveTriple(const BackEndFunction &fn, uint32_t index) {
    for (uint32_t i = index; i < fn.OpCount(); ++i) {
        const Triple &t = *fn.Op(static_cast<uint16_t>(i));
        if (t.op == TO_FEXIT || (!IsRemoved(t) && t.op != TO_LINE)) return i;
    }
    return fn.OpCount();
}

uint32_t NextCodeOperation(const BackEndFunction &fn, uint32_t index) {
    for (uint32_t i = index; i < fn.OpCount(); ++i) {
        const Triple &t = *fn.Op(static_cast<uint16_t>(i));
        if (t.op == TO_FEXIT || (!IsRemoved(t) && t.op != TO_LINE && t.op != TO_BLOCK)) return i;
    }
    return fn.OpCount();
}

Triple *PrevLiveTriple(const BackEndFunction &fn, uint32_t index) {
    // The test comes before the decrement, so index 0 returns null instead of wrapping round.
    while (index-- > 0) {
        Triple *t = fn.Op(static_cast<uint16_t>(index));
        if (t->op == TO_FENTRY || (!IsRemoved(*t) && t->op != TO_LINE)) return t;
    }
    return nullptr;
}

Triple *InsertOperation(BackEndFunction &fn, FlowGraph &g, uint32_t at, const Triple &model) {
    FunctionTriples &all = fn.triples;
    // One slot of the capacity always stays free. `at` may equal the operation count, which
    // appends.
    if (all.opCount + 1u >= fn.opCapacity || at > all.opCount) return nullptr;
    Triple *t = ArenaNew<Triple>(POOL_TRIPLES);
    *t = model;
    t->kind = kTripleKindOp;
    // Moves from the top down so that no pointer is overwritten before it is copied, and keeps
    // each triple's index equal to its position, on which the walkers and the hash cache depend.
    for (uint32_t i = all.opCount; i > at; --i) {
        all.ops[i] = all.ops[i - 1];
        all.ops[i]->index = static_cast<uint16_t>(i);
    }
    all.ops[at] = t;
    t->index = static_cast<uint16_t>(at);
    ++all.opCount;
    // With `at` 5, index 4 stays 4 and index 5 becomes 6.
    auto moved = [at](uint16_t index) { return static_cast<uint16_t>(index >= at ? index + 1u : index); };
    for (uint16_t i = 0; i < fn.OpCount(); ++i) {
        Triple &o = *fn.Op(i);
        // The new operation is left out: a range end copied from the model is taken as already
        // counted in the new positions.
        if (&o != t && IsRegisterVariable(o)) o.value = moved(o.value);
    }
    // Only the held values are adjusted here; a block's first, last and endJump are pointers and
    // still name the same triples after the move.
    for (BlockRec *b = g.first; b; b = b->next)
        for (uint16_t k = 0; k < b->heldCount; ++k) b->held[k] = moved(b->held[k]);
    return t;
}

namespace {

BlockRec *NewBlock(FlowGraph &g) {
    BlockRec *b = static_cast<BlockRec *>(g.arena.Alloc(sizeof(BlockRec)));
    if (!b) return nullptr;
    // Numbers count from 0 in chain order. LinkTo compares them to tell forward from backward
    // edges, and byNumber is indexed by them.
    b->number = g.blockCount++;
    if (g.last)
        g.last->next = b;
    else
        g.first = b;
    g.last = b;
    return b;
}

// Widens the block's range of value numbers, where 0 stands for none on both sides. Numbers 7, 3
// and 9 in turn give low 3 and high 9.
void TakeValueNumber(BlockRec &b, const Triple &t) {
    if (!t.valueNo) return;
    if (!b.lowValue || t.valueNo < b.lowValue) b.lowValue = t.valueNo;
    if (t.valueNo > b.highValue) b.highValue = t.valueNo;
}

// Adds at the front of the list. A target already listed is a success without a new edge, so
// several CASEs with one label give one edge and a count of 1; false means only that memory ran
// out.
bool AddEdge(OptArena &arena, EdgeRec *&list, uint16_t &count, BlockRec *to, uint16_t value) {
    for (EdgeRec *e = list; e; e = e->next)
        if (e->block == to) return true;
    EdgeRec *e = static_cast<EdgeRec *>(arena.Alloc(sizeof(EdgeRec)));
    if (!e) return false;
    *e = {list, to, value};
    list = e;
    ++count;
    return true;
}

// Records an edge; a missing target is accepted without one. Forward edges are entered at both
// ends, backward ones only as successors, so a predecessor list holds forward edges alone. A block
// that jumps to itself counts as backward, since its number is not higher.
bool LinkTo(FlowGraph &g, BlockRec &from, BlockRec *to, Triple *jump) {
    if (!to) return true;
    if (to->number > from.number)
        return AddEdge(g.arena, from.successors, from.successorCount, to, 0) &&
               AddEdge(g.arena, to->predecessors, to->predecessorCount, &from, 0);
    // A backward edge closes a loop.
    to->isLoopHead = 1;
    // A block has one loopHead and one endJump: when several CASEs of a SWITCH go backwards, the
    // last one linked is kept.
    from.hasBackEdge = 1;
    from.loopHead = to;
    from.endJump = jump;
    return AddEdge(g.arena, from.successors, from.successorCount, to, 0);
}

// Relies on the blockNo that BuildBlocks stored in the label.
BlockRec *BlockOfLabel(const FlowGraph &g, const Triple *label) {
    return label ? FindBlock(g, label->blockNo) : nullptr;
}

// Whether the block ends with a return value: going back from its last operation (from the
// one before a final jump) over removed operations and markers, the first other one is RETV.
bool EndsWithReturnValue(const BackEndFunction &fn, const BlockRec &b) {
    if (!b.first || !b.last) return false;
    uint32_t i = b.last->index;
    if (IsJump(b.last->op)) {
        // A block that holds nothing but its jump has no operation before it to look at.
        if (i == b.first->index) return false;
        --i;
    }
    for (;; --i) {
        const Triple &t = *fn.Op(static_cast<uint16_t>(i));
        // A label that is still live is not passed, so a last block of just a label and FEXIT
        // answers false, and CheckMissingReturn goes on to its predecessors.
        const bool passed = IsRemoved(t) || t.op == TO_CASE || t.op == TO_BLOCK || t.op == TO_LINE || t.op == TO_FEXIT;
        if (!passed) return t.op == TO_RETV;
        if (i == b.first->index) return false;
    }
}

// Marks the blocks control reaches from `start`. A block that ends with a return value leaves
// for the function's exit, whatever follows it in triple order: a label after it (the unused end
// label of a switch whose cases all return, kept at OPTIMIZE(0)) is not reached through it.
void MarkReached(const BackEndFunction &fn, BlockRec *start) {
    std::vector<BlockRec *> work{start};
    start->flags |= kReachedMark;
    while (!work.empty()) {
        BlockRec *b = work.back();
        work.pop_back();
        if (EndsWithReturnValue(fn, *b)) continue;
        for (EdgeRec *e = b->successors; e; e = e->next)
            if (!(e->block->flags & kReachedMark)) {
                // Marked when queued, not when taken out, so each block enters the list once and
                // loops in the graph come to an end.
                e->block->flags |= kReachedMark;
                work.push_back(e->block);
            }
    }
}

// The line of the nearest LINE before the operation, else the function's own line.
uint16_t LineBefore(const BackEndFunction &fn, const Triple &t) {
    for (uint32_t i = t.index; i-- > 0;) {
        const Triple &l = *fn.Op(static_cast<uint16_t>(i));
        if (l.op == TO_LINE && !IsRemoved(l)) return l.SourceLine();
    }
    return fn.line;
}

void WarnAtLine(int number, const char *text, uint16_t line) {
    // CurLine is global, so it is borrowed for the one message and put back.
    const uint16_t saved = CurLine;
    CurLine = line;
    ReportWarning(number, text, 1);
    CurLine = saved;
}

} // namespace

// Cuts the live operations into blocks: before a label, after a jump or SWITCH, and at FEXIT,
// where it stops. Compare, conditional jump, add, label, FEXIT gives three blocks: compare and
// jump, the add, label and FEXIT. Two labels in a row get a block each. Value numbers must be
// assigned before this, as the ranges are taken here.
bool BuildBlocks(BackEndFunction &fn, FlowGraph &g) {
    BlockRec *b = NewBlock(g);
    if (!b) return false;
    const Triple *before = nullptr;
    for (uint32_t i = NextLiveTriple(fn, 0); i < fn.OpCount(); i = NextLiveTriple(fn, i + 1)) {
        Triple &t = *fn.Op(static_cast<uint16_t>(i));
        if (IsLabel(t.op) && b->first) {
            // A label starts a block, unless the block is still empty after a jump.
            b->endsWith = before ? before->op : uint8_t{TO_NOP};
            b->last = const_cast<Triple *>(before);
            if (!(b = NewBlock(g))) return false;
        }
        if (!b->first) b->first = &t;
        if (IsLabel(t.op)) t.blockNo = b->number;
        TakeValueNumber(*b, t);
        before = &t;
        if (EndsBlock(t.op)) {
            b->endsWith = t.op;
            b->endJump = &t;
            b->last = &t;
            if (!(b = NewBlock(g))) return false;
        } else if (t.op == TO_FEXIT) {
            b->endsWith = TO_FEXIT;
            b->endJump = &t;
            b->last = &t;
            break;
        }
    }
    return true;
}

BlockRec *FindBlock(const FlowGraph &g, uint16_t number) {
    return number < g.byNumber.size() ? g.byNumber[number] : nullptr;
}

bool LinkBlocks(BackEndFunction &, FlowGraph &g) {
    // The table has to be complete before the first edge, because a jump may name a block further
    // on.
    g.byNumber.assign(g.blockCount, nullptr);
    for (BlockRec *b = g.first; b; b = b->next) g.byNumber[b->number] = b;
    for (BlockRec *b = g.first; b; b = b->next) {
        bool ok = true;
        switch (b->endsWith) {
        case TO_SWITCH:
            // A SWITCH gets edges only from its CASE chain, linked through the right operands, and
            // none for falling into the next block.
            for (Triple *c = b->endJump->right; c && ok; c = c->right) ok = LinkTo(g, *b, BlockOfLabel(g, c->left), c);
            break;
        case TO_FEXIT: break;
        default:
            if (IsJump(b->endsWith) && b->endJump) {
                ok = LinkTo(g, *b, BlockOfLabel(g, b->endJump->left), b->endJump);
                // The fall-through edge. The next block's number is always higher, so the null
                // jump passed here is never stored as an endJump.
                if (ok && IsConditionalJump(b->endsWith)) ok = LinkTo(g, *b, b->next, nullptr);
            } else {
                ok = LinkTo(g, *b, b->next, nullptr);
            }
            break;
        }
        if (!ok) return false;
    }
    return true;
}

// Warns from the paths that reach the last block. With three reached predecessors, two ending in a
// return value give 291, none gives 290 and three give no warning. If no predecessor is reached,
// as after an endless loop, both counts are 0 and it stays silent.
void CheckMissingReturn(BackEndFunction &fn, FlowGraph &g) {
    if (Opt.warningLevel == 0 || !fn.function || !fn.function->type) return;
    const TypeRec *result = fn.function->type->base;
    if (!result || result->kind == TK_VOID) return;
    BlockRec *last = g.last;
    if (!last || EndsWithReturnValue(fn, *last)) return;
    const Triple *at = last->last ? last->last : last->first;
    const uint16_t line = at ? LineBefore(fn, *at) : fn.line;
    // A single block has no predecessors to count, and it is already known not to end with a
    // return value.
    if (g.first == last) {
        WarnAtLine(290, "missing return value", line);
        return;
    }
    MarkReached(fn, g.first);
    unsigned reached = 0, returning = 0;
    for (EdgeRec *e = last->predecessors; e; e = e->next)
        if (e->block->flags & kReachedMark) {
            ++reached;
            if (EndsWithReturnValue(fn, *e->block)) ++returning;
        }
    // Clears the mark in all blocks, so the check leaves nothing behind in their flags.
    for (BlockRec *b = g.first; b; b = b->next) b->flags &= ~kReachedMark;
    if (returning == reached) return;
    if (returning > 0)
        WarnAtLine(291, "not every exit path returns a value", line);
    else
        WarnAtLine(290, "missing return value", line);
}

namespace {

// True for an operand whose value must not be taken as repeatable: a missing or volatile one, a
// special function register or bit, or a VALUE with a right operand. For a DATA symbol the offset
// counts too: 7EH plus 1 passes, 7EH plus 2 reaches 80H and does not.
bool UnsafeOperand(const Triple *o) {
    if (!o) return true;
    if (o->flags & kTripleVolatile) return true;
    if (o->kind == kTripleKindLeaf) {
        if (o->op == LC_SFR || o->op == LC_SBIT) return true;
        // A DATA address above 7FH lies in the SFR area.
        return o->op == LC_SYMADDR && SpaceOf(*o) == MS_DATA && static_cast<uint16_t>(o->rdata) + o->value >= kSfrArea;
    }
    return o->op == TO_VALUE && o->right;
}

// Hash and equality of value numbering.
class ValueTable {
  public:
    ValueTable(const BackEndFunction &fn, OptArena &arena) : arena_(arena) {
        buckets_ = static_cast<Entry **>(arena.Alloc(kValueBuckets * sizeof(Entry *)));
        // -1 means not computed yet; the slots go by operation index, so no operation may be
        // inserted while the table is in use.
        hashes_.assign(fn.OpCount(), -1);
    }
    bool ok() const { return buckets_ != nullptr; }

    // Gives the triple the number of an equal earlier one, or the next free number. Equal numbers
    // mean the same expression; stores between the two are not looked at here. False means that
    // memory ran out.
    bool Number(Triple &t) {
        const unsigned h = Hash(t) % kValueBuckets;
        for (Entry *e = buckets_[h]; e; e = e->next)
            if (Equal(*e->triple, t)) {
                t.valueNo = e->triple->valueNo;
                return true;
            }
        Entry *e = static_cast<Entry *>(arena_.Alloc(sizeof(Entry)));
        if (!e) return false;
        *e = {buckets_[h], &t};
        buckets_[h] = e;
        t.valueNo = next_++;
        return true;
    }

  private:
    struct Entry {
        Entry *next;
        Triple *triple;
    };

    // Adds the four bytes and keeps the low eight bits: 01020304H gives 10.
    static uint8_t Bytes(uint32_t v) { return static_cast<uint8_t>(v + (v >> 8) + (v >> 16) + (v >> 24)); }

    // Operand hashes are added, so a+b and b+a fall into the same bucket. Equal needs this to find
    // swapped operands; a hash that depended on their order would hide them.
    uint8_t Hash(const Triple &t) {
        uint8_t h = static_cast<uint8_t>(t.kind + t.op + t.column + t.space + t.flags);
        if (t.kind == kTripleKindLeaf)
            return static_cast<uint8_t>(h + Bytes(t.op == LC_CONST ? t.ConstBits() : t.index));
        // The cache keeps operands shared by many operations from being walked again each time.
        if (t.index < hashes_.size() && hashes_[t.index] >= 0) return static_cast<uint8_t>(hashes_[t.index]);
        const uint8_t count = OperandCount(t);
        if (count >= 1 && t.left) h = static_cast<uint8_t>(h + Hash(*t.left));
        if (count == 2 && t.right) h = static_cast<uint8_t>(h + Hash(*t.right));
        if (t.index < hashes_.size()) hashes_[t.index] = h;
        return h;
    }

    // Operands are equal when they are the same triple or carry the same value number.
    static bool SameOperand(const Triple *a, const Triple *b) {
        // Number 0 means not numbered, so an operand without a number equals only itself.
        return a == b || (a && b && a->valueNo && a->valueNo == b->valueNo);
    }

    static bool Equal(const Triple &a, const Triple &b) {
        if (&a == &b) return true;
        if (a.kind != kTripleKindOp || b.kind != kTripleKindOp) return false;
        if (a.op != b.op || a.column != b.column || a.space != b.space || a.flags != b.flags) return false;
        if (a.op == TO_CONV && static_cast<uint16_t>(a.rdata) != static_cast<uint16_t>(b.rdata)) return false;
        const uint8_t count = OperandCount(a);
        const Triple *al = count >= 1 ? a.left : nullptr, *ar = count == 2 ? a.right : nullptr;
        const Triple *bl = count >= 1 ? b.left : nullptr, *br = count == 2 ? b.right : nullptr;
        if (SameOperand(al, bl) && SameOperand(ar, br)) return true;
        // These five may match with their operands swapped; every other operator needs the same
        // order.
        const bool commutes = a.op == TO_ADD || a.op == TO_MUL || a.op == TO_AND || a.op == TO_OR || a.op == TO_XOR;
        return commutes && SameOperand(al, br) && SameOperand(ar, bl);
    }

    OptArena &arena_;
    Entry **buckets_ = nullptr;
    std::vector<int16_t> hashes_;
    // Starts at 1 because 0 marks a triple without a number.
    uint16_t next_ = 1;
};

} // namespace

// Goes forward so that operands have their numbers before their users are compared. Each call has
// its own table, so numbers from separate calls cannot be compared.
bool NumberValues(BackEndFunction &fn, OptArena &arena, uint32_t first, uint32_t last) {
    ValueTable table(fn, arena);
    if (!table.ok()) return false;
    const bool extendedMx = TargetCore().Mx51Only();
    for (uint32_t i = first; i < last && i < fn.OpCount(); ++i) {
        Triple &t = *fn.Op(static_cast<uint16_t>(i));
        if (IsRemoved(t)) continue;
        if (t.op == TO_FEXIT) break;
        bool number = false;
        switch (t.op) {
        case TO_RDBIT:
        case TO_RDSFR:
        case TO_LOAD: {
            const Triple *address = t.left;
            // A read left out here simply gets no number; unlike the operators below, it is not
            // flagged volatile.
            if (UnsafeOperand(address) || AddsInPlace(t) || (t.flags & kTripleVolatile)) break;
            if (address->kind == kTripleKindOp) {
                number = true;
            } else {
                const bool wide =
                    t.column == TC_LONG || t.column == TC_ULONG || t.column == TC_FLOAT || t.column == TC_PTR;
                // Applies to reads at a plain address. From DATA only the long, float and pointer
                // columns are numbered, so a TC_LONG read there gets a number and a TC_STRU read
                // does not.
                number = t.loc != LOC_MEMORY && (SpaceOf(t) != MS_DATA || wide);
            }
            break;
        }
        case TO_NEG:
        case TO_CPL:
        case TO_CONV:
        case TO_FRAMEADDR:
            if (t.loc == LOC_MEMORY) break;
            if (UnsafeOperand(t.left))
                t.flags |= kTripleVolatile;
            else
                number = true;
            break;
        default:
            // Depends on the order of the operator codes: whatever lies from TO_ADD to TO_XOR is
            // numbered as a two-operand operation.
            if (t.op < TO_ADD || t.op > TO_XOR) break;
            if (extendedMx && (t.flags2 & kFlags2Multiply16)) break;
            // Tested before the memory location, so an unrepeatable right operand flags the
            // operation even when its result lives in memory; the left one is looked at only after
            // that.
            if (UnsafeOperand(t.right)) {
                t.flags |= kTripleVolatile;
                break;
            }
            if (t.loc == LOC_MEMORY) break;
            if (UnsafeOperand(t.left))
                t.flags |= kTripleVolatile;
            else
                number = true;
            break;
        }
        if (number && !table.Number(t)) return false;
    }
    return true;
}

// Recounts uses and removes what nobody needs. It runs backwards so that users are settled before
// their operands: an operation that goes never counts its operands, and a chain that fed only it
// goes in the same pass. `last` limits only the clearing of counts; the sweep itself starts at the
// function's end.
void MarkLiveOperations(BackEndFunction &fn, uint32_t first, uint32_t last, bool full) {
    for (uint32_t i = first; i <= last && i < fn.OpCount(); ++i) fn.Op(static_cast<uint16_t>(i))->uses = 0;
    for (uint32_t i = fn.OpCount(); i-- > first;) {
        Triple &t = *fn.Op(static_cast<uint16_t>(i));
        if (t.kind != kTripleKindOp) continue;
        if (full) {
            t.busy = 0;
            if (t.mark != 1) t.mark = 0;
            // Must come before the next line, which wipes the locations this flag is taken from.
            if (t.loc == LOC_DPTR || t.loc2 == LOC_DPTR) t.flags4 |= kFlags4HadDptr;
            // Clears old register locations, except where both are 1 or the operation is an EEPROM
            // parameter.
            if (!(t.loc == 1 && t.loc2 == 1) && !(t.flags2 & kFlags2EepromParam)) t.loc = t.loc2 = 0;
        }
        const uint8_t count = LiveOperandCount(t);
        bool stays = t.uses > 0;
        if (!stays) {
            if (t.op == TO_LOAD || t.op == TO_RDSFR)
                stays = IsVolatileRead(t) || AddsInPlace(t);
            else if (t.op == TO_VALUE)
                stays = !(t.flags & kValueLinked);
            else
                stays = !IsLabel(t.op) && KeptWhenUnused(t.op);
        }
        if (stays) {
            if (count >= 1 && t.left) ++t.left->uses;
            if (count == 2 && t.right) ++t.right->uses;
        } else if (!IsLabel(t.op) && t.op != TO_REGVAR) {
            Remove(t);
        }
    }
}

// Removes VALUE operations left with no use and tells whether any went. It relies on the counts of
// MarkLiveOperations, and operation 0 is not examined.
bool RemoveRedundantValues(BackEndFunction &fn) {
    bool removed = false;
    auto isValue = [](const Triple *t) { return t && t->kind == kTripleKindOp && t->op == TO_VALUE; };
    for (uint32_t i = fn.OpCount(); i-- > 1;) {
        Triple &t = *fn.Op(static_cast<uint16_t>(i));
        if (t.kind != kTripleKindOp || t.op != TO_VALUE || t.uses != 0) continue;
        Triple *l = t.left, *r = t.right;
        // With a VALUE on both sides, the group goes as a whole: both operands, the VALUE under
        // the right one and the operation itself. If that inner VALUE is missing, nothing is
        // touched.
        if (isValue(l) && isValue(r)) {
            if (!isValue(r->left)) continue;
            Remove(*l);
            Remove(*r->left);
            Remove(*r);
        } else {
            for (Triple *o : {r, l}) {
                if (!isValue(o)) continue;
                // An operand VALUE shared with another user only loses one use and stays.
                if (o->uses > 0) --o->uses;
                if (o->uses == 0) Remove(*o);
            }
        }
        Remove(t);
        removed = true;
    }
    return removed;
}

void OptimizeFunction(BackEndFunction &fn) {
    RegisterRounds(fn, RoundsMode::BeforeStages);
    {
        FlowGraph g;
        const uint8_t level = fn.level;
        bool ok;
        // Below the value numbering level the graph is built only for the missing-return check.
        if (!RunsStage(level, STAGE_VALUE_NUMBERS)) {
            ok = BuildBlocks(fn, g) && LinkBlocks(fn, g);
            if (ok) CheckMissingReturn(fn, g);
        } else {
            ok = NumberValues(fn, g.arena, 0, fn.OpCount()) && BuildBlocks(fn, g) && LinkBlocks(fn, g);
            if (ok) {
                CheckMissingReturn(fn, g);
                if (RunsStage(level, STAGE_REGISTER_VARIABLES)) {
                    BuildLoops(fn, g);
                    AssignRegisterVariables(fn, g);
                }
                // The two calls above return no result here, so a lack of memory in them shows
                // only in the arena's flag.
                ok = g.arena.ok;
            }
        }
        if (!ok) {
            ReportNoMemory(fn);
        } else {
            if (RunsStage(level, STAGE_COMMON_SUBEXPR)) {
                LocalCommonSubexpressions(fn, g);
                BlockValueForwarding(fn, g);
            }
            if (RunsStage(level, STAGE_COUNTING_LOOPS)) TransformCountingLoops(fn, g);
            if (RunsStage(level, STAGE_LOOP_TEST_INVERSION)) InvertLoopTests(fn, g);
            if (!g.arena.ok) ReportNoMemory(fn);
        }
        // The test keeps the last index from wrapping when there are no operations.
        if (fn.OpCount()) MarkLiveOperations(fn, 0, fn.OpCount() - 1u, true);
        // Jumps are resolved and swept again only if VALUEs went, which also recounts the uses
        // that removal left out of date.
        if (RemoveRedundantValues(fn)) OptimizeJumps(fn);
    } // the optimiser's memory is freed here
    SetLocalFrameSize(fn.Frame());
    RegisterRounds(fn, RoundsMode::AfterStages);
}

/*
 * Takes one function from the intermediate file to the point where its optimised triples carry
 * final operand places. The caller fills the function's header first, since its counts size the
 * triple arrays and its settings are put in force globally before any optimiser runs. Stored
 * indices then become pointers, leaves get an offset and a segment, and the jump optimiser and the
 * global optimiser work on the result. Symbol places are read a second time after optimisation, so
 * the leaves follow what the symbols say by then. Releasing the triples comes last, because it
 * empties the pool they live in.
 */
#include "optimiser/back_end.h"

#include "base/arena.h"
#include "base/work_files.h"
#include "module/segments.h"
#include "optimiser/global_opt.h"
#include "optimiser/jump_opt.h"
#include "target/calling_convention.h"
#include "target/core.h"
#include "triples/triple_sets.h"
#include "triples/work_records.h"

// Null means that nobody watches; otherwise it is called twice for each function that relinks
// successfully, after the jump optimiser and after the leaves are refreshed.
BackEndObserver ObserveBackEnd = nullptr;
bool CodegenEnabled = true;

namespace {

// Packs the place into one word, offset in the low half and segment reference in the high half:
// offset 0x12 in segment 0x8003 gives 0x80030012.
void SetLeafPlace(Triple &t, uint16_t offset, uint16_t segmentRef) {
    t.rdata = static_cast<uint32_t>(offset) | static_cast<uint32_t>(segmentRef) << 16;
}

bool IsLocalClass(uint8_t sclass) { return sclass == SC_AUTO || sclass == SC_PARAM; }

} // namespace

// The operators precede the leaves in the file, so the leaves are read only once the operators
// came in completely. A short read returns false with both arrays still allocated, which leaves
// them to ReleaseFunctionTriples.
bool ReadFunctionTriples(BackEndFunction &fn) {
    FunctionTriples &t = fn.triples;
    fn.opCapacity = static_cast<uint16_t>(fn.header.tripleCount + kSpareTriples);
    fn.leafCapacity = static_cast<uint16_t>(fn.header.leafCount + kSpareTriples);
    t.ops = static_cast<Triple **>(AllocOrFail(fn.opCapacity * sizeof(Triple *)));
    t.leaves = static_cast<Triple **>(AllocOrFail(fn.leafCapacity * sizeof(Triple *)));
    t.opCount = fn.header.tripleCount;
    t.leafCount = fn.header.leafCount;
    return ReadTripleArray(IntermediateFile, t.ops, t.opCount, POOL_TRIPLES) == t.opCount &&
           ReadTripleArray(IntermediateFile, t.leaves, t.leafCount, POOL_TRIPLES) == t.leafCount;
}

void ReleaseFunctionTriples(BackEndFunction &fn) {
    FreeMem(fn.triples.ops);
    FreeMem(fn.triples.leaves);
    fn.triples = FunctionTriples{};
    ArenaFree(POOL_TRIPLES);
}

// Besides filling fn and rec, this overwrites the global Opt, so it has to run again for each
// function before that function is optimised. A header without a function gives an empty name and
// zero segments and line.
void RestoreFunctionSettings(BackEndFunction &fn, FuncRec &rec) {
    const FuncHeader &h = fn.header;
    fn.function = h.function;
    fn.level = h.settings.optimizeLevel;
    PutInForce(h.settings);
    rec.level = h.settings.optimizeLevel;
    rec.speed = h.settings.optimizeSpeed;
    // The flag is only ever set here, so rec.flags must arrive with its starting value.
    if (h.flagWord & HeaderFlag::kNoLines) rec.flags |= kFuncNoLines;
    Opt.modDa = (h.flagWord & HeaderFlag::kModDa) != 0;
    Opt.modC2 = (h.flagWord & HeaderFlag::kModC2) != 0;
    Opt.modH2 = (h.flagWord & HeaderFlag::kModH2) != 0;
    Opt.mduF120 = (h.flagWord & HeaderFlag::kMduF120) != 0;
    Opt.mduR515 = (h.flagWord & HeaderFlag::kMduR515) != 0;
    // The function's own data-pointer, hook and GD_JUMP switches, for its entry, exit and copies.
    Opt.modAb2 = (h.flagWord & HeaderFlag::kModAb2) != 0;
    Opt.stubs = (h.flagWord & HeaderFlag::kStubs) != 0;
    Opt.bse = (h.flagWord & HeaderFlag::kBse) != 0;
    Opt.modP2 = h.modP2;
    Opt.modA2 = h.modA2;
    Opt.gdJumpGiven = h.gdJumpGiven != 0;
    Opt.gdJump = h.gdJump;
    Opt.disable = h.disable;
    // Keeps the low three bits, so 9 would become bank 1.
    Opt.registerBank = h.bank & 7;
    Opt.floatFuzzy = h.floatFuzzy;
    Symbol *f = fn.function;
    fn.name = f ? FunctionSegmentName(f) : "";
    fn.dataSegment = f ? f->LocalsSegRef() : 0;
    fn.bitSegment = f ? f->LocalBitsSegRef() : 0;
    fn.codeSegment = f ? f->segRef : 0;
    fn.line = f ? f->srcLine : 0;
}

bool RelinkTriples(BackEndFunction &fn) {
    const FunctionTriples &all = fn.triples;
    for (uint16_t i = 0; i < all.opCount; ++i) {
        Triple &t = *all.ops[i];
        const uint8_t count = t.count;
        // The writer of this run names only triples of the same function.
        if (!LinkOperands(all, t)) {
            ReportTripleError(t);
            return false;
        }
        // Volatility moves up the expression: an operand that stands earlier in the array has
        // already taken over the flags of its own operands.
        if (count >= 1) t.flags |= t.left->flags & kTripleVolatile;
        if (count == 2) t.flags |= t.right->flags & kTripleVolatile;
        switch (t.op) {
        case TO_CASE: {
            Triple *sw = TripleOfIndex(all, t.CaseSwitchIndex());
            // Only the first case fills the switch's right and value; later ones hang on the case
            // directly before them. With a switch at 5 and cases at 8, 9 and 10, the links run 5
            // to 8, 8 to 9, 9 to 10.
            if (sw && !sw->right) {
                sw->right = &t;
                sw->value = static_cast<uint16_t>(t.rdata);
            }
            t.rdata = 0;
            if (i > 0 && all.ops[i - 1]->op == TO_CASE) all.ops[i - 1]->right = &t;
            break;
        }
        case TO_BLOCK:
            if (t.BlockBeginIndex() != 0) { // the end of a block names its begin
                Triple *begin = TripleOfIndex(all, t.BlockBeginIndex());
                if (!begin || begin->op != TO_BLOCK) {
                    ReportTripleError(t);
                    return false;
                }
                // The lref arrives on the end of the block and moves to its begin. A pair without
                // one gets kind 0 at both ends.
                if (t.lref) {
                    begin->lref = t.lref;
                    t.lref = nullptr;
                    t.SetBlockBeginIndex(0);
                } else {
                    begin->kind = 0;
                    t.kind = 0;
                }
            }
            break;
        case TO_FRAME: {
            int16_t amount = t.FrameAmount();
            // With typeSize 4 and localSize 10, entry gets -6 and exit 10, as the parameters count
            // only on exit. Other frame triples keep their stored amount.
            if (t.value == kFrameEntry) amount = static_cast<int16_t>(fn.header.typeSize - fn.header.localSize);
            if (t.value == kFrameExit) amount = static_cast<int16_t>(fn.header.localSize);
            t.SetFrameAmount(amount);
            if (amount == 0) t.kind = 0;
            break;
        }
        default: break;
        }
    }
    return true;
}

void ResolveLeaves(BackEndFunction &fn) {
    for (uint16_t i = 0; i < fn.triples.leafCount; ++i) {
        Triple &t = *fn.triples.leaves[i];
        switch (t.op) {
        case LC_SFR:
        case LC_SBIT:
        case LC_BITADDR:
        case LC_SYMADDR: {
            Symbol *s = t.sym;
            if (!s) break;
            SetLeafPlace(t, s->offset, s->segRef);
            // A function is addressed at the start of its segment, whatever offset its symbol
            // holds.
            if (IsFunctionSymbol(s)) {
                SetLeafPlace(t, 0, s->segRef);
                t.calleeMask = s->type->regMask;
            }
            if (!fn.header.settings.regparms && s->sclass == SC_AUTO && (s->usingOrIndex & kParamNumberBits))
                t.flags &= static_cast<uint8_t>(~kLeafRegisterCandidate);
            if (IsLocalClass(s->sclass)) t.localLeaf = true;
            // Marks the leaf for RefreshLeaves, which passes over leaves without this mark.
            t.mark = 1;
            break;
        }
        case LC_STRING: {
            // A leaf without a literal gets offset 0. Clearing sym also keeps RefreshLeaves away
            // from the leaf, although its op becomes LC_SYMADDR.
            const StringLit *text = static_cast<const StringLit *>(t.lref);
            t.sym = nullptr;
            SetLeafPlace(t, text ? text->offset : 0, static_cast<uint16_t>(GetClassSegment(StringSlot()) | kSegRefBit));
            t.op = LC_SYMADDR;
            break;
        }
        case LC_PARAMSLOT: {
            Symbol *callee = t.sym;
            if (!callee) break;
            const bool bit = t.column == TC_BIT;
            // The block's name stands for its first byte; the slot's offset is the leaf's value.
            SetLeafPlace(t, 0, bit ? callee->LocalBitsSegRef() : callee->LocalsSegRef());
            t.lref = MakeBitByteSegName(FunctionSegmentName(callee), bit);
            t.flags3 |= kLeafNamedByText;
            t.op = LC_SYMADDR;
            break;
        }
        case LC_FRAME: {
            Symbol *s = t.sym;
            if (!s) break; // the frame base of a memory space
            const uint16_t params = fn.header.typeSize, size = fn.header.localSize;
            // The offset counts parameters first. With params 4 and size 10, locals at 4 to 9 move
            // to 0 to 5 and parameters at 0 to 3 move to 6 to 9.
            const uint16_t o = LeafOffset(t);
            // Locals first, then the parameters.
            const uint16_t moved = static_cast<uint16_t>(o >= params ? o - params : o - params + size);
            SetLeafPlace(t, moved, LeafSegmentRef(t));
            // The Symbol's own offset, without the member or element offset of this leaf.
            s->offset = static_cast<uint16_t>(moved - t.value);
            // Several leaves may share a symbol; the stack spaces match none of these tests, so a
            // repeat changes nothing.
            if (s->mspace == MS_IDATA || s->mspace == MS_DATA) s->mspace = MS_STACK_SMALL;
            if (s->mspace == MS_XDATA) s->mspace = MS_STACK_LARGE;
            if (s->mspace == MS_PDATA) s->mspace = MS_STACK_COMPACT;
            t.lref = s->name;
            t.flags3 |= kLeafNamedByText;
            break;
        }
        default: break;
        }
    }
}

void RefreshLeaves(BackEndFunction &fn) {
    const bool extended = TargetCore().WritesExtendedObject() || Opt.objectAdvanced != 0;
    for (uint16_t i = 0; i < fn.triples.leafCount; ++i) {
        Triple &t = *fn.triples.leaves[i];
        // Leaves that optimisation turned into another kind are left alone.
        if (t.kind != kTripleKindLeaf || t.mark != 1 || !t.sym) continue;
        if (t.op != LC_SFR && t.op != LC_SBIT && t.op != LC_BITADDR && t.op != LC_SYMADDR) continue;
        Symbol *s = t.sym;
        uint16_t offset = s->offset, segmentRef = s->segRef;
        if (t.op == LC_SBIT && extended && s->sclass == SC_ABSBIT && !s->BitBase()) segmentRef = 0;
        if (IsFunctionSymbol(s)) {
            t.calleeMask = s->type->regMask;
            offset = 0;
        }
        // An extern function pointer is likewise placed at offset 0.
        if (s->sclass == SC_EXTERN && IsFunctionPointer(s->type)) offset = 0;
        SetLeafPlace(t, offset, segmentRef);
        t.mark = 0;
        t.lref = s->name;
        t.flags3 |= kLeafNamedByText;
    }
}

bool OptimiseFunction(BackEndFunction &fn) {
    // Linking must succeed first, since the later steps follow the operand pointers; on failure
    // the error is already reported and no optimiser runs.
    if (!RelinkTriples(fn)) return false;
    ResolveLeaves(fn);
    fn.header.eepromFlags = ParamBlockFlags(fn.function);
    OptimizeJumps(fn);
    if (ObserveBackEnd) ObserveBackEnd(fn, BackEndStage::Jumps);
    OptimizeFunction(fn);
    RefreshLeaves(fn);
    if (ObserveBackEnd) ObserveBackEnd(fn, BackEndStage::Locations);
    return true;
}

#include "codegen/asm_gen.h"

#include "codegen/asm_builder.h"
#include "codegen/codegen_dispatch.h"
#include "codegen/runtime_helpers.h"
#include "peephole/reg_values.h"
#include "symbols/intrinsics.h"
#include "target/codegen_props.h"
#include "target/core.h"
#include "triples/location_codes.h"
#include "triples/triple_sets.h"

namespace {

constexpr uint8_t kParamValueMark = 1;   // byte 36 of a parameter value
constexpr uint8_t kParamValueHanded = 2; // the value was handed to its PARM triple
constexpr uint8_t kFlags3KeepRegister = 0x08;
constexpr uint8_t kReleaseToPeephole = 0x40;   // property bit: the triple's dying operands are released
constexpr uint8_t kSpaceValueInRegister = 255; // register release: the value is now in that register

// The column's size in bytes as the loop counts stack depths.
uint8_t StackBytes(uint8_t column) {
    static constexpr uint8_t kBytes[TC_COUNT] = {0, 0, 1, 1, 2, 2, 4, 4, 4, 3, 0, 0, 1, 2};
    return column < TC_COUNT ? kBytes[column] : 0;
}

void AddDepth(StackDepths &depths, uint8_t space, int amount) {
    switch (space & kSpaceBits) {
    case MS_IDATA:
    case MS_DATA: depths.idata = static_cast<int16_t>(depths.idata + amount); break;
    case MS_XDATA: depths.xdata = static_cast<int16_t>(depths.xdata + amount); break;
    case MS_PDATA: depths.pdata = static_cast<int16_t>(depths.pdata + amount); break;
    default: break;
    }
}

bool IsLive(const Triple *t) { return t && t->kind == kTripleKindOp && t->op != TO_CASE; }

// Position of the first live operation at or after `from`, or the count when there is none.
uint16_t NextLivePosition(const BackEndFunction &fn, uint16_t from, bool skipMarks) {
    for (uint16_t i = from; i < fn.OpCount(); ++i) {
        const Triple *t = fn.Op(i);
        if (!IsLive(t)) continue;
        if (skipMarks && (t->op == TO_BLOCK || t->op == TO_LINE)) continue;
        return i;
    }
    return fn.OpCount();
}

void ReleaseParamDepth(StackDepths &depths, const Triple *chain) {
    for (const Triple *p = chain; IsOperation(p) && p->op == TO_REGPARM; p = p->right)
        if ((p->flags & kRegParmOnStack) == kRegParmOnStack)
            AddDepth(depths, p->space, -(p->size ? p->size : StackBytes(p->column)));
}

uint16_t GenerateTriple(Triple *t, Triple *next) { return CodegenPortOf(TargetCore()).generate(t, next); }

// An incoming register parameter whose home is in memory is stored there before any other code
// can overwrite its register.
void LookAheadParamStore(BackEndFunction &fn, uint16_t pos) {
    const Triple *p = fn.Op(pos);
    for (uint16_t i = static_cast<uint16_t>(pos + 1); i < fn.OpCount(); ++i) {
        Triple *t = fn.Op(i);
        if (!IsLive(t)) continue;
        if (t->op == TO_FEXIT) return;
        if ((t->op == TO_REGPARM && (t->flags & kRegParmRegisterVariable) && t->right == p) ||
            (t->op == TO_REGVAR && t->right == p))
            return;
        if (t->op == TO_STORE && t->right == p && IsLeaf(t->left) && (t->loc == 0 || t->loc == kCodeNoValue) &&
            (t->loc2 == 0 || t->loc2 == kCodeNoValue)) {
            CodegenPortOf(TargetCore()).storeAhead(t, t);
            t->stackMode |= kStackGeneratedEarly;
            return;
        }
    }
}

// Counts the triple's reads of its operands down; gives the operands whose count reached 0.
struct Dying {
    const Triple *left = nullptr, *right = nullptr;
};
Dying CountUses(Triple &t, const Triple *next) {
    Triple *left = t.left;
    Triple *right = (t.op == TO_MOD && t.column == TC_OFFS && next) ? next->right : t.right;
    const uint8_t c = OperandCount(t);
    Dying dying;
    if (c >= 1 && IsOperation(left) && left->uses && --left->uses == 0) dying.left = left;
    if (c == 2 && IsOperation(right) && right->uses && --right->uses == 0) dying.right = right;
    return dying;
}

// An operand of a generic-pointer compare that is its only user: a pointer comes back only into
// R1..R3, where the other operand is, so the compare pops it into DPL, DPH and R0 or A itself. The
// right operand is (unless the left one, spilled, is made again from its address: a generic
// pointer loaded from DATA that kept its registers is in them at the compare); the left one when
// the right one stays in its registers.
bool IsPoppedByPointerCompare(const Triple &t) {
    const Triple *user = t.lastUser;
    if (t.column != TC_PTR || t.uses != 1 || !user || user->op != TO_CMP || user->column != TC_PTR ||
        user->left == user->right)
        return false;
    if (user->right == &t) {
        const Triple *left = user->left;
        return IsOperation(left) && !(left->mark == kMarkSpilled && IsMadeAgainWhereUsed(*left));
    }
    const Triple *right = user->right;
    return user->left == &t && !(IsOperation(right) && right->mark == kMarkSpilled);
}

// A bit operand of a two-bit operation (&, |, ^, a compare) that is its only user, whose other
// operand is made into the carry after it: popping PSW would overwrite that operand, so the bit
// is popped into B and read as B.7 (the carry's place in PSW). Not when the other operand was
// pushed as well, which comes back through PSW.
bool IsPoppedBesideCarry(const Triple &t) {
    const Triple *user = t.lastUser;
    if (t.column != TC_BIT || t.uses != 1 || !user || user->column != TC_BIT || user->left == user->right) return false;
    if (user->op != TO_AND && user->op != TO_OR && user->op != TO_XOR && user->op != TO_CMP) return false;
    const Triple *other = user->left == &t ? user->right : user->left;
    return !(IsOperation(other) && other->mark == kMarkSpilled);
}

// Whether two columns hold their values in the same bytes: one column, or an integer column and
// its partner of the other signedness (a conditional of an unsigned long whose other arm is a
// long).
bool SameBytesColumns(uint8_t a, uint8_t b) {
    const auto partner = [](uint8_t c) -> uint8_t {
        switch (c) {
        case TC_CHAR: return TC_UCHAR;
        case TC_UCHAR: return TC_CHAR;
        case TC_INT: return TC_UINT;
        case TC_UINT: return TC_INT;
        case TC_LONG: return TC_ULONG;
        case TC_ULONG: return TC_LONG;
        default: return c;
        }
    };
    return a == b || partner(a) == b;
}

// A value whose register other code took while the value was still needed is pushed when it is
// made and popped before its use. A generic pointer loaded from a DATA variable, or the address
// of a variable, is read again from there instead (LoadPtrByte). One branch's value of a conditional
// (the right operand of the joining VALUE) lost its registers only to the other branch's value,
// which is made in the same registers on the other path: it stays (a pushed join is pushed behind
// the join label, where both paths meet: PlaceResult).
void MarkSpilledValues(BackEndFunction &fn) {
    // The value of a conditional's branch that jumps past the joining VALUE must end where the
    // join leaves the value: it is moved there when register assignment placed it elsewhere.
    for (uint16_t i = 0; i < fn.OpCount(); ++i) {
        const Triple &join = *fn.Op(i);
        Triple *branch = join.right;
        if (!IsLive(&join) || join.op != TO_VALUE || !IsOperation(branch) ||
            !SameBytesColumns(join.column, branch->column))
            continue;
        const uint8_t code = RegCode(join);
        if (code && code <= LOC_LAST_REGISTER && LocationMask(code) && RegCode(*branch) != code) branch->loc2 = code;
    }
    for (uint16_t i = 0; i < fn.OpCount(); ++i) {
        Triple &t = *fn.Op(i);
        if (IsMadeAgainWhereUsed(t)) continue;
        const Triple *join = t.lastUser;
        if (join && join->op == TO_VALUE && join->right == &t && RegCode(*join) == RegCode(t)) continue;
        if (TakesPushedValueAtCall(t)) continue;
        const uint8_t code = RegCode(t);
        const bool inRegisters = code <= LOC_LAST_REGISTER && !IsPointerRegisterCode(code) && LocationMask(code);
        if (IsLive(&t) && t.mark == kMarkSpilled && t.stackMode == kStackNone && t.uses && inRegisters)
            t.stackMode = IsPoppedByPointerCompare(t) || IsPoppedBesideCarry(t) ? kStackPushedBit : kStackPushed;
    }
}

// Whether the peephole may release the registers of the operands that die in this triple.
bool ReleasesOperands(const Triple &t) {
    if (Opt.optimizeLevel < kRegisterTrackingLevel) return false;
    // The 80C51MX form of ADD on 16-bit operands keeps its operands' registers.
    if (t.op == TO_ADD && (t.flags2 & kFlags2Multiply16)) return false;
    // A conversion's right operand field holds its target column (low byte) and source column.
    const uint8_t props = t.op == TO_CONV ? CastProps(static_cast<uint8_t>(t.rdata), static_cast<uint8_t>(t.rdata >> 8))
                                          : CodegenProps(t.op, t.column);
    return (props & kReleaseToPeephole) != 0;
}

// The register code that dies with operand `v` of `t` (LOC_UNUSED for none).
uint8_t DyingRegister(const Triple &t, const Triple *v, uint16_t pos, bool isLeft) {
    // A value that was pushed comes back into the registers its reload chooses, which need not
    // be its own: those may hold a later value by now.
    if (!IsOperation(v) || StackingMode(*v) != kStackNone) return LOC_UNUSED;
    uint8_t g = RegCode(*v);
    const bool plainSpace = SpaceOf(t) == 0;
    if (g == LOC_R1R2R3 && ((t.column == TC_PTR && (t.op == TO_ADD || t.op == TO_SUB)) ||
                            (t.op == TO_MOD && t.column == TC_OFFS && plainSpace)))
        g = LOC_POINTER_PAIR;
    if (g == LOC_R1R2R3 && t.op == TO_ADD && t.column == TC_OFFS && plainSpace) return LOC_UNUSED;
    // Values that stay in their registers beyond this triple.
    if (v->op == TO_STORE && IsRegisterVariable(v->left) && RegCode(*v->left) == RegCode(*v)) return LOC_UNUSED;
    if (v->op == TO_REGPARM && (v->flags & kRegParmRegisterVariable) && v->value > pos) return LOC_UNUSED;
    if (v->op == TO_LOAD && IsOperation(v->left) && v->loc == v->left->loc) return LOC_UNUSED;
    if (v->op == TO_REGPARM && (v->flags & kRegParmTransfer)) return LOC_UNUSED;
    // An argument of an intrinsic's routine that already sits in the registers the routine takes
    // it in is handed on there: the call that reads it comes later, with the intrinsic.
    if (t.op == TO_PARM1 || t.op == TO_PARM2 || t.op == TO_PARM3) return LOC_UNUSED;
    // A read of a register variable (location 48) is the variable's register itself.
    if (isLeft && (v->op == TO_REGVAR || (t.op == TO_LOAD && (t.loc == g || t.loc == LOC_REGISTER_VAR))))
        return LOC_UNUSED;
    return g;
}

// Tells the peephole's register tracking which operand registers die with this triple, so that
// a load whose value the triple takes from where it came can go.
void ReleaseDyingOperands(PeepholeState &ph, const Triple &t, const Triple *left, const Triple *right, uint16_t pos) {
    // A store's value dies into memory, where the register tracking follows it itself.
    if ((t.op == TO_STORE || t.op == TO_WRSFR) && t.loc != LOC_UNUSED) return;
    const uint8_t c = OperandCount(t);
    auto release = [&](const Triple *v, bool isLeft) {
        if (!IsOperation(v) || (v->flags3 & kFlags3KeepRegister)) return;
        const uint8_t g = DyingRegister(t, v, pos, isLeft);
        if (g != LOC_UNUSED) MarkRegsLive(ph, ReleasedRegisters(g, SpaceOf(t)), false);
    };
    if (c == 2) release(right, false);
    if (c >= 1) release(left, true);
}

void MarkResultLive(PeepholeState &ph, const Triple &t) {
    const uint8_t code = RegCode(t);
    if (code && code <= LOC_LAST_REGISTER) MarkRegsLive(ph, ReleasedRegisters(code, kSpaceValueInRegister), true);
}

} // namespace

// A generic pointer read from a DATA variable, or the address of a variable, is made again
// where it is used instead of being pushed (LoadPtrByte); not one that its last user reads or
// writes through, whose routine takes the address in R1..R3 as it is.
bool IsMadeAgainWhereUsed(const Triple &t) {
    const bool directLoad = t.op == TO_LOAD && SpaceOf(t) == MS_DATA;
    const Triple *user = t.lastUser;
    const bool accessedThrough =
        user && (user->op == TO_LOAD || user->op == TO_STORE || user->op == TO_ADDTO) && user->left == &t;
    return t.column == TC_PTR && (t.op == TO_VALUE || directLoad) && IsLeaf(t.left) && !accessedThrough;
}

uint16_t AsmGenFunction(BackEndFunction &fn, CodegenWork &work) {
    BuildInto(&work);
    SelectOperandCodeMap();
    SetCodegenFunction(fn.triples.ops, fn.OpCount());
    NoteSourceLabels(work, fn.triples.ops, fn.OpCount());
    if (fn.OpCount() == 0) {
        BuildInto(nullptr);
        return 0;
    }
    MarkSpilledValues(fn);
    uint16_t i = 0;
    for (;;) {
        const uint16_t pos = NextLivePosition(fn, i, false);
        if (pos >= fn.OpCount()) break;
        Triple &t = *fn.Op(pos);
        if (t.op == TO_PARM1 || t.op == TO_PARM2 || t.op == TO_PARM3 || t.op == TO_OP47)
            if (t.left && t.left->stackMode == kParamValueMark) t.left->stackMode = kParamValueHanded;
        if (t.op == TO_REGPARM) {
            if (IsIncomingRegisterParam(t)) LookAheadParamStore(fn, pos);
            if ((t.flags & kRegParmRegisterVariable) && t.stackMode) FatalCannotOptimize(fn);
        }
        uint16_t nextPos = pos;
        Triple *next = &t;
        if (t.op != TO_FEXIT) {
            nextPos = NextLivePosition(fn, static_cast<uint16_t>(pos + 1), true);
            if (nextPos < fn.OpCount()) next = fn.Op(nextPos);
        }
        i = static_cast<uint16_t>(pos + 1);
        if (t.stackMode & kStackGeneratedEarly) continue;

        int depth = 0;
        if (t.op == TO_FRAME && (t.flags4 & kFlags4StructFrame)) depth = -t.FrameAmount();
        // The frame its return-stack routine made holds the link below the function's variables.
        if (t.op == TO_FRAME && t.value == kFrameEntry && ReturnStackOf(t) != RS_ISTK) depth = kReturnStackLinkBytes;
        if (t.op == TO_REGPARM && (t.flags & kRegParmOnStack) == kRegParmOnStack)
            depth = t.size ? 0 : StackBytes(t.column);
        if (depth) AddDepth(work.stackDepths, t.space, depth);
        if ((t.op == TO_CALL || t.op == TO_ICALL) && IsOperation(t.right)) ReleaseParamDepth(work.stackDepths, t.right);
        if (t.op == TO_REGPARM && (t.flags & kRegParmTransfer) && IsOperation(t.left))
            t.left->flags3 |= kFlags3KeepRegister;
        // The block pointer of memset and memchr waits in R1..R3 for the routine's call.
        if (t.op == TO_PARM1 && (t.value == INTR_MEMSET || t.value == INTR_MEMCHR) && IsOperation(t.left))
            t.left->flags3 |= kFlags3KeepRegister;
        const Dying dying = CountUses(t, next);
        const bool release = ReleasesOperands(t);
        // The accumulator-transfer rule may run while a word or pointer STORE is generated.
        work.accTransferAllowed = (OperandProperties(t) & kAccTransferStore) != 0;
        if (release) ReleaseDyingOperands(work.peephole, t, dying.left, dying.right, pos);

        const bool fused = GenerateTriple(&t, next) == 2 && nextPos < fn.OpCount();
        if (fused) i = static_cast<uint16_t>(nextPos + 1);
        if (Opt.optimizeLevel < kRegisterTrackingLevel) continue;
        // The value made is in its registers now, also where the triple left an operand's byte
        // in place (a conversion, a mask that keeps a byte): its loads stay.
        MarkResultLive(work.peephole, t);
        if (fused) MarkResultLive(work.peephole, *next);
        DropDeadLoads(work.peephole, release);
    }
    SetCodegenFunction(nullptr, 0);
    BuildInto(nullptr);
    return fn.OpCount();
}

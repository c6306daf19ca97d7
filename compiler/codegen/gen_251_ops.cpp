// The 80C251 handlers of table 1 beside the stores: word operations on the word registers WR2,
// WR4, WR6 (R2:R3, R4:R5, R6:R7, the high byte first), the sign extensions by MOVS, the word and
// double-word compares by CMP, and the address arithmetic of a generic pointer in R1:WR2. Each
// runs the plain table's handler of its cell where its 80C251 form does not apply.
#include <utility>

#include "codegen/codegen_dispatch.h"
#include "codegen/gen_251.h"
#include "codegen/gen_mx.h"
#include "codegen/gen_operands.h"
#include "codegen/handlers.h"
#include "codegen/memory_access.h"
#include "codegen/runtime_helpers.h"
#include "target/core.h"
#include "triples/location_codes.h"
#include "triples/triple_sets.h"

namespace {

// A word operand of an 80C251 instruction: a word register, a word variable at a direct address,
// or an immediate.
struct WordOperand {
    uint8_t reg = 0; // the word register's kind; 0 for the variable or the immediate
    uint16_t value = 0;
    const Triple *var = nullptr; // the variable leaf read in place
    bool IsImmediate() const { return !reg && !var; }
};

// The operation whose registers hold v's value: v itself, or for a read held by its operand (a
// register variable's read) the operation it reads; null when the value lies elsewhere.
const Triple *HolderOf(const Triple *v) {
    if (!IsOperation(v) || IsPushedForUse(v)) return nullptr;
    const Triple *h = Follow(v);
    if (!IsOperation(h)) return nullptr;
    const uint8_t mode = StackingMode(*h);
    // A value pushed when it was made has been taken back into its registers by the driver.
    if (mode != kStackNone && !(h == v && mode == kStackPushed)) return nullptr;
    return h;
}

// The word register that holds v; 0 when none does (a byte given a register pair lives in its
// first register only).
uint8_t WordRegOf(const Triple *v) {
    const Triple *h = HolderOf(v);
    return h && !IsByteColumn(h->column) ? WordRegister(RegCode(*h)) : 0;
}

// The 16-bit constant of an int operand that is one: a constant leaf, or a VALUE of one kept in
// its registers (read as the immediate, its registers never being needed).
bool IntConstantOf(const Triple *v, uint16_t &k) {
    if (!v || (v->column != TC_INT && v->column != TC_UINT)) return false;
    if (IsOperation(v) && v->op == TO_VALUE && v->stackMode == kStackNone) v = v->left;
    return IsLeaf(v) && ConstOf(v, k);
}

// The sides of an ADD of a generic pointer held in R1:WR2 (either side) and an int constant: the
// constant; false for any other ADD.
bool PointerPlusConstant(const Triple &a, uint16_t &d) {
    if (a.op != TO_ADD || (a.column != TC_PTR && a.column != TC_OFFS)) return false;
    return (IsPointerInDr0(a.left) && IntConstantOf(a.right, d)) ||
           (IsPointerInDr0(a.right) && IntConstantOf(a.left, d));
}

// A triple the loop generates by itself, not as the next triple fused into its operand's (a value
// computed in place, or into the store that uses it).
bool IsGeneratedOnItsOwn(const Triple &user) {
    auto fuses = [](const Triple *v) {
        return IsOperation(v) &&
               (v->loc == LOC_IN_PLACE || v->loc == LOC_INTO_STORE || v->loc == LOC_INTO_STORE_SWAPPED);
    };
    return !fuses(user.left) && !fuses(user.right);
}

// An address step whose code an access through it takes over: a generic pointer held in R1:WR2
// plus a constant d, kept in R1:WR2 (not pushed, not moved on), whose one use is a load, store or
// ADDTO through it (`self` is the step in the function) that makes a value of its own. The
// access reads and writes @DR0+d, so the pointer itself stays in R1:WR2.
bool IsDisplacementStep(const Triple &a, const Triple *self, uint16_t &d) {
    const Triple *user = a.lastUser;
    if (a.stackMode != kStackNone || a.loc != LOC_R1R2R3 || (a.loc2 && a.loc2 != a.loc) || a.uses != 1 || !user ||
        !PointerPlusConstant(a, d))
        return false;
    const bool access = user->op == TO_LOAD || user->op == TO_STORE || user->op == TO_ADDTO;
    return access && user->left == self && user->right != self && !IsHeldByOperand(user->loc) &&
           user->loc != LOC_IN_PLACE && IsGeneratedOnItsOwn(*user);
}

// The operand @DR0+d (@DR0 for d = 0) at the cursor.
void SetAtDr0(uint16_t d) {
    SetOperand(d ? kAtDr0DispKind251 : kAtDr0Kind251);
    if (d) SlotBeforeCursor().value = d;
}

// Whether the current triple's access has an address step left to it (its displacement not yet
// taken).
bool HasDeferredStep() {
    const Triple *d = Gen().deferred;
    return d && d->op == TO_ADD && Gen().current.left == d;
}

// Whether a long constant's VALUE left to the current triple is one of its operands (not yet
// taken).
bool HasDeferredValue() {
    const Triple *d = Gen().deferred;
    return d && d->op == TO_VALUE && (Gen().current.left == d || Gen().current.right == d);
}

// The operand left to the current triple taken over by its form.
void TakeDeferred() {
    if (HasDeferredStep() || HasDeferredValue()) Gen().deferred = nullptr;
}

// An address step that leaves its displacement to the access through it (IsDisplacementStep):
// nothing is generated, the pointer stays in R1:WR2. Not a step made in place inside another
// triple (a call's argument), whose access is no triple of the loop's own.
bool DeferStep251() {
    const Triple *self = Gen().address;
    uint16_t d = 0;
    if (!self || self->index != Gen().current.index || !IsDisplacementStep(*self, self, d)) return false;
    if (Gen().deferred) return false; // one operand left to its user at a time
    Gen().deferred = self;
    Gen().deferredDisplacement = d;
    return true;
}

// A long constant's VALUE whose one use is a long ADD, SUB, AND, OR, XOR or CMP generated on its
// own: nothing is generated, the user reads the constant as its immediate or has it moved into the
// VALUE's registers first (MakeDeferredOperand251).
bool DeferValue251() {
    const Triple *self = Gen().address;
    if (!self || self->index != Gen().current.index || Gen().deferred) return false;
    const Triple &v = *self, *user = v.lastUser;
    const bool longColumn = v.column == TC_LONG || v.column == TC_ULONG;
    if (!longColumn || !IsLeaf(v.left) || v.left->op != LC_CONST || v.uses != 1 || v.stackMode != kStackNone ||
        !DwordRegister251(v.loc) || (v.loc2 && v.loc2 != v.loc) || !user ||
        (user->column != TC_LONG && user->column != TC_ULONG) || !IsGeneratedOnItsOwn(*user) ||
        (user->left == self) == (user->right == self))
        return false;
    const uint8_t op = user->op;
    if (op != TO_ADD && op != TO_SUB && op != TO_AND && op != TO_OR && op != TO_XOR && op != TO_CMP) return false;
    Gen().deferred = self;
    return true;
}

// A constant's VALUE whose one use is the addend of a generic pointer's ADD in R1:WR2 and that
// ADD's result stays there: the ADD reads the constant as its immediate (PointerArith251, or the
// displacement of a step it leaves to its access), so the VALUE needs no code.
bool IsAddendReadAsImmediate(const Triple &v) {
    uint16_t k = 0;
    const Triple *user = v.lastUser;
    if (v.uses != 1 || !user || (v.loc2 && v.loc2 != v.loc) || !IntConstantOf(&v, k) || user->op != TO_ADD ||
        user->column != TC_PTR || user->loc != LOC_R1R2R3 || (user->loc2 && user->loc2 != user->loc))
        return false;
    const Triple *pointer = user->right->index == v.index  ? user->left
                            : user->left->index == v.index ? user->right
                                                           : nullptr;
    return pointer && IsPointerInDr0(pointer);
}

// A word variable an int operation reads in place (a symbol leaf there is the variable at its
// direct address; in a pointer column it would be the symbol's address).
bool IsDirectWordVariable(const Triple *v) {
    const uint8_t column = Gen().current.column;
    return IsFixedVariable(v) && !IsRegisterVariable(v) && (column == TC_INT || column == TC_UINT) &&
           (v->column == TC_INT || v->column == TC_UINT);
}

// v as a word operand: its word register, its variable or its constant; false for anything else.
bool WordOperandOf(const Triple *v, WordOperand &o) {
    o = WordOperand{};
    if (IsDirectWordVariable(v)) {
        o.var = v;
        return true;
    }
    if (IsLeaf(v)) return ConstOf(v, o.value);
    o.reg = WordRegOf(v);
    return o.reg != 0;
}

void SetWordOperand(const WordOperand &o) {
    if (o.reg)
        SetOperand(o.reg);
    else if (o.var)
        LoadByte(o.var);
    else
        SetImmOperand(o.value);
}

void EmitWordOp(uint8_t mnemonic, uint8_t reg, const WordOperand &o) {
    StartOp(mnemonic);
    SetOperand(reg);
    SetWordOperand(o);
}

// The word register the current triple's value is computed into: its own register pair, when the
// value stays there (not moved on to a second location); 0 otherwise.
uint8_t ResultWordReg() {
    const Triple &t = Gen().current;
    if (t.loc2 && t.loc2 != t.loc) return 0;
    return WordRegister(t.loc);
}

// The two-operand word form `m r,right` after `MOV r,left` (not needed when left is in r; with a
// commutative operation, right in r takes left as its operand). False, emitting nothing, when an
// operand or the result is not a word operand, or the right operand sits in the result register
// of an operation that does not commute.
bool WordOp251(uint8_t mnemonic, bool commutative) {
    const Triple &t = Gen().current;
    const uint8_t r = ResultWordReg();
    WordOperand left, right;
    if (!r || !WordOperandOf(t.left, left) || !WordOperandOf(t.right, right)) return false;
    if (left.reg == r) {
        EmitWordOp(mnemonic, r, right);
    } else if (right.reg == r) {
        if (!commutative) return false;
        EmitWordOp(mnemonic, r, left);
    } else {
        EmitWordOp(MN_MOV, r, left);
        EmitWordOp(mnemonic, r, right);
    }
    return true;
}

// CMP left,right for the conditional jump that follows, the left a word register (or a constant
// first moved into WR10), the right a word operand; the jump reads the relation from the flags
// (signed: compare code 5, unsigned 6). False when the compare does not end in such a jump or an
// operand is no word operand, and for the equality tests against a constant that the plain form
// tests more cheaply through A: 0, and outside source mode one below 256; and for the test of one
// bit of an and, which reads the bit in A.
bool CompareWord251(bool isSigned) {
    const Triple &t = Gen().current;
    if (!IsConditionalJump(Gen().next.op) || IsBitTestAnd(t.left)) return false;
    WordOperand left, right;
    if (!WordOperandOf(t.left, left) || !WordOperandOf(t.right, right)) return false;
    constexpr uint16_t kByteLimit = 0x100;
    if (IsEqualityJump(Gen().next.op) && right.IsImmediate() &&
        (right.value == 0 || (right.value < kByteLimit && !TargetCore().Mcs251Source())))
        return false;
    uint8_t reg = left.reg;
    if (!reg) {
        reg = kWr10Kind251;
        EmitWordOp(MN_MOV, reg, left);
    }
    EmitWordOp(MN_CMP, reg, right);
    Gen().compareCode = isSigned && !IsEqualityJump(Gen().next.op) ? kCompareSigned251 : kCompareWordEqual;
    return true;
}

// The byte register that holds a char operation's value; 0 for none.
uint8_t ByteRegOf(const Triple *v) {
    const Triple *h = HolderOf(v);
    if (!h) return 0;
    const uint8_t code = RegCode(*h);
    return code >= 1 && code <= 7 ? OperandCodeMap[code] : 0;
}

// MOVS WRj,Rm: the char in Rm sign-extended into WRj; a constant as its sign-extended immediate.
bool SignExtend(uint8_t reg, const Triple *v) {
    uint16_t c = 0;
    if (IsLeaf(v)) {
        if (!ConstOf(v, c)) return false;
        EmitWordOp(MN_MOV, reg, WordOperand{0, static_cast<uint16_t>(static_cast<int8_t>(c & 0xFF))});
        return true;
    }
    const uint8_t from = ByteRegOf(v);
    if (!from) return false;
    EmitOp(MN_MOVS, reg, from);
    return true;
}

// A long result in R4..R7 (DR4), kept there.
bool ResultInDr4() {
    const Triple &t = Gen().current;
    return t.loc == LOC_R4TO7 && (!t.loc2 || t.loc2 == t.loc) && StackingMode(t) != kStackPushedForUse &&
           StackingMode(t) != kStackPushedForUseLow;
}

// The high word of DR4 made the sign of R6 (the high byte of its low word): MOVS WR4,R6, then
// MOV R5,R4.
void ExtendLowWordSign() {
    EmitOp(MN_MOVS, kWr4Kind251, OK_R0 + 6);
    EmitOp(MN_MOV, OK_R0 + 5, OK_R0 + 4);
}

// ADD WR2,v / SUB WR2,v on the address word of a generic pointer that stays in R1:WR2: the addend
// (either operand of ADD, the right one of SUB) a constant or an int in a word register (a char
// is widened by the plain form).
bool PointerArith251(uint8_t mnemonic) {
    const Triple &t = Gen().current;
    if (t.loc != LOC_R1R2R3 || (t.loc2 && t.loc2 != t.loc)) return false;
    const bool pointerLeft = IsPointerInDr0(t.left);
    if (!pointerLeft && (mnemonic != MN_ADD || !IsPointerInDr0(t.right))) return false;
    const Triple *q = pointerLeft ? t.right : t.left;
    if (IsOperation(q) && q->column != TC_INT && q->column != TC_UINT) return false;
    WordOperand v;
    if (!IntConstantOf(q, v.value) && !WordOperandOf(q, v)) return false;
    EmitWordOp(mnemonic, kWr2Kind251, v);
    return true;
}

// The double-word register that holds a long v; 0 when none does.
uint8_t DwordRegOf(const Triple *v) {
    const Triple *h = HolderOf(v);
    const bool fourBytes = h && (h->column == TC_LONG || h->column == TC_ULONG || h->column == TC_FLOAT);
    return fourBytes ? DwordRegister251(RegCode(*h)) : 0;
}

// The double-word register the current long is computed into (kept there); 0 otherwise.
uint8_t ResultDwordReg() {
    const Triple &t = Gen().current;
    if (t.loc2 && t.loc2 != t.loc) return 0;
    return DwordRegister251(t.loc);
}

// A long operand: its double-word register, a long variable at a direct address (only moved into
// a register: the 80C251 has no arithmetic on a double word in memory), or its constant.
struct DwordOperand {
    uint8_t reg = 0;
    uint32_t value = 0;
    const Triple *var = nullptr;
};

// The constant of a long operand that is one: a constant leaf, or the VALUE of one (kept in its
// registers, or left to its user), read as the immediate.
bool LongConstantOf(const Triple *v, uint32_t &k) {
    if (IsOperation(v) && v->op == TO_VALUE && v->stackMode == kStackNone && v->column != TC_FLOAT) v = v->left;
    if (!IsLeaf(v) || v->op != LC_CONST) return false;
    k = v->ConstBits();
    return true;
}

bool DwordOperandOf(const Triple *v, DwordOperand &o) {
    o = DwordOperand{};
    if (LongConstantOf(v, o.value)) return true;
    const bool direct = SpaceOf(*v) == MS_DATA || SpaceOf(*v) == MS_EDATA;
    if (IsFixedVariable(v) && !IsRegisterVariable(v) && direct && (v->column == TC_LONG || v->column == TC_ULONG)) {
        o.var = v;
        return true;
    }
    o.reg = DwordRegOf(v);
    return o.reg != 0;
}

// The high or low word of a long operand as a word operand.
WordOperand WordOf(const DwordOperand &o, bool high) {
    if (o.reg) return WordOperand{high ? HighWord251(o.reg) : LowWord251(o.reg), 0};
    return WordOperand{0, static_cast<uint16_t>(high ? o.value >> 16 : o.value)};
}

// MOV r,v of a long: one double-word move from a register or a direct variable, a constant whose
// high word is 0 as
// MOV DRk,#data16, any other constant as two word moves.
void MoveDword(uint8_t r, const DwordOperand &v) {
    if (v.reg == r) return;
    if (v.reg) return EmitOp(MN_MOV, r, v.reg);
    if (v.var) {
        StartMov();
        SetOperand(r);
        return LoadByte(v.var);
    }
    if (v.value >> 16 == 0) return EmitWordOp(MN_MOV, r, WordOperand{0, static_cast<uint16_t>(v.value)});
    EmitWordOp(MN_MOV, LowWord251(r), WordOf(v, false));
    EmitWordOp(MN_MOV, HighWord251(r), WordOf(v, true));
}

// ADD or SUB of a constant k to the double word in r: `m DRk,#lo` (the 16-bit immediate widened
// by zeros), then `m WRhi,#hi` for a high word that is not 0. A high word of 0FFFFH with a low word
// that is not 0 makes k a small negative number: the opposite operation by -k, one instruction.
void DwordConstOp251(uint8_t mnemonic, uint8_t r, uint32_t k) {
    constexpr uint32_t kWordMask = 0xFFFF;
    const uint16_t lo = static_cast<uint16_t>(k), hi = static_cast<uint16_t>(k >> 16);
    if (hi == kWordMask && lo != 0)
        return EmitWordOp(mnemonic == MN_ADD ? MN_SUB : MN_ADD, r,
                          WordOperand{0, static_cast<uint16_t>((0u - k) & kWordMask)});
    if (lo != 0) EmitWordOp(mnemonic, r, WordOperand{0, lo});
    if (hi != 0) EmitWordOp(mnemonic, HighWord251(r), WordOperand{0, hi});
}

// The two-operand long form: `m r,right` on the double word (ADD, SUB; a constant by
// DwordConstOp251) or word by word (the logic, which has no double-word form) after `MOV r,left`
// where needed.
bool DwordOp251(uint8_t mnemonic, bool commutative, bool wordwise) {
    const Triple &t = Gen().current;
    const uint8_t r = ResultDwordReg();
    DwordOperand left, right;
    if (!r || !DwordOperandOf(t.left, left) || !DwordOperandOf(t.right, right)) return false;
    const DwordOperand *other = &right;
    if (left.reg != r) {
        if (right.reg == r && commutative) {
            other = &left;
        } else if (right.reg == r) {
            return false;
        }
    }
    // A variable is only moved: the other operand (a commutative operation) is the operation's.
    if (other->var && commutative && !left.var && left.reg != r) other = &left;
    if (other->var) return false;
    TakeDeferred();
    if (left.reg != r && other == &right) MoveDword(r, left);
    if (left.reg != r && other == &left) MoveDword(r, right);
    if (!wordwise) {
        if (other->reg) return EmitOp(mnemonic, r, other->reg), true;
        return DwordConstOp251(mnemonic, r, other->value), true;
    }
    // The logic by word; a constant word that leaves its word as it is (0 to OR or XOR, 0FFFFH to
    // AND) needs no instruction.
    constexpr uint16_t kAllOnes = 0xFFFF;
    const uint16_t keeps = mnemonic == MN_ANL ? kAllOnes : 0;
    for (const bool high : {true, false}) {
        const WordOperand w = WordOf(*other, high);
        if (w.IsImmediate() && w.value == keeps) continue;
        EmitWordOp(mnemonic, high ? HighWord251(r) : LowWord251(r), w);
    }
    return true;
}

// CMP DRk,DRk' or CMP DRk,#k (a constant below 10000H, zero-extended; a larger one from the
// double-word register of its VALUE) for the conditional jump that follows (compare codes as for
// words). In binary mode a long tested against 0 for equality keeps the plain form's MOV A, ORL A
// chain, shorter there, which reads the constant itself.
bool CompareDword251(bool isSigned) {
    const Triple &t = Gen().current;
    if (!IsConditionalJump(Gen().next.op)) return false;
    const uint8_t left = DwordRegOf(t.left);
    DwordOperand right;
    if (!left || !DwordOperandOf(t.right, right) || right.var) return false;
    const bool equality = IsEqualityJump(Gen().next.op);
    constexpr uint32_t kShortLimit = 0x10000;
    if (!right.reg && right.value == 0 && equality && TargetCore().Mcs251Binary()) {
        TakeDeferred(); // the plain zero test reads the constant, not its registers
        return false;
    }
    if (!right.reg && right.value >= kShortLimit) {
        right.reg = DwordRegOf(t.right);
        if (!right.reg) return false;
        MakeDeferredOperand251();
    }
    TakeDeferred();
    if (right.reg)
        EmitOp(MN_CMP, left, right.reg);
    else
        EmitWordOp(MN_CMP, left, WordOperand{0, static_cast<uint16_t>(right.value)});
    Gen().compareCode = isSigned && !equality ? kCompareSigned251 : kCompareWordEqual;
    return true;
}

// MOV r,x of a long at an indirect kind (@DR0, @DR56, with displacement d): the high word at x+d,
// the low word at x+d+2. A result in DR0 overwrites the pointer R1:WR2 that @DR0 reads: its high
// word waits in WR10 until the low word is read.
void LoadDwordAt(uint8_t r, uint8_t at, uint8_t atDisp, uint16_t d) {
    const bool clobbers = at == kAtDr0Kind251 && r == kDr0Kind251;
    const uint8_t high = clobbers ? kWr10Kind251 : HighWord251(r);
    StartMov();
    SetOperand(high);
    SetOperand(d ? atDisp : at);
    if (d) SlotBeforeCursor().value = d;
    StartMov();
    SetOperand(LowWord251(r));
    SetOperand(atDisp);
    SlotBeforeCursor().value = static_cast<uint16_t>(d + kLowWordOffset251);
    if (clobbers) EmitOp(MN_MOV, HighWord251(r), kWr10Kind251);
}

// A plain word or long load of a variable at a fixed address (not stepped, not read where it is
// used): MOV WRj,var or MOV DRk,var for DATA and EDATA, MOV WRj,@DR56 (and @DR56+2 for the low word
// of a long) after MOV DPTR,#var for XDATA, MOV WRj,@DR0 (@DR0+2) after R1:WR2 is pointed at a far
// (HDATA) variable.
bool LoadFixed251(bool dword) {
    const Triple &t = Gen().current;
    const uint8_t r = dword ? ResultDwordReg() : ResultWordReg();
    if (!r || IsSteppedLoad() || IsThroughPointer(Gen().address) || !IsFixedVariable(t.left) ||
        IsRegisterVariable(t.left))
        return false;
    switch (AccessSpace()) {
    case MS_DATA:
    case MS_EDATA:
        StartMov();
        SetOperand(r);
        LoadByte(t.left);
        return true;
    case MS_XDATA:
        PointDptrAt(t.left);
        if (!dword) return EmitOp(MN_MOV, r, kAtDr56Kind251), true;
        LoadDwordAt(r, kAtDr56Kind251, kAtDr56DispKind251, 0);
        return true;
    case MS_HDATA:
        PointDr0AtHdata(t.left);
        if (!dword) return EmitOp(MN_MOV, r, kAtDr0Kind251), true;
        LoadDwordAt(r, kAtDr0Kind251, kAtDr0DispKind251, 0);
        return true;
    default: return false;
    }
}

// A constant step of a long that INC or DEC DRk,#short makes: 0, 1, 2 or 4 either way.
bool IsShortLongStep(const Triple *step) {
    if (!IsLeaf(step) || step->op != LC_CONST) return false;
    const auto k = static_cast<int32_t>(step->ConstBits());
    return k == 0 || k == 1 || k == 2 || k == 4 || k == -1 || k == -2 || k == -4;
}

// Adds the constant leaf `step` to the double word in DR4 or DR0: 0 nothing, 1, 2, 4 INC DRk,#k,
// -1, -2, -4 DEC DRk,#k; any other addend, or another register, is the internal error.
void IncDecLong251(uint8_t dword, const Triple *step) {
    if ((dword != kDr4Kind251 && dword != kDr0Kind251) || !IsShortLongStep(step)) return ReportAsmGenError();
    const auto k = static_cast<int32_t>(step->ConstBits());
    if (k != 0) EmitImm(k < 0 ? MN_DEC : MN_INC, dword, static_cast<uint16_t>(k < 0 ? -k : k));
}

// A long variable stepped where it is read (the post- or pre-add bit of the memory-space byte) by
// a constant IncDecLong251 makes, its value in DR4: read into DR4 (MOV DR4,var; through DPTR or
// R1:WR2 the high word at x, the low word at x+2), stepped, written back; the old value (post-add)
// is kept by PUSH DR4 before the step and POP DR4 after the write. x is @DR0+d through the generic
// pointer in R1:WR2 (d the displacement of an address step left to the load, else 0), @DR0 of a
// far variable R1:WR2 is pointed at, @DR56 of an XDATA variable after MOV DPTR,#var. Other spaces,
// other steps and register variables take the plain form.
bool SteppedLong251() {
    const Triple &t = Gen().current;
    if (!IsSteppedLoad() || (t.column != TC_LONG && t.column != TC_ULONG) || ResultDwordReg() != kDr4Kind251 ||
        IsRegisterVariable(t.left) || !IsShortLongStep(t.right))
        return false;
    uint8_t at = 0, atDisp = 0; // the indirect kinds; 0 for the variable itself
    uint16_t d = 0;
    if (IsThroughDr0(t.left)) {
        d = TakeDisplacement251();
        at = kAtDr0Kind251;
        atDisp = kAtDr0DispKind251;
    } else if (!IsFixedVariable(t.left) || IsThroughPointer(Gen().address)) {
        return false;
    } else if (AccessSpace() == MS_XDATA) {
        PointDptrAt(t.left);
        at = kAtDr56Kind251;
        atDisp = kAtDr56DispKind251;
    } else if (AccessSpace() == MS_HDATA) {
        PointDr0AtHdata(t.left);
        at = kAtDr0Kind251;
        atDisp = kAtDr0DispKind251;
    } else if (AccessSpace() != MS_DATA && AccessSpace() != MS_EDATA) {
        return false;
    }
    if (at) {
        LoadDwordAt(kDr4Kind251, at, atDisp, d);
    } else {
        StartMov();
        SetOperand(kDr4Kind251);
        LoadByte(t.left);
    }
    const bool post = (t.space & kSpacePreAdd) == 0;
    if (post) EmitOp(MN_PUSH, kDr4Kind251);
    IncDecLong251(kDr4Kind251, t.right);
    if (at) {
        StartMov();
        SetOperand(d ? atDisp : at);
        SlotBeforeCursor().value = d;
        SetOperand(kWr4Kind251);
        StartMov();
        SetOperand(atDisp);
        SlotBeforeCursor().value = static_cast<uint16_t>(d + kLowWordOffset251);
        SetOperand(kWr6Kind251);
    } else {
        StartMov();
        LoadByte(t.left);
        SetOperand(kDr4Kind251);
    }
    if (post) EmitOp(MN_POP, kDr4Kind251);
    return true;
}

// A plain word or long load through the generic pointer in R1:WR2 (not stepped): MOV WRj,@DR0+d, for
// a long the high word at @DR0+d and the low word at @DR0+d+2 (d the displacement of an address
// step left to the load, else 0).
bool LoadThroughPointer251(bool dword) {
    const Triple &t = Gen().current;
    const uint8_t r = dword ? ResultDwordReg() : ResultWordReg();
    if (!r || IsSteppedLoad() || !IsThroughDr0(t.left)) return false;
    const uint16_t d = TakeDisplacement251();
    if (dword) return LoadDwordAt(r, kAtDr0Kind251, kAtDr0DispKind251, d), true;
    StartMov();
    SetOperand(r);
    SetAtDr0(d);
    return true;
}

// An outgoing register parameter moved into its word or double-word register by one move: a word
// (a constant 0 in MODBIN is left to the plain form, which clears it through A) or a long.
bool TransferParam251() {
    const Triple &t = Gen().current;
    const Triple *v = t.left;
    if ((t.flags & kRegParmOnStack) != kRegParmTransfer || (t.flags & kRegParmRegisterVariable)) return false;
    if (IsOperation(v) && StackingMode(*v) != kStackNone) return false;
    if (t.column == TC_INT || t.column == TC_UINT || t.column == TC_OFFS2) {
        const uint8_t r = WordRegister(t.loc);
        WordOperand w;
        if (!r || !WordOperandOf(v, w) || (w.IsImmediate() && w.value == 0 && TargetCore().Mcs251Binary()))
            return false;
        if (w.reg != r) EmitWordOp(MN_MOV, r, w);
        return true;
    }
    if (t.column == TC_LONG || t.column == TC_ULONG || t.column == TC_FLOAT) {
        const uint8_t r = DwordRegister251(t.loc);
        DwordOperand d;
        if (!r || !DwordOperandOf(v, d)) return false;
        MoveDword(r, d);
        return true;
    }
    return false;
}

// The memory type into A by MOV A,@DR0+d before the address word overwrites WR2 (MOV WR2,@DR0+d+1),
// then MOV R1,A: a generic pointer read through R1:WR2 into R1:WR2.
void LoadPointerAtDr0(uint16_t d) {
    StartMov();
    SetOperand(OK_A);
    SetAtDr0(d);
    StartMov();
    SetOperand(kWr2Kind251);
    SetAtDr0(static_cast<uint16_t>(d + kAddressWordOffset251));
    EmitOp(MN_MOV, OK_R0 + 1, OK_A);
}

// A generic pointer (the result in R1:WR2) loaded from a variable at a fixed address: MOV R1,var
// and MOV WR2,var+1 for DATA and EDATA; for XDATA the memory type through A (MOVX), then the
// address by MOV WR2,@DR56 (DPTR left at the address word); for a far variable R1:WR2 pointed at
// it, then the load through R1:WR2. Through the generic pointer in R1:WR2 itself (d the
// displacement of an address step left to the load, else 0): LoadPointerAtDr0. A variable
// stepped where it is read (DATA, EDATA, XDATA; the addend an int constant or word register) has
// its address word updated: the pre-step adds to WR2 and writes WR2 back, the post-step forms the
// new address word in WR10 (MOV WR10,WR2, ADD WR10,v) and writes that.
bool LoadPointer251() {
    const Triple &t = Gen().current;
    if (t.loc != LOC_R1R2R3 || (t.loc2 && t.loc2 != t.loc)) return false;
    const bool stepped = IsSteppedLoad();
    WordOperand v;
    if (stepped && ((!IntConstantOf(t.right, v.value) && !WordOperandOf(t.right, v)) || v.reg == kWr2Kind251 ||
                    v.reg == kWr10Kind251))
        return false;
    if (IsThroughDr0(t.left)) {
        if (stepped) return false;
        LoadPointerAtDr0(TakeDisplacement251());
        return true;
    }
    if (IsThroughPointer(Gen().address) || !IsFixedVariable(t.left) || IsRegisterVariable(t.left)) return false;
    auto addressWord = [&] { // the variable's address word as an operand
        if (AccessSpace() == MS_XDATA) return SetOperand(kAtDr56Kind251);
        LoadLongByte(t.left, kAddressWordOffset251);
    };
    switch (AccessSpace()) {
    case MS_DATA:
    case MS_EDATA:
        StartMov();
        SetOperand(OK_R0 + 1);
        LoadByte(t.left);
        StartMov();
        SetOperand(kWr2Kind251);
        addressWord();
        break;
    case MS_XDATA:
        PointDptrAt(t.left);
        EmitOp(MN_MOVX, OK_A, OK_AT_DPTR);
        EmitOp(MN_MOV, OK_R0 + 1, OK_A);
        EmitOp(MN_INC, OK_DPTR);
        EmitOp(MN_MOV, kWr2Kind251, kAtDr56Kind251);
        break;
    case MS_HDATA:
        if (stepped) return false;
        PointDr0AtHdata(t.left);
        LoadPointerAtDr0(0);
        return true;
    default: return false;
    }
    if (!stepped) return true;
    const bool pre = (t.space & kSpacePreAdd) != 0;
    const uint8_t sum = pre ? kWr2Kind251 : kWr10Kind251;
    if (!pre) EmitOp(MN_MOV, kWr10Kind251, kWr2Kind251);
    EmitWordOp(MN_ADD, sum, v);
    StartMov();
    addressWord();
    SetOperand(sum);
    return true;
}

// A two-byte address plus or minus a word: a symbol's address as MOV WRj,#WORD0 sym, then the
// operation with the word; other operands as the word form.
bool Offs2Arith251(uint8_t mnemonic) {
    const Triple &t = Gen().current;
    const uint8_t r = ResultWordReg();
    WordOperand right;
    if (r && IsFixedVariable(t.left) && !IsRegisterVariable(t.left) && WordOperandOf(t.right, right) &&
        right.reg != r) {
        StartMov();
        SetOperand(r);
        LoadAddrWord0(t.left);
        EmitWordOp(mnemonic, r, right);
        return true;
    }
    return WordOp251(mnemonic, mnemonic == MN_ADD);
}

// The one-bit shifts of a word register that are written out in line: up to 3, 4 with SPEED or
// in source mode, up to 7 with SPEED; a longer run is a loop.
bool ShiftsInLine(int n) {
    constexpr int kAlways = 3, kSourceMode = 4;
    return n <= kAlways || Opt.optimizeSpeed || (n == kSourceMode && TargetCore().Mcs251Source());
}

// A word shifted on its result register: MOV WRj,left, then the one-bit shifts SLL, SRA or SRL.
// A constant count of 8 or more moves a byte first (SLL: MOV rhi,rlo, MOV rlo,#0; SRA: MOVS
// WRj,rhi; SRL: MOVZ WRj,rhi); the shifts left are written out when few, else looped on R0, as a
// count that is not a constant is (the count taken into R0 before the value moves, which may
// overwrite the count's register). A left shift by 2..7 of a byte-sized word is the plain form's
// MUL AB.
bool Shift251(Shift kind) {
    const Triple &t = Gen().current;
    const uint8_t r = ResultWordReg();
    constexpr uint16_t kWordBitsCount = 16, kByteShift = 8, kFirstMulShift = 2, kLastMulShift = 7;
    WordOperand left;
    uint16_t k = 0;
    const bool constant = ConstOf(t.right, k);
    if (!r || !WordOperandOf(t.left, left) || (constant && (k == 0 || k >= kWordBitsCount))) return false;
    if (constant && kind == Shift::Left && k >= kFirstMulShift && k <= kLastMulShift && IsByteSizedOperand(t.left))
        return false;
    const bool byteMove = constant && k >= kByteShift;
    const int n = byteMove ? k - kByteShift : k;
    const bool looped = !constant || !ShiftsInLine(n);
    if (!constant) MovePartTo(OK_R0, t.right, Part::Only);
    if (left.reg != r) EmitWordOp(MN_MOV, r, left);
    const uint8_t high = static_cast<uint8_t>(OK_R0 + 2 * (r - OK_WR0)), low = static_cast<uint8_t>(high + 1);
    if (byteMove) {
        if (kind == Shift::Left) {
            EmitOp(MN_MOV, high, low);
            EmitImm(MN_MOV, low, 0);
        } else {
            EmitOp(kind == Shift::RightSigned ? MN_MOVS : MN_MOVZ, r, high);
        }
    }
    const uint8_t step = kind == Shift::Left ? MN_SLL : kind == Shift::RightSigned ? MN_SRA : MN_SRL;
    if (!looped) {
        for (int i = 0; i < n; ++i) EmitOp(step, r);
    } else if (n > 0 || !constant) {
        if (constant) EmitImm(MN_MOV, OK_R0, static_cast<uint16_t>(n));
        CountedLoopOnR0(constant, [step, r] { EmitOp(step, r); }); // the shift loop on the word register
    }
    return true;
}

// The int product or unsigned quotient by the 80C251's word instructions: the operands placed as
// for the int routines (the first in WR6, the second in WR4), then MUL WR4,WR6 (the product in
// DR4, its low word in WR6) or DIV WR6,WR4 (the quotient in WR6, the remainder in WR4).
void MulDivWords251(const Triple *first, const Triple *second, uint8_t mnemonic) {
    PlaceIntArgs(first, second);
    if (mnemonic == MN_MUL)
        EmitOp(MN_MUL, kWr4Kind251, kWr6Kind251);
    else
        EmitOp(MN_DIV, kWr6Kind251, kWr4Kind251);
    StorePair(Gen().current.op == TO_MOD ? LOC_R4R5 : LOC_R6R7);
}

// x += v on a word in memory through WR10: MOV WR10,x, ADD WR10,v, MOV x,WR10, with x the word
// at @DR0+d (through a generic pointer in R1:WR2, d the displacement of an address step left to
// the access, else 0), at @DR0 (a far variable R1:WR2 is pointed at), at @DR56
// after MOV DPTR,#var (XDATA), or the variable itself (EDATA; DATA in source mode, where a step by
// 1 or -1 stays the plain INC form).
bool AddToWord251() {
    const Triple &t = Gen().current;
    const Triple *var = t.left;
    WordOperand v;
    if (!WordOperandOf(t.right, v)) return false;
    uint8_t at = 0; // the indirect kind, 0 for the variable itself
    uint16_t d = 0;
    if (IsThroughDr0(var)) {
        d = TakeDisplacement251();
        at = kAtDr0Kind251;
    } else if (!IsFixedVariable(var) || IsRegisterVariable(var)) {
        return false;
    } else if (AccessSpace() == MS_XDATA) {
        PointDptrAt(var);
        at = kAtDr56Kind251;
    } else if (AccessSpace() == MS_HDATA) {
        // R1:WR2 takes the far variable's address: an addend there is left to the plain form.
        if (v.reg == kWr2Kind251) return false;
        PointDr0AtHdata(var);
        at = kAtDr0Kind251;
    } else if (AccessSpace() == MS_DATA) {
        const bool step = v.IsImmediate() && (v.value == 1 || v.value == 0xFFFF);
        if (!TargetCore().Mcs251Source() || step) return false;
    } else if (AccessSpace() != MS_EDATA) {
        return false;
    }
    auto memory = [&] {
        if (at == kAtDr0Kind251) return SetAtDr0(d);
        if (at) return SetOperand(at);
        LoadByte(var);
    };
    StartMov();
    SetOperand(kWr10Kind251);
    memory();
    EmitWordOp(MN_ADD, kWr10Kind251, v);
    StartMov();
    memory();
    SetOperand(kWr10Kind251);
    return true;
}

// p += v on a generic-pointer variable: its address word (bytes 1 and 2) through WR10, at @DR0+d+1
// (the variable reached through a generic pointer in R1:WR2, d the displacement of an address step
// left to the access, else 0; or a far variable R1:WR2 is pointed at), at @DR56 after MOV DPTR,#var+1 (XDATA), or the variable itself at offset 1 (DATA, EDATA).
// The addend an int.
bool AddToPointer251() {
    const Triple &t = Gen().current;
    const Triple *var = t.left;
    WordOperand v;
    if (!t.right || (t.right->column != TC_INT && t.right->column != TC_UINT) || !WordOperandOf(t.right, v))
        return false;
    uint8_t at = 0; // the indirect kind, 0 for the variable itself
    uint16_t d = 0;
    if (IsThroughDr0(var)) {
        d = TakeDisplacement251();
        at = kAtDr0DispKind251;
    } else if (!IsFixedVariable(var) || IsRegisterVariable(var)) {
        return false;
    } else if (AccessSpace() == MS_XDATA) {
        StartMov();
        SetOperand(OK_DPTR);
        LoadAddressImm(var, 1);
        at = kAtDr56Kind251;
    } else if (AccessSpace() == MS_HDATA) {
        if (v.reg == kWr2Kind251) return false;
        PointDr0AtHdata(var);
        at = kAtDr0DispKind251;
    } else if (AccessSpace() != MS_DATA && AccessSpace() != MS_EDATA) {
        return false;
    }
    auto addressWord = [&] {
        if (!at) return LoadLongByte(var, 1);
        SetOperand(at);
        if (at == kAtDr0DispKind251) SlotBeforeCursor().value = static_cast<uint16_t>(d + kAddressWordOffset251);
    };
    StartMov();
    SetOperand(kWr10Kind251);
    addressWord();
    EmitWordOp(MN_ADD, kWr10Kind251, v);
    StartMov();
    addressWord();
    SetOperand(kWr10Kind251);
    return true;
}

} // namespace

bool IsPointerInDr0(const Triple *v) {
    const Triple *h = HolderOf(v);
    return h && h->column == TC_PTR && RegCode(*h) == LOC_R1R2R3;
}

bool IsThroughDr0(const Triple *var) { return IsPointerInDr0(var) || (HasDeferredStep() && var == Gen().deferred); }

uint16_t TakeDisplacement251() {
    if (!HasDeferredStep()) return 0;
    Gen().deferred = nullptr;
    return Gen().deferredDisplacement;
}

bool HasDeferredOperand251() { return HasDeferredStep() || HasDeferredValue(); }

void CheckDeferredOperand251(const Triple &t) {
    const Triple *d = Gen().deferred;
    if (!d || !d->lastUser || d->lastUser->index >= t.index) return;
    Gen().deferred = nullptr;
    ReportAsmGenError(); // its user went by without taking it
}

uint8_t DwordRegOf251(const Triple *v) { return DwordRegOf(v); }

uint8_t WordRegOf251(const Triple *v) { return WordRegOf(v); }

void MakeDeferredOperand251() {
    if (HasDeferredValue()) {
        const Triple *v = Gen().deferred;
        Gen().deferred = nullptr;
        return MoveDword(DwordRegister251(v->loc), DwordOperand{0, v->left->ConstBits()});
    }
    if (!HasDeferredStep()) return;
    const bool pointer = Gen().deferred->column == TC_PTR;
    const uint16_t d = TakeDisplacement251();
    if (pointer) return EmitWordOp(MN_ADD, kWr2Kind251, WordOperand{0, d});
    // The offset routines take the displacement in DPTR.
    StartMov();
    SetOperand(OK_DPTR);
    SetImmOperand(d);
}

void GenAddWord251() {
    if (!WordOp251(MN_ADD, true)) GenPlainCell();
}
void GenSubWord251() {
    if (!WordOp251(MN_SUB, false)) GenPlainCell();
}
void GenAndWord251() {
    if (!WordOp251(MN_ANL, true)) GenPlainCell();
}
void GenOrWord251() {
    if (!WordOp251(MN_ORL, true)) GenPlainCell();
}
void GenXorWord251() {
    if (!WordOp251(MN_XRL, true)) GenPlainCell();
}

void GenCmpWord251() {
    if (!CompareWord251(true)) GenPlainCell();
}
void GenCmpUword251() {
    if (!CompareWord251(false)) GenPlainCell();
}

void GenRetWord251() {
    const Triple *v = Gen().current.left;
    const uint8_t reg = WordRegOf(v);
    if (!reg) return GenPlainCell();
    if (reg != kWr6Kind251) EmitOp(MN_MOV, kWr6Kind251, reg);
    KeepReturnRegisters(RegR(6) | RegR(7));
}

void GenValueWord251() {
    const Triple &t = Gen().current;
    if (IsAddendReadAsImmediate(t)) return;
    const uint8_t r = ResultWordReg();
    WordOperand v;
    if (!TargetCore().Mcs251Source() || !r || !WordOperandOf(t.left, v)) return GenPlainCell();
    if (v.reg != r) EmitWordOp(MN_MOV, r, v);
}

void GenCharToWord251() {
    const uint8_t r = ResultWordReg();
    if (!r || !SignExtend(r, Gen().current.left)) GenPlainCell();
}

void GenCharToLong251() {
    if (!ResultInDr4() || !SignExtend(kWr6Kind251, Gen().current.left)) return GenPlainCell();
    ExtendLowWordSign();
}

void GenWordToLong251() {
    const uint8_t reg = WordRegOf(Gen().current.left);
    if (!ResultInDr4() || !reg) return GenPlainCell();
    if (reg != kWr6Kind251) EmitOp(MN_MOV, kWr6Kind251, reg);
    ExtendLowWordSign();
}

void GenAddPtr251() {
    if (!DeferStep251() && !PointerArith251(MN_ADD)) GenPlainCell();
}
void GenSubPtr251() {
    if (!PointerArith251(MN_SUB)) GenPlainCell();
}

void GenLoadWord251() {
    if (!LoadFixed251(false) && !LoadThroughPointer251(false)) GenPlainCell();
}
void GenLoadLong251() {
    if (!SteppedLong251() && !LoadFixed251(true) && !LoadThroughPointer251(true)) GenPlainCell();
}
void GenLoadFloat251() {
    MarkFloatUsed();
    if (!LoadFixed251(true) && !LoadThroughPointer251(true)) GenPlainCell();
}
void GenLoadPtr251() {
    if (!LoadPointer251()) GenPlainCell();
}
void GenValueLong251() {
    if (DeferValue251()) return;
    const uint8_t r = ResultDwordReg();
    DwordOperand v;
    if (!r || !DwordOperandOf(Gen().current.left, v)) return GenPlainCell();
    MoveDword(r, v);
}
void GenValueFloat251() {
    MarkFloatUsed();
    GenValueLong251();
}
void GenValuePtr251() {
    const Triple &t = Gen().current;
    const bool own = t.loc == LOC_R1R2R3 && (!t.loc2 || t.loc2 == t.loc);
    if (!TargetCore().Mcs251Source() || !own || !IsFixedVariable(t.left) || IsRegisterVariable(t.left))
        return GenPlainCell();
    StartMov();
    SetOperand(OK_R0 + 1);
    LoadAddrTag(t.left);
    StartMov();
    SetOperand(kWr2Kind251);
    LoadAddrWord0(t.left);
}
void GenAddLong251() {
    if (!DwordOp251(MN_ADD, true, false)) GenPlainCell();
}
void GenAddOffset251() {
    if (!DeferStep251()) GenPlainCell();
}
void GenAddOffs2_251() {
    if (!Offs2Arith251(MN_ADD)) GenPlainCell();
}
void GenSubLong251() {
    if (!DwordOp251(MN_SUB, false, false)) GenPlainCell();
}
void GenSubOffs2_251() {
    if (!Offs2Arith251(MN_SUB)) GenPlainCell();
}
void GenDivWord251() { MulDivWords251(LeftOperand(), RightOperand(), MN_DIV); }
void GenMulWord251() {
    const Triple *l = Gen().current.left, *r = Gen().current.right;
    if (IsByteColumn(l->column) || IsByteColumn(r->column)) return GenPlainCell();
    // The product does not depend on the order: operands already in the other pair are exchanged.
    if (WordRegOf(l) == kWr4Kind251 || WordRegOf(r) == kWr6Kind251) std::swap(l, r);
    MulDivWords251(l, r, MN_MUL);
}
void GenShrInt251() {
    if (!Shift251(Shift::RightSigned)) GenPlainCell();
}
void GenShrUint251() {
    if (!Shift251(Shift::Right)) GenPlainCell();
}
void GenShlWord251() {
    if (!Shift251(Shift::Left)) GenPlainCell();
}
void GenAndLong251() {
    if (!DwordOp251(MN_ANL, true, true)) GenPlainCell();
}
void GenOrLong251() {
    if (!DwordOp251(MN_ORL, true, true)) GenPlainCell();
}
void GenXorLong251() {
    if (!DwordOp251(MN_XRL, true, true)) GenPlainCell();
}
void GenNegWord251() {
    const uint8_t r = ResultWordReg();
    if (!TargetCore().Mcs251Source() || !r || WordRegOf(Gen().current.left) != r) return GenPlainCell();
    // The two's complement in place: every bit flipped, then one added.
    EmitWordOp(MN_XRL, r, WordOperand{0, 0xFFFF});
    EmitWordOp(MN_ADD, r, WordOperand{0, 1});
}
void GenCplWord251() {
    const uint8_t r = ResultWordReg();
    if (!r || WordRegOf(Gen().current.left) != r) return GenPlainCell();
    EmitWordOp(MN_XRL, r, WordOperand{0, 0xFFFF});
}
void GenCmpLong251() {
    if (!CompareDword251(true)) GenPlainCell();
}
void GenCmpUlong251() {
    if (!CompareDword251(false)) GenPlainCell();
}
void GenAddToWord251() {
    if (!AddToWord251()) GenPlainCell();
}
void GenAddToPtr251() {
    if (!AddToPointer251()) GenPlainCell();
}
void GenRegParm251() {
    if (!TransferParam251()) GenPlainCell();
}
void GenLongToWord251() {
    const uint8_t r = ResultWordReg(), from = DwordRegOf(Gen().current.left);
    if (!r || !from) return GenPlainCell();
    if (LowWord251(from) != r) EmitOp(MN_MOV, r, LowWord251(from));
}
void GenPtrToWord251() {
    // The address word of a symbol's address that a VALUE holds where it is used.
    const Triple *v = Gen().current.left;
    const uint8_t r = ResultWordReg();
    if (!TargetCore().Mcs251Source() || !r || !IsOperation(v) || v->op != TO_VALUE ||
        RegCode(*v) != kCodeHeldByOperand || !IsFixedVariable(v->left) || IsRegisterVariable(v->left))
        return GenPlainCell();
    StartMov();
    SetOperand(r);
    LoadAddrWord0(v->left);
}
void GenBitToLong251() {
    const Triple *v = Gen().current.left;
    const Triple *h = HolderOf(v);
    if (!TargetCore().Mcs251Source() || !ResultInDr4() || !h || RegCode(*h) != LOC_CARRY) return GenPlainCell();
    // The bit in the carry goes into bit 0 of R7 through A; the other bytes are cleared.
    EmitWordOp(MN_MOV, kWr4Kind251, WordOperand{});
    EmitImm(MN_MOV, OK_R0 + 6, 0);
    EmitOp(MN_CLR, OK_A);
    EmitOp(MN_RLC, OK_A);
    EmitOp(MN_MOV, OK_R0 + 7, OK_A);
}

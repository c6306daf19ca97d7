// Multiplication through the target's arithmetic units: the int product through the 80C517
// multiply/divide unit (in line, or through its ?C?MD registers with ECO51), the R515 unit, or the
// ?C?IMUL routine; and the long product of two values that fit in an int through ?C?LIMUL.
#include "codegen/arith_units.h"

#include <initializer_list>

#include "codegen/gen_operands.h"
#include "codegen/handlers.h"
#include "codegen/runtime_helpers.h"
#include "codegen/wide_values.h"
#include "peephole/reg_values.h"
#include "target/core.h"
#include "target/registers.h"
#include "triples/location_codes.h"
#include "triples/triple_sets.h"

namespace {

constexpr int32_t kIntMin = -32768, kIntMax = 32767;

void MoveReg(uint8_t to, uint8_t from) { EmitOp(MN_MOV, to, from); }

// MOV ?C?MDk,Rn or MOV Rn,?C?MDk: an arithmetic-unit register reached by its runtime symbol.
void MoveToUnitSymbol(uint16_t routine, uint8_t reg) {
    StartMov();
    SetRuntimeOperand(routine);
    SetOperand(reg);
}
void MoveFromUnitSymbol(uint8_t reg, uint16_t routine) {
    StartMov();
    SetOperand(reg);
    SetRuntimeOperand(routine);
}

// The operands in R6/R7 (multiplicand) and R4/R5 (multiplier) written into the unit: the low
// bytes first, the multiplier's high byte last (it starts the unit).
void LoadUnitBySymbol() {
    MoveToUnitSymbol(RT_MD0, OK_R0 + 5);
    MoveToUnitSymbol(RT_MD4, OK_R0 + 7);
    MoveToUnitSymbol(RT_MD1, OK_R0 + 4);
    MoveToUnitSymbol(RT_MD5, OK_R0 + 6);
}

// The 80C517 unit at its own registers: four NOPs cover its multiply time; the product's low
// bytes come back in MD0 and MD1, and reading MD3 ends the operation.
void MultiplyInUnit517() {
    MoveReg(OK_MD0 + 0, OK_R0 + 5);
    MoveReg(OK_MD0 + 4, OK_R0 + 7);
    MoveReg(OK_MD0 + 1, OK_R0 + 4);
    MoveReg(OK_MD0 + 5, OK_R0 + 6);
    // The unit's loads end the record; loads that died before them may go now.
    StartOp(kMnemonicNone);
    if (Opt.optimizeLevel >= kRegisterTrackingLevel) DropDeadLoads(BuiltPeephole(), true);
    for (int k = 0; k < 4; ++k) EmitOp(MN_NOP);
    DefineLabel(NewCodeLabel());
    MoveReg(OK_R0 + 7, OK_MD0 + 0);
    MoveReg(OK_R0 + 6, OK_MD0 + 1);
    // Reading MD3 ends the unit's operation although A is not used: the read must stay.
    MoveReg(OK_A, OK_MD0 + 3);
    BuiltRec().op[1].flags |= kOpndTripleBit1;
}

// The unit through the ?C?MD symbols, with the wait routine of its multiply time.
void MultiplyBySymbol(uint16_t wait, bool labelBeforeLastRead) {
    LoadUnitBySymbol();
    CallRuntimeRoutine(wait);
    MoveFromUnitSymbol(OK_R0 + 7, RT_MD0);
    MoveFromUnitSymbol(OK_R0 + 6, RT_MD1);
    if (labelBeforeLastRead) DefineLabel(NewCodeLabel());
    MoveFromUnitSymbol(OK_A, RT_MD3);
}

// A constant leaf's value as a signed 32-bit number.
bool ConstValue(const Triple *v, int32_t &value) {
    if (!IsLeaf(v) || v->op != LC_CONST) return false;
    value = static_cast<int32_t>(v->ConstBits());
    return true;
}

// True for a four-byte operand whose value fits in an int: a char, unsigned char or int widened
// to long, or a constant from -32768 to 32767 (also as the value a VALUE triple loads). Its low
// two bytes are then that int.
bool IsIntValued(const Triple *v) {
    int32_t value = 0;
    const Triple *c = IsOperation(v) && v->op == TO_VALUE ? v->left : v;
    if (ConstValue(c, value)) return value >= kIntMin && value <= kIntMax;
    if (!IsOperation(v) || v->op != TO_CONV) return false;
    const uint8_t from = static_cast<uint8_t>(v->rdata >> 8);
    return from == TC_INT || from == TC_CHAR || from == TC_UCHAR;
}

// The low word (bytes 2 and 3) of a four-byte operand into R(first), R(first + 1).
void MoveLowWord(const Triple *v, uint8_t first) {
    for (int k = 2; k < 4; ++k) {
        StartMov();
        SetOperand(static_cast<uint8_t>(OK_R0 + first + k - 2));
        LoadLongByte(v, k);
    }
}

// The registers an operand's value occupies (none for a constant or a value read from memory); a
// read of a register variable occupies the variable's register.
RegMask SourceRegisters(const Triple *v) {
    v = Follow(v);
    return IsOperation(v) ? LocationMask(RegCode(*v)) : RegMask{0};
}

// An unsigned operand of at most 16 bits, zero-extended into the pair R(high), R(high + 1): a byte
// value with a zero high byte, a word value, or the low word of a four-byte value (a constant, or
// a widening conversion that another use keeps).
void MoveUnsignedWord(const Triple *v, uint8_t high) {
    const uint8_t c = v->column;
    if (c == TC_CHAR || c == TC_UCHAR) {
        if (!IsOperation(v) || RegCode(*v) != high + 1)
            MovePartTo(static_cast<uint8_t>(OK_R0 + high + 1), v, Part::Only);
        return EmitImm(MN_MOV, static_cast<uint8_t>(OK_R0 + high), 0);
    }
    if (c == TC_INT || c == TC_UINT) return MoveToPair(v, high == 6 ? LOC_R6R7 : LOC_R2R3);
    // A four-byte value keeps its low word in the pair when it sits in the matching group.
    if (LongGroupOf(v) != (high == 6 ? kGroupR4 : kGroupR0)) MoveLowWord(v, high);
}

} // namespace

bool MultiplyUnsignedWords() {
    if (!(Gen().current.flags2 & kFlags2Multiply16)) return false;
    // The words go to R6/R7 and R2/R3 (the product is commutative): the assignment and order
    // chosen so that no move overwrites an operand not yet read.
    constexpr RegMask kHighPair = RegR(6) | RegR(7), kLowPair = RegR(2) | RegR(3);
    const Triple *l = Gen().current.left, *r = Gen().current.right;
    const Triple *first = nullptr, *second = nullptr; // `first` is moved first
    uint8_t firstHigh = 0;
    // An operand already in R6/R7 (or R4..R7) is tried there first.
    const bool rightHigh = (SourceRegisters(r) & kHighPair) && !(SourceRegisters(l) & kHighPair);
    for (const Triple *toHigh : {rightHigh ? r : l, rightHigh ? l : r}) {
        const Triple *toLow = toHigh == l ? r : l;
        if (!(SourceRegisters(toLow) & kHighPair)) {
            first = toHigh, second = toLow, firstHigh = 6;
            break;
        }
        if (!(SourceRegisters(toHigh) & kLowPair)) {
            first = toLow, second = toHigh, firstHigh = 2;
            break;
        }
    }
    if (!first) {
        ReportAsmGenError();
        return true;
    }
    MoveUnsignedWord(first, firstHigh);
    MoveUnsignedWord(second, firstHigh == 6 ? 2 : 6);
    // The high words of both operands are zero.
    EmitOp(MN_CLR, OK_A);
    for (int reg : {0, 1, 4, 5}) EmitOp(MN_MOV, static_cast<uint8_t>(OK_R0 + reg), OK_A);
    CallRoutineVariant(RT_LMUL, {RT_LMULDA, RT_LMUL_F120, RT_LMULR515, RT_LMUL517});
    return true;
}

void MultiplyPlacedInts() {
    if (CodegenArithUnit517() && !TargetCore().HasMduEco51()) return MultiplyInUnit517();
    if (CodegenArithUnit517()) return MultiplyBySymbol(RT_WAIT24, true);
    if (TargetCore().HasMduR515()) return MultiplyBySymbol(RT_WAIT11, false);
    CallRuntimeRoutine(TargetCore().HasMduF120() ? RT_IMUL_F120 : RT_IMUL);
}

bool MultiplyIntValuedLongs() {
    const Triple *l = Gen().current.left, *r = Gen().current.right;
    if (!IsIntValued(l) || !IsIntValued(r)) return false;
    // The operand already in R4..R7 keeps its low word in R6/R7; the other one goes to R4/R5
    // first, so that neither overwrites the other.
    const Triple *first = LongGroupOf(r) == kGroupR4 ? r : l;
    const Triple *second = first == l ? r : l;
    MoveLowWord(second, 4);
    if (LongGroupOf(first) != kGroupR4) MoveLowWord(first, 6);
    CallRoutineVariant(RT_LIMUL, {RT_LIMULDA, RT_LIMUL_F120, RT_LIMULR515, RT_LIMUL517});
    return true;
}

// Conversions between type columns (the cast cells of the dispatch tables): to and from BIT,
// widening and narrowing of integers, the float conversions through the run-time routines, and
// the generic-pointer and OFFS conversions. The operand is the cast operand copy (Gen().current.left).
#include "codegen/gen_operands.h"
#include "codegen/handlers.h"
#include "codegen/runtime_helpers.h"
#include "codegen/wide_values.h"
#include "module/segments.h"
#include "target/core.h"
#include "triples/location_codes.h"
#include "triples/triple_sets.h"

namespace {

constexpr uint8_t kAllOnes = 0xFF;
constexpr uint8_t kFloatMagnitude = 0x7F; // all bits of a float's high byte but the sign
constexpr uint8_t kFloatOneHigh = 0x3F;   // 1.0 is 3F800000H: high byte 3FH, next byte 80H

const Triple *Source() { return Gen().current.left; }

bool NoResult() {
    const uint8_t code = Gen().current.loc;
    return code == 0 || code == LOC_UNUSED || code == LOC_NO_VALUE || code == kCodeHeldByOperand;
}

// The register kind of the byte result, 0 (after the report) when there is none.
uint8_t ByteResult() {
    const uint8_t code = Gen().current.loc;
    if (code >= kOperandCodes || OperandCodeMap[code] == 0 || code == LOC_CARRY) {
        ReportAsmGenError();
        return 0;
    }
    return OperandCodeMap[code];
}

// The register kinds of a word result (high, low).
bool WordResult(uint8_t &high, uint8_t &low) {
    const uint8_t code = Gen().current.loc;
    if (code == LOC_DPTR || code == LOC_LAST_REGISTER) {
        high = OK_DPH;
        low = OK_DPL;
        return true;
    }
    if (code == LOC_R2R3 || code == LOC_R4R5 || code == LOC_R6R7) {
        high = OperandCodeMap[code];
        low = OperandCodeMap[code + 1];
        return true;
    }
    ReportAsmGenError();
    return false;
}

// The four-byte result group, kGroupR4 when the value is not kept.
uint8_t LongResult() {
    const uint8_t code = Gen().current.loc;
    if (code == kGroupR4 || code == kGroupR0) return code;
    if (!NoResult()) ReportAsmGenError();
    return 0;
}

uint8_t GroupReg(uint8_t group, int k) { return OperandCodeMap[group + k]; }

// The register kind an operation operand's byte sits in (k as for LoadLongByte of the value's
// own width: 0 the only or high byte, 1 the low byte), 0 for leaves and values elsewhere.
uint8_t OperandReg(const Triple *v, int k) {
    if (!IsOperation(v)) return 0;
    const uint8_t code = RegCode(*v);
    if (code == LOC_DPTR) return k ? OK_DPL : OK_DPH;
    if (code + k >= kOperandCodes || code == 0) return 0;
    return OperandCodeMap[code + k];
}

void Move(uint8_t to, void (*load)(const Triple *), const Triple *v) {
    StartMov();
    SetOperand(to);
    load(v);
}

void MoveImm(uint8_t to, uint8_t value) {
    StartMov();
    SetOperand(to);
    SetImmOperand(value);
}

// The pointer register, and how a byte is read through it, of a value that lies in memory.
struct PointerRead {
    uint8_t reg, mnemonic, indirect;
};
bool PointerReadOf(const Triple *v, PointerRead &r) {
    if (!IsThroughPointer(v)) return false;
    switch (RegCode(*v)) {
    case LOC_DPTR_CODE: r = {OK_DPTR, MN_MOVC, OK_AT_A_DPTR}; return true;
    case LOC_DPTR_XDATA:
    case LOC_DPTR_LOADED: r = {OK_DPTR, MN_MOVX, OK_AT_DPTR}; return true;
    case LOC_R0_PDATA:
    case LOC_R0_PDATA_LOADED: r = {OK_R0, MN_MOVX, OK_AT_R0}; return true;
    case LOC_R1_PDATA:
    case LOC_R1_PDATA_LOADED: r = {OK_R0 + 1, MN_MOVX, OK_AT_R1}; return true;
    case LOC_R0_DATA:
    case LOC_R0_DATA_LOADED: r = {OK_R0, MN_MOV, OK_AT_R0}; return true;
    default: r = {OK_R0 + 1, MN_MOV, OK_AT_R1}; return true;
    }
}

// A value that lies in memory at its pointer register: bytes `first` to `last` (0 the most
// significant; one or two bytes) read in order into `high` and `low` (a single byte into `low`).
// The pointer register steps over the bytes before; the results are written after the last read.
void ReadThroughPointer(const Triple *v, int first, int last, uint8_t high, uint8_t low) {
    PointerRead r{};
    PointerReadOf(v, r);
    LoadAccPart(v, Part::Only);
    for (int k = 1; k <= last; ++k) {
        if (k == first + 1 && first != last) EmitOp(MN_MOV, OK_B, OK_A);
        EmitOp(MN_INC, r.reg);
        if (r.mnemonic == MN_MOVC) EmitOp(MN_CLR, OK_A);
        EmitOp(r.mnemonic, OK_A, r.indirect);
    }
    // An address computed in the pointer register now points `last` bytes on: a later read of
    // the same value (a reused common subexpression) steps from there.
    if (IsOperation(v->left)) const_cast<Triple *>(v->left)->ptrOffset += static_cast<uint8_t>(last);
    EmitOp(MN_MOV, low, OK_A);
    if (first != last) EmitOp(MN_MOV, high, OK_B);
}

// MOV to,byte unless the byte already is in that register.
void MoveByteTo(uint8_t to, const Triple *v) {
    if (IsThroughPointer(v)) return ReadThroughPointer(v, 0, 0, 0, to);
    if (OperandReg(v, 0) != to) Move(to, LoadByte, v);
}
void MoveLowTo(uint8_t to, const Triple *v) {
    if (OperandReg(v, 1) != to) Move(to, LoadLowByte, v);
}
void MoveHighTo(uint8_t to, const Triple *v) {
    if (OperandReg(v, 0) != to) Move(to, LoadHighByte, v);
}

// A word into the registers high and low, in the order that does not overwrite a byte still to
// be read.
void MoveWordTo(uint8_t high, uint8_t low, const Triple *v) {
    if (IsThroughPointer(v)) return ReadThroughPointer(v, 0, 1, high, low);
    if (OperandReg(v, 0) == high && OperandReg(v, 1) == low) return;
    if (OperandReg(v, 0) == low) { // the high byte sits where the low byte goes
        MoveHighTo(high, v);
        return MoveLowTo(low, v);
    }
    MoveLowTo(low, v);
    MoveHighTo(high, v);
}

// RLC A; SUBB A,ACC: 0 or 0FFH from the sign bit in A.
void SignFill() {
    EmitOp(MN_RLC, OK_A);
    EmitOp(MN_SUBB, OK_A, OK_ACC);
}

// A bit operand into C (a bit variable is read; an operation's value already is in C).
void BitToCarry(const Triple *v) {
    if (IsOperation(v)) return;
    StartMov();
    SetOperandC();
    LoadByte(v);
}

// C := the one bit of A that an and which only feeds this conversion tested (its handler loaded
// the byte that holds it): RRC A for bit 0, RLC A for bit 7, else MOV C,ACC.k. False when the
// operand is no such and.
bool TestedBitToCarry(int width) {
    const int bit = TestedAccBit(Source(), width);
    if (bit < 0) return false;
    if (bit == 0)
        EmitOp(MN_RRC, OK_A);
    else if (bit == kByteBits - 1)
        EmitOp(MN_RLC, OK_A);
    else
        EmitOp(MN_MOV, OK_C, static_cast<uint8_t>(OK_ACC0 + bit));
    return true;
}

// ADD A,#0FFH: C = (A is not 0).
void NonZeroToCarry() {
    StartOp(MN_ADD);
    SetOperandA();
    SetImmOperand(kAllOnes);
}

void MoveTagOfCast() { MoveImm(PtrTagReg(), MspacePtrTag(SpaceOf(Gen().current))); }

bool IsDptrOperand(const Triple *v) {
    if (!IsOperation(v)) return false;
    const uint8_t code = RegCode(*v);
    return code == LOC_DPTR || code == LOC_LAST_REGISTER || (code == LOC_R0_DPTR && IsDptrSpace(v->space));
}

bool CastToDptr() { return IsDptrSpace(Gen().current.space); }

void FloatFromLong(bool isSigned, uint16_t plain, uint16_t da, uint16_t form517) {
    MarkFloatUsed();
    if (isSigned)
        EmitOp(MN_MOV, OK_A, OK_R0 + 4);
    else
        EmitOp(MN_CLR, OK_A);
    CallRoutineVariant(plain, {da, 0, 0, form517});
    FinishLongResult(kGroupR4);
}

void FloatFromByte(bool isSigned) {
    MoveByteTo(OK_R0 + 4, Source());
    FloatFromLong(isSigned, RT_FCASTC, RT_FCASTCDA, RT_FCASTC517);
}

void FloatFromWord(bool isSigned) {
    const Triple *v = Source();
    MoveWordTo(OK_R0 + 4, OK_R0 + 5, v);
    FloatFromLong(isSigned, RT_FCASTI, RT_FCASTIDA, RT_FCASTI517);
}

// CALL ?C?CASTF on the float in R4..R7.
void CastFloat() {
    MarkFloatUsed();
    PlaceLongArg();
    CallRuntimeRoutine(RT_CASTF);
}

// Widening into four bytes: the low byte or word placed, then the fill bytes.
void WidenByte(bool isSigned) {
    const uint8_t group = LongResult();
    if (!group) return;
    const uint8_t b3 = GroupReg(group, 3);
    MoveByteTo(b3, Source());
    if (isSigned) {
        EmitOp(MN_MOV, OK_A, b3);
        SignFill();
    } else {
        EmitOp(MN_CLR, OK_A);
    }
    for (int k = 2; k >= 0; --k) EmitOp(MN_MOV, GroupReg(group, k), OK_A);
}

void WidenWord(bool isSigned) {
    const uint8_t group = LongResult();
    if (!group) return;
    const Triple *v = Source();
    const uint8_t b2 = GroupReg(group, 2), b3 = GroupReg(group, 3);
    MoveWordTo(b2, b3, v);
    if (isSigned) {
        EmitOp(MN_MOV, OK_A, b2);
        SignFill();
    } else {
        EmitOp(MN_CLR, OK_A);
    }
    EmitOp(MN_MOV, GroupReg(group, 1), OK_A);
    EmitOp(MN_MOV, GroupReg(group, 0), OK_A);
}

} // namespace

// To BIT.
void GenCharToBit() {
    if (TestedBitToCarry(kByteBits)) return;
    LoadAccPart(Source(), Part::Only);
    NonZeroToCarry();
}

void GenIntToBit() {
    if (TestedBitToCarry(kWordBits)) return;
    if (IsThroughPointer(Source())) {
        // Read where it is used: byte by byte through the pointer register.
        LoadAccPart(Source(), Part::High);
        AccOpPart(MN_ORL, Source(), Part::Low);
        return NonZeroToCarry();
    }
    Move(OK_A, LoadHighByte, Source());
    StartOp(MN_ORL);
    SetOperandA();
    LoadLowByte(Source());
    NonZeroToCarry();
}

void GenLongToBit() {
    const Triple *v = Source();
    Move(
        OK_A, [](const Triple *t) { LoadLongByte(t, 0); }, v);
    // A float is true unless it is zero of either sign.
    if (v->column == TC_FLOAT) {
        StartOp(MN_ANL);
        SetOperandA();
        SetImmOperand(kFloatMagnitude);
    }
    for (int k = 1; k < 4; ++k) {
        StartOp(MN_ORL);
        SetOperandA();
        LoadLongByte(v, k);
    }
    NonZeroToCarry();
}

// From BIT.
void GenBitToChar() {
    if (NoResult()) return;
    BitToCarry(Source());
    const uint8_t r = ByteResult();
    if (!r) return;
    EmitOp(MN_CLR, OK_A);
    EmitOp(MN_RLC, OK_A);
    EmitOp(MN_MOV, r, OK_A);
}

void GenBitToInt() {
    uint8_t high, low;
    if (NoResult() || !WordResult(high, low)) return;
    BitToCarry(Source());
    EmitOp(MN_CLR, OK_A);
    EmitOp(MN_MOV, high, OK_A);
    EmitOp(MN_RLC, OK_A);
    EmitOp(MN_MOV, low, OK_A);
}

void GenBitToLong() {
    const uint8_t group = LongResult();
    if (!group) return;
    BitToCarry(Source());
    EmitOp(MN_CLR, OK_A);
    for (int k = 0; k < 3; ++k) EmitOp(MN_MOV, GroupReg(group, k), OK_A);
    EmitOp(MN_RLC, OK_A);
    EmitOp(MN_MOV, GroupReg(group, 3), OK_A);
}

// 1.0 is 3F 80 00 00 from the most significant byte: the two low bytes are 0, the carry goes to
// bit 7 of the second byte and, spread by SUBB A,ACC, becomes the 3FH of the first.
void GenBitToFloat() {
    MarkFloatUsed();
    const uint8_t group = LongResult();
    if (!group) return;
    BitToCarry(Source());
    EmitOp(MN_CLR, OK_A);
    EmitOp(MN_MOV, GroupReg(group, 3), OK_A);
    EmitOp(MN_MOV, GroupReg(group, 2), OK_A);
    EmitOp(MN_MOV, OK_ACC0 + 7, OK_C);
    EmitOp(MN_MOV, GroupReg(group, 1), OK_A);
    EmitOp(MN_SUBB, OK_A, OK_ACC);
    StartOp(MN_ANL);
    SetOperandA();
    SetImmOperand(kFloatOneHigh);
    EmitOp(MN_MOV, GroupReg(group, 0), OK_A);
}

// Integer copies, widening and narrowing.
void GenByteMove() {
    if (NoResult()) return;
    if (const uint8_t r = ByteResult()) MoveByteTo(r, Source());
}

void GenWordMove() {
    uint8_t high, low;
    if (NoResult() || !WordResult(high, low)) return;
    MoveWordTo(high, low, Source());
}

void GenLongMove() {
    const uint8_t group = LongResult();
    if (!group) return;
    const Triple *v = Source();
    const uint8_t from = LongGroupOf(v);
    if (from == group) return;
    if (from) return CopyLongGroup(group, from);
    MoveLongTo(group, v);
}

void GenCharToInt() {
    uint8_t high, low;
    if (NoResult() || !WordResult(high, low)) return;
    const Triple *v = Source();
    LoadAccPart(v, Part::Only);
    if (OperandReg(v, 0) != low) EmitOp(MN_MOV, low, OK_A);
    SignFill();
    EmitOp(MN_MOV, high, OK_A);
}

void GenUcharToInt() {
    uint8_t high, low;
    if (NoResult() || !WordResult(high, low)) return;
    MoveByteTo(low, Source());
    MoveImm(high, 0);
}

void GenCharToLong() { WidenByte(true); }
void GenUcharToLong() { WidenByte(false); }
void GenIntToLong() { WidenWord(true); }
void GenUintToLong() { WidenWord(false); }

void GenWordToByte() {
    if (NoResult()) return;
    const uint8_t r = ByteResult();
    if (!r) return;
    if (IsThroughPointer(Source())) return ReadThroughPointer(Source(), 1, 1, 0, r);
    MoveLowTo(r, Source());
}

void GenOffs2ToByte() { GenWordToByte(); }

void GenLongToByte() {
    if (NoResult()) return;
    const uint8_t r = ByteResult();
    const Triple *v = Source();
    if (!r || OperandReg(v, 3) == r) return;
    if (IsThroughPointer(v)) return ReadThroughPointer(v, 3, 3, 0, r);
    StartMov();
    SetOperand(r);
    LoadLongByte(v, 3);
}

void GenLongToWord() {
    uint8_t high, low;
    if (NoResult() || !WordResult(high, low)) return;
    const Triple *v = Source();
    if (IsThroughPointer(v)) return ReadThroughPointer(v, 2, 3, high, low);
    if (OperandReg(v, 3) != low) {
        StartMov();
        SetOperand(low);
        LoadLongByte(v, 3);
    }
    if (OperandReg(v, 2) != high) {
        StartMov();
        SetOperand(high);
        LoadLongByte(v, 2);
    }
}

// Float conversions.
void GenFloatToChar() {
    CastFloat();
    if (NoResult()) return;
    if (const uint8_t r = ByteResult(); r && r != OK_R0 + 7) EmitOp(MN_MOV, r, OK_R0 + 7);
}

void GenFloatToInt() {
    CastFloat();
    uint8_t high, low;
    if (NoResult() || !WordResult(high, low)) return;
    if (low != OK_R0 + 7) EmitOp(MN_MOV, low, OK_R0 + 7);
    if (high != OK_R0 + 6) EmitOp(MN_MOV, high, OK_R0 + 6);
}

void GenFloatToLong() {
    CastFloat();
    FinishLongResult(kGroupR4);
}

void GenCharToFloat() { FloatFromByte(true); }

void GenUcharToFloat() { FloatFromByte(false); }
void GenIntToFloat() { FloatFromWord(true); }
void GenUintToFloat() { FloatFromWord(false); }

void GenLongToFloat() {
    PlaceLongArg();
    FloatFromLong(true, RT_FCASTL, RT_FCASTLDA, RT_FCASTL517);
}

void GenUlongToFloat() {
    PlaceLongArg();
    FloatFromLong(false, RT_FCASTL, RT_FCASTLDA, RT_FCASTL517);
}

// Generic pointers and OFFS values.
void GenCharToPtr() {
    MoveByteTo(PtrLowReg(), Source());
    MoveImm(OK_R0 + 2, 0);
    MoveTagOfCast();
}

void GenOffs1ToPtr() { GenCharToPtr(); }

void GenIntToPtr() {
    const Triple *v = Source();
    if (IsThroughPointer(v)) {
        ReadThroughPointer(v, 0, 1, OK_R0 + 2, PtrLowReg());
    } else { // high first: no word pair holds its low byte in R2
        MoveHighTo(OK_R0 + 2, v);
        MoveLowTo(PtrLowReg(), v);
    }
    MoveTagOfCast();
}

void GenOffs2ToPtr() { GenIntToPtr(); }

void GenLongToPtr() {
    const Triple *v = Source();
    if (LongGroupOf(v) == kGroupR0 && !TargetCore().PointerInR1WR2()) { // bytes 3 and 1 exchange their registers
        EmitOp(MN_MOV, OK_A, OK_R0 + 1);
        EmitOp(MN_MOV, OK_R0 + 1, OK_R0 + 3);
        EmitOp(MN_MOV, OK_R0 + 3, OK_A);
        return;
    }
    for (int k = 3; k >= 1; --k) {
        const uint8_t to = k == 3 ? PtrLowReg() : k == 2 ? OK_R0 + 2 : PtrTagReg();
        if (OperandReg(v, k) == to) continue;
        StartMov();
        SetOperand(to);
        LoadLongByte(v, k);
    }
}

void GenOffsToPtr() {
    const Triple *v = Source();
    if (IsDptrOperand(v)) {
        EmitOp(MN_MOV, OK_R0 + 2, OK_DPH);
        EmitOp(MN_MOV, PtrLowReg(), OK_DPL);
    } else {
        Move(PtrLowReg(), LoadByte, v);
        MoveImm(OK_R0 + 2, 0);
    }
    MoveTagOfCast();
}

void GenPtrToLong() {
    const uint8_t group = LongResult();
    if (!group) return;
    const Triple *v = Source();
    if (group == kGroupR0 && IsOperation(v) && RegCode(*v) == kCodeFirstByteR3) {
        if (!TargetCore().PointerInR1WR2()) {
            EmitOp(MN_MOV, OK_A, OK_R0 + 1);
            EmitOp(MN_XCH, OK_A, OK_R0 + 3);
            EmitOp(MN_MOV, OK_R0 + 1, OK_A);
        }
    } else {
        for (int k = 3; k >= 1; --k) {
            StartMov();
            SetOperand(GroupReg(group, k));
            LoadPtrByte(v, k - 1);
        }
    }
    MoveImm(GroupReg(group, 0), 0);
}

void GenPtrToWord() {
    if (NoResult()) return;
    uint8_t high, low;
    if (!WordResult(high, low)) return;
    const Triple *v = Source();
    if (Gen().current.loc == LOC_R2R3 && IsOperation(v) && RegCode(*v) == kCodeFirstByteR3) {
        if (!TargetCore().PointerInR1WR2()) EmitOp(MN_MOV, OK_R0 + 3, OK_R0 + 1);
        return;
    }
    StartMov();
    SetOperand(high);
    LoadPtrByte(v, 1);
    StartMov();
    SetOperand(low);
    LoadPtrByte(v, 2);
}

void GenPtrToByte() {
    if (NoResult()) return;
    const uint8_t r = ByteResult();
    const Triple *v = Source();
    if (!r || (IsOperation(v) && RegCode(*v) == kCodeFirstByteR3 && r == PtrLowReg())) return;
    StartMov();
    SetOperand(r);
    LoadPtrByte(v, 2);
}

void GenPtrToOffs() {
    const Triple *v = Source();
    if (CastToDptr()) {
        StartMov();
        SetOperand(OK_DPL);
        LoadPtrByte(v, 2);
        StartMov();
        SetOperand(OK_DPH);
        return LoadPtrByte(v, 1);
    }
    StartMov();
    SetOperandR0();
    LoadPtrByte(v, 2);
}

void GenCharToOffs() {
    const Triple *v = Source();
    if (CastToDptr()) {
        MoveByteTo(OK_DPL, v);
        return MoveImm(OK_DPH, 0);
    }
    MoveByteTo(OK_R0, v);
}

void GenIntToOffs() {
    const Triple *v = Source();
    if (CastToDptr()) {
        if (IsDptrOperand(v)) return;
        return MoveWordTo(OK_DPH, OK_DPL, v);
    }
    if (IsThroughPointer(v)) return ReadThroughPointer(v, 1, 1, 0, OK_R0);
    MoveLowTo(OK_R0, v);
}

void GenLongToOffs() {
    const Triple *v = Source();
    if (IsThroughPointer(v)) {
        if (CastToDptr()) return ReadThroughPointer(v, 2, 3, OK_DPH, OK_DPL);
        return ReadThroughPointer(v, 3, 3, 0, OK_R0);
    }
    StartMov();
    SetOperand(CastToDptr() ? OK_DPL : OK_R0);
    LoadLongByte(v, 3);
    if (!CastToDptr()) return;
    StartMov();
    SetOperand(OK_DPH);
    LoadLongByte(v, 2);
}

void GenOffsToByte() {
    if (NoResult()) return;
    if (const uint8_t r = ByteResult()) EmitOp(MN_MOV, r, IsDptrOperand(Source()) ? OK_DPL : OK_R0);
}

void GenOffsToWord() {
    uint8_t high, low;
    if (NoResult() || !WordResult(high, low)) return;
    if (IsDptrOperand(Source())) {
        if (high == OK_DPH) return;
        EmitOp(MN_MOV, low, OK_DPL);
        return EmitOp(MN_MOV, high, OK_DPH);
    }
    EmitOp(MN_MOV, low, OK_R0);
    MoveImm(high, 0);
}

void GenOffsToLong() {
    const uint8_t group = LongResult();
    if (!group) return;
    const bool dptr = IsDptrOperand(Source());
    EmitOp(MN_MOV, GroupReg(group, 3), dptr ? OK_DPL : OK_R0);
    if (dptr)
        EmitOp(MN_MOV, GroupReg(group, 2), OK_DPH);
    else
        MoveImm(GroupReg(group, 2), 0);
    MoveImm(GroupReg(group, 1), MspacePtrTag(SpaceOf(*Source())));
    MoveImm(GroupReg(group, 0), 0);
}

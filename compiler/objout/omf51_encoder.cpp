/*
 * Turns a function's list of instruction records into 8051 or 80C251 machine code with the fixups
 * a linker needs. Append links records and gives them a provisional size, SizeFunction settles
 * jump lengths and addresses, and EmitFunction selects each form again and passes bytes, fixups
 * and listing entries to a sink. SelectForm serves all three steps, so it must give the same size
 * for the same operands, or the address check during emission reports an error. The passes share a
 * running location, the current register bank and the label tables; a stamp on each label tells
 * whether its address belongs to the current pass. A function must be sized before it is emitted.
 */
#include "objout/omf51_encoder.h"

#include <cstdio>

#include "base/arena.h"
#include "base/diagnostics.h"
#include "module/segments.h"
#include "objout/encoder_forms.h"
#include "objout/omf2_jumps.h"
#include "objout/omf2_records.h"
#include "target/core.h"
#include "target/registers.h"

namespace {

constexpr int kAsmNeedsSrc = 272;
constexpr char kBadOperand[] = "SCLASS - BAD OPERAND"; // internal errors
constexpr char kAddressSync[] = "ADDRESS SYNC ERROR";
constexpr char kUndefinedLabel[] = "INTERNAL ERROR (UNDEFINED LABEL)";
constexpr char kTooBig[] = "FUNCTION EXCEEDS 64K CODE SIZE";
constexpr char kAsmText[] = "'__asm' requires src-control to be active";

constexpr uint32_t kMaxFunctionSize = 65536;
constexpr int kShrinkingRounds = 32;  // sizing rounds after which jumps only grow
constexpr uint8_t kAccAddress = 0xE0; // A taken as a direct address (DJNZ A)

// The 8051's opcode map: the forms of a family lie at fixed offsets from its base opcode (the
// instruction table's column), in the columns of the operand.
constexpr uint8_t kColumnImmediate = 0x04, kColumnDirect = 0x05, kColumnAtRi = 0x06, kColumnRn = 0x08;
// These offsets are added to the family's base opcode. With ANL at 0x50, ANL direct,A is 0x52 and
// ANL direct,#data is 0x53.
constexpr uint8_t kColumnDirectA = 0x02, kColumnDirectImmediate = 0x03; // ANL, ORL, XRL direct,...
// The bit forms lie outside the family's own row. From ANL's base 0x50 they give 0x82 for ANL
// C,bit and 0xB0 for ANL C,/bit; from ORL's 0x40 they give 0x72 and 0xA0.
constexpr uint8_t kColumnBit = 0x32, kColumnNotBit = 0x60;              // ANL, ORL C,bit and C,/bit
constexpr uint8_t kColumnCarry = 0x01;                                  // CLR, CPL, SETB C
constexpr uint8_t kColumnStepA = 0x04;                                  // INC A, DEC A
constexpr uint8_t kColumnMovxRi = 0x02;                                 // MOVX A,@Ri
// Added on top of the load form, so a store needs no base opcode of its own: MOVX A,@R0 is 0xE2
// and MOVX @R0,A is 0xF2.
constexpr uint8_t kRowStore = 0x10;                                     // MOVX @DPTR,A and @Ri,A
constexpr uint8_t kRowMovcDptr = 0x10;                                  // MOVC A,@A+DPTR

// Fixed addresses of the named special-function registers and bits, kinds 178..214.
constexpr uint8_t kSfrAddress[OK_DPTC - OK_ACC + 1] = {
    0xE0, 0xF0, 0xD0, 0x83, 0x82, 0xD2, 0xD5, 0xF7, 0xF7, 0xEF,              // ACC .. ARCON
    0xE9, 0xEA, 0xEB, 0xEC, 0xED, 0xEE, 0x92,                                // MD0 .. MD5, DPSEL
    0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7,                          // ACC.0 .. ACC.7
    0xAF, 0x84, 0x85, 0x86, 0xD1, 0xAF, 0xA2, 0x96, 0x93, 0xA7, 0x95, 0x85}; // EA .. DPTC

// Covers the kinds whose value is an index into labels_. Named labels are looked up by their
// symbol instead and have to be tested separately.
bool IsLabelKind(uint8_t kind) {
    return kind == OK_LABEL || kind == OK_LABEL_TRANSPARENT || kind == OK_LABEL_IMMEDIATE;
}

// Records that encode to nothing: bookkeeping and labels.
bool IsPseudo(uint8_t m) { return m == MN_LAB || IsBookkeepingMnemonic(m); }

bool IsNegatedBit(uint8_t kind) { return kind == OK_NOT_B7 || kind == OK_NOT_BIT || kind == OK_NOT_BIT2; }

// The operand that names a jump's target.
const AsmOperand &JumpTargetOperand(const AsmRec &rec) { return rec.op[JumpTargetSlot(rec.mnemonic)]; }

// A conditional jump whose only operand is its target, which sizing turns back into its macro.
uint8_t MacroOfShortJump(uint8_t mnemonic) {
    // The slot test leaves out jumps such as CJNE, whose target follows other operands. SizeJumps
    // depends on this, because it takes op[0] as the target of a jump accepted here.
    const bool targetOnly = ShapeOf(mnemonic).relativeSlot == 0 && InverseJumpOf(mnemonic) != kMnemonicNone;
    return targetOnly ? SpanMacroOf(mnemonic) : kMnemonicNone;
}

// The reversed jump that skips the long jump of a far form.
uint8_t ReversedJumpOf(uint8_t macro) { return InverseJumpOf(ShortJumpOf(macro)); }

// The extended variant's BNE and BE, whose long jump follows the ROM model alone.
bool IsPrefixedBranch(uint8_t macro) {
    return JumpGroupOf(macro) != JumpGroup::None && InInstructionGroup(macro, kGroupExtended);
}

// The displacement counts from the end of the jump, and RelativeSpan passes it on unchanged. Jump
// expansions use it to skip a following part without having to define a label.
AsmOperand Relative(uint8_t displacement) {
    AsmOperand op{};
    op.kind = OK_RELATIVE;
    op.value = displacement;
    return op;
}

// The number is padded to four digits, so label 7 is reported as ?L0007. A 16-bit number has at
// most five digits, which fits the buffer.
void ReportLabelError(uint16_t number) {
    char name[16];
    std::snprintf(name, sizeof name, "?L%04d", number);
    ReportNameError(kInternalErrorNumber, name, kUndefinedLabel);
}

} // namespace

// The table is indexed by the distance from OK_ACC, so its entries must stay in the order of the
// operand kinds. A kind outside the range is reported as an internal error and yields address 0.
uint8_t NamedRegisterAddress(uint8_t kind) {
    if (InRange(kind, OK_ACC, OK_DPTC)) return kSfrAddress[kind - OK_ACC];
    ReportInternalError("NamedRegisterAddress");
    return 0;
}

// Takes a snapshot of the controls. The encoder methods below consult target_ and not Opt, so a
// control changed later has no effect on an encoder that already exists.
EncodeTarget51 EncodeTargetFromControls() {
    EncodeTarget51 target;
    target.romModel = Opt.romModel;
    target.src = Opt.src != 0;
    target.fixPop = Opt.fixPop != 0;
    target.core = TargetCore();
    target.extended = target.core.WritesExtendedObject();
    // Copied as a number and not reduced to a flag like its neighbours, because VectorJump treats
    // the value 1 differently from other non-zero values.
    target.contiguous = Opt.contiguousRom;
    target.sdata = Opt.sdata != 0;
    target.advanced = Opt.objectAdvanced != 0;
    return target;
}

Omf51Encoder::Omf51Encoder(const EncodeTarget51 &target) : target_(target) {}

// ---------------------------------------------------------------------------------------------
// Labels
// ---------------------------------------------------------------------------------------------

Omf51Encoder::LabelSlot *Omf51Encoder::FindLabel(const AsmOperand &op) {
    // Numbered labels come from the vector and named ones from the map. Growing the vector for a
    // high number also creates slots for the numbers below it, so an existing slot proves nothing;
    // a negative function index marks it as not defined, and the caller gets null.
    LabelSlot *slot = nullptr;
    if (IsLabelKind(op.kind)) {
        if (op.value < labels_.size()) slot = &labels_[op.value];
    } else if (op.kind == OK_NAMED_LABEL && op.symbol) {
        auto it = named_.find(op.symbol);
        if (it != named_.end()) slot = &it->second;
    }
    return slot && slot->function >= 0 ? slot : nullptr;
}

// Records the function, the current location and the stamp of the running pass. Each pass calls
// this again for every label it meets, so a label already passed has an exact address while one
// ahead still holds that of the pass before.
void Omf51Encoder::DefineLabel(const AsmRec &rec, int fn_index) {
    const AsmOperand &op = rec.op[0];
    LabelSlot *slot = nullptr;
    if (op.kind == OK_NAMED_LABEL && op.symbol) {
        slot = &named_[op.symbol];
        // Rewritten in each pass that defines the label, so the symbol ends up with the offset of
        // the last one.
        op.symbol->offset = static_cast<uint16_t>(location_);
        // A label of the source keeps its number, by which any jump may still reach it.
        if (op.value) {
            if (op.value >= labels_.size()) labels_.resize(op.value + 1u);
            labels_[op.value] = LabelSlot{fn_index, location_, stamp_};
        }
    } else {
        if (op.value >= labels_.size()) labels_.resize(op.value + 1u);
        // The pointer is taken after the resize, because growing the vector may move its elements.
        slot = &labels_[op.value];
    }
    *slot = LabelSlot{fn_index, location_, stamp_};
}

// Distance of the target from the end of a short jump: a label of this function ahead of the
// location keeps its last address moved by the size changes made so far in this round.
int32_t Omf51Encoder::LabelDistance(const AsmOperand &target, uint32_t end) {
    // The label must exist: the slot is used without a null test, and the callers check with
    // FindLabel first. Example: a label ahead stood at 100 in the last round and the jumps before
    // it have grown by 3 in this one, so it is taken to be at 103; from an end of 53 the distance
    // is 50.
    const LabelSlot *slot = FindLabel(target);
    const uint32_t address = slot->stamp == stamp_ ? slot->address : slot->address + delta_;
    return static_cast<int32_t>(address + target.offset) - static_cast<int32_t>(end);
}

// A label that is unknown or belongs to another function counts as far. While records are still
// being appended this holds for every label not yet reached, so a forward jump first gets its long
// size and SizeJumps corrects it later.
bool Omf51Encoder::TargetIsFar(const AsmOperand &target, int fn_index, uint32_t end) {
    const LabelSlot *slot = FindLabel(target);
    if (!slot || slot->function != fn_index) return true;
    const int32_t distance = LabelDistance(target, end);
    return distance >= 0 ? distance > omf2::kForwardReach : -distance > omf2::kBackwardReach;
}

// ---------------------------------------------------------------------------------------------
// Selection
// ---------------------------------------------------------------------------------------------

void Omf51Encoder::ClassifyOperand(AsmOperand &op, uint8_t &code) {
    // The code has a meaning for registers alone and stays 0 for direct and immediate operands.
    // Since 0 can also be a register's code, the tests in SelectForm look at the class before the
    // code. On an extended core its own operand kinds are tried first.
    code = 0;
    if (CoreForms() && ClassifyExtended(op, code)) return;
    uint8_t cls = SCLASS_REGISTER;
    switch (op.kind) {
    case OK_A: code = RC_A; break;
    case OK_C: code = RC_C; break;
    case OK_DPTR: code = RC_DPTR; break;
    case OK_AT_R0: code = RC_AT_R0; break;
    case OK_AT_R1: code = RC_AT_R1; break;
    case OK_AT_DPTR: code = RC_AT_DPTR; break;
    case OK_AT_A_DPTR: code = RC_AT_A_DPTR; break;
    case OK_AT_A_PC: code = RC_AT_A_PC; break;
    case OK_SYM_DIRECT:
    case OK_ABS_DIRECT:
    case OK_NOT_BIT:
    case OK_NOT_BIT2: cls = SCLASS_DIRECT; break;
    case OK_SYM_IMMEDIATE:
    case OK_IMMEDIATE:
    case OK_HIGH:
    case OK_LOW:
    case OK_LABEL_IMMEDIATE: cls = SCLASS_IMMEDIATE; break;
    default:
        if (InRange(op.kind, OK_R0, OK_R0 + 7)) {
            code = RC_R0 + (op.kind - OK_R0);
        } else if (InRange(op.kind, OK_AR0, OK_AR0 + 7)) {
            cls = SCLASS_DIRECT;
            // The address of AR0..AR7 depends on the register bank, so the function is marked as
            // tied to a bank. SizeFunction clears the mark before its passes and copies it to the
            // function afterwards.
            absRegisters_ = true;
        } else if (InRange(op.kind, OK_ACC, OK_DPTC)) {
            cls = SCLASS_DIRECT;
        } else {
            // A bad class matches none of the class tests in SelectForm, so where a form depends
            // on the operand the size stays 0 and the mismatch is reported there.
            cls = SCLASS_BAD;
        }
    }
    op.sclass = cls;
}

// Matches the operands against the forms of the mnemonic and returns opcode, size and the fields
// that follow, without writing a byte. Size 0 means that nothing matched. Fields are emitted in
// the order they are added here, so that order is the byte order of the instruction. As a side
// effect the storage classes are stored in the record's operands.
Omf51Encoder::Form Omf51Encoder::SelectForm(AsmRec &rec) {
    Form f;
    // Storage classes and register codes of the operands; jump targets have none.
    Operands o;
    // Jump targets get no class because their distance is not a matter of form. Their sclass
    // member is left as it was.
    auto cls = [&](int slot, uint8_t &code) {
        AsmOperand &op = rec.op[slot];
        code = 0;
        if (op.kind == OK_NONE || op.kind == OK_RELATIVE || op.kind == OK_LABEL || op.kind == OK_LABEL_TRANSPARENT ||
            op.kind == OK_NAMED_LABEL)
            return static_cast<uint8_t>(SCLASS_NONE);
        ClassifyOperand(op, code);
        return op.sclass;
    };
    for (int slot = 0; slot < 3; ++slot) o.cls[slot] = cls(slot, o.code[slot]);
    // A true result ends the selection even when the form is empty, so the 8051 forms below are
    // not tried as a fallback. The second argument of Escape251 tells it which instruction set the
    // form came from.
    if (CoreForms() && SelectExtended(rec, o, f)) {
        if (f.size == 0 && report_) ReportNoForm(rec);
        return Escape251(f, true);
    }
    const uint8_t c1 = o.cls[0], c2 = o.cls[1], k1 = o.code[0], k2 = o.code[1];
    auto isReg = [](uint8_t c, uint8_t code, uint8_t want) { return c == SCLASS_REGISTER && code == want; };
    // R0..R7: the 8051 forms refuse R8..R15.
    auto isRn = [](uint8_t c, uint8_t code) { return c == SCLASS_REGISTER && code >= RC_R0 && code < RC_R0 + 8; };
    // The codes of @R0 and @R1 are the lowest ones, so a single comparison is enough and the code
    // itself can be added to the column: 0x06 for @R0, 0x07 for @R1.
    auto isRi = [](uint8_t c, uint8_t code) { return c == SCLASS_REGISTER && code <= RC_AT_R1; };

    // A,Rn / A,@Ri / A,direct / A,#data with the opcode offsets of the arithmetic family.
    auto arithmetic = [&](uint8_t base, bool immediate) {
        // Example with ADD, whose base is 0x20: ADD A,R3 becomes 0x20 + 0x08 + 3 = 0x2B in one
        // byte, and ADD A,#5 becomes 0x24 followed by the data byte. XCH passes false for the
        // immediate because the 8051 has no such exchange.
        if (isRn(c2, k2))
            f.Set(base + kColumnRn + (k2 - RC_R0), 1);
        else if (isRi(c2, k2))
            f.Set(base + kColumnAtRi + k2, 1);
        else if (c2 == SCLASS_DIRECT)
            f.Set(base + kColumnDirect, 2).Add(1, FieldKind::Direct);
        else if (c2 == SCLASS_IMMEDIATE && immediate)
            f.Set(base + kColumnImmediate, 2).Add(1, FieldKind::Imm8);
    };

    // The 8051 forms of the instruction's operand forms, their opcodes from its base opcode.
    const uint8_t m = rec.mnemonic;
    const OperandForms forms = FormsOf(m);
    const uint8_t op = forms == kFormsNone ? 0 : BaseOpcode(m);
    switch (forms) {
    case kFormsAlone:
    case kFormsOnA:
    case kFormsOnAB: f.Set(op, 1); break;
    // Data, not an instruction: the opcode 0 is a placeholder that noOpcode keeps out of the
    // output, and the size counts the data bytes alone.
    case kFormsByte: f.Set(0, 1).Add(0, FieldKind::Imm8).noOpcode = true; break;
    case kFormsWord: f.Set(0, 2).Add(0, FieldKind::Imm16).noOpcode = true; break;
    case kFormsRelative: f.Set(op, 2).Add(0, FieldKind::Rel); break;
    case kFormsBitRelative:
        if (c1 == SCLASS_DIRECT) f.Set(op, 3).Add(0, FieldKind::Bit).Add(1, FieldKind::Rel);
        break;
    case kFormsInBlock: f.Set(op, 2).Add(0, FieldKind::InBlock); break;
    case kFormsLong: f.Set(op, 3).Add(0, FieldKind::Addr16); break;
    case kFormsCall:
        // ACALL carries 11 address bits and takes two bytes, which suits ROM(SMALL). A call to an
        // absolute address keeps the three-byte form with the full 16-bit address.
        if (target_.romModel == ROM_SMALL && rec.op[0].kind != OK_ABS_DIRECT)
            f.Set(BaseOpcode(MN_ACALL), 2).Add(0, FieldKind::InBlock);
        else
            f.Set(op, 3).Add(0, FieldKind::Addr16);
        break;
    case kFormsIndirectJump:
        if (isReg(c1, k1, RC_AT_A_DPTR)) f.Set(op, 1);
        break;
    case kFormsAccumulator:
    case kFormsExchange:
        if (isReg(c1, k1, RC_A)) arithmetic(op, forms == kFormsAccumulator);
        break;
    case kFormsDigitExchange:
        if (isReg(c1, k1, RC_A) && isRi(c2, k2)) f.Set(op + kColumnAtRi + k2, 1);
        break;
    case kFormsLogic:
    case kFormsLogicWithBit:
        // Carry as destination belongs to the families with bit forms. For another family C
        // matches neither branch below, and the form stays empty.
        if (isReg(c1, k1, RC_C) && forms == kFormsLogicWithBit) {
            if (c2 == SCLASS_DIRECT)
                f.Set(op + (IsNegatedBit(rec.op[1].kind) ? kColumnNotBit : kColumnBit), 2).Add(1, FieldKind::Bit);
        } else if (isReg(c1, k1, RC_A)) {
            arithmetic(op, true);
        } else if (c1 == SCLASS_DIRECT) {
            if (isReg(c2, k2, RC_A))
                f.Set(op + kColumnDirectA, 2).Add(0, FieldKind::Direct);
            else if (c2 == SCLASS_IMMEDIATE)
                f.Set(op + kColumnDirectImmediate, 3).Add(0, FieldKind::Direct).Add(1, FieldKind::Imm8);
        }
        break;
    case kFormsCompareJump:
        // CJNE can compare a direct byte with A alone. Registers and indirect bytes are compared
        // with immediate data, so any other second operand leaves the form empty.
        if (isReg(c1, k1, RC_A) && c2 == SCLASS_DIRECT)
            f.Set(op + kColumnDirect, 3).Add(1, FieldKind::Direct);
        else if (c2 != SCLASS_IMMEDIATE)
            break;
        else if (isReg(c1, k1, RC_A))
            f.Set(op + kColumnImmediate, 3).Add(1, FieldKind::Imm8);
        else if (isRn(c1, k1))
            f.Set(op + kColumnRn + (k1 - RC_R0), 3).Add(1, FieldKind::Imm8);
        else if (isRi(c1, k1))
            f.Set(op + kColumnAtRi + k1, 3).Add(1, FieldKind::Imm8);
        // The displacement is the last byte of CJNE, so its field is added after the compared
        // value. The size test keeps an unmatched instruction from gaining a field.
        if (f.size) f.Add(2, FieldKind::Rel);
        break;
    case kFormsBit:
    case kFormsBitOrAcc:
        // The accumulator forms follow no offset from the bit form and need an opcode of their
        // own: CLR bit is 0xC2 and CLR C is 0xC3, but CLR A is 0xE4.
        if (isReg(c1, k1, RC_A) && forms == kFormsBitOrAcc)
            f.Set(OtherOpcode(m), 1);
        else if (isReg(c1, k1, RC_C))
            f.Set(op + kColumnCarry, 1);
        else if (c1 == SCLASS_DIRECT)
            f.Set(op, 2).Add(0, FieldKind::Bit);
        break;
    case kFormsStep:
    case kFormsStepWithDptr:
        if (isReg(c1, k1, RC_A))
            f.Set(op + kColumnStepA, 1);
        else if (isRn(c1, k1))
            f.Set(op + kColumnRn + (k1 - RC_R0), 1);
        else if (isRi(c1, k1))
            f.Set(op + kColumnAtRi + k1, 1);
        else if (c1 == SCLASS_DIRECT)
            f.Set(op + kColumnDirect, 2).Add(0, FieldKind::Direct);
        else if (isReg(c1, k1, RC_DPTR) && forms == kFormsStepWithDptr)
            f.Set(OtherOpcode(m), 1);
        break;
    case kFormsCountJump:
        // DJNZ on A has no opcode of its own and is encoded as a direct byte: EmitField supplies
        // 0xE0 as the address, giving D5 E0 and the displacement. DJNZ on R0..R7 takes one byte
        // less.
        if (isRn(c1, k1))
            f.Set(op + kColumnRn + (k1 - RC_R0), 2).Add(1, FieldKind::Rel);
        else if (c1 == SCLASS_DIRECT || isReg(c1, k1, RC_A))
            f.Set(op + kColumnDirect, 3).Add(0, FieldKind::Direct).Add(1, FieldKind::Rel);
        break;
    case kFormsStack:
        // PUSH and POP of the 8051 take a direct address. The accumulator must therefore arrive as
        // OK_ACC, because OK_A is classified as a register and finds no form here.
        if (c1 == SCLASS_DIRECT) f.Set(op, 2).Add(0, FieldKind::Direct);
        break;
    case kFormsMove: {
        if (isReg(c1, k1, RC_A)) {
            if (isRn(c2, k2))
                f.Set(op + kColumnRn + (k2 - RC_R0), 1);
            else if (isRi(c2, k2))
                f.Set(op + kColumnAtRi + k2, 1);
            else if (c2 == SCLASS_DIRECT)
                f.Set(op + kColumnDirect, 2).Add(1, FieldKind::Direct);
            else if (c2 == SCLASS_IMMEDIATE)
                f.Set(kMoveRows.immediate + kColumnImmediate, 2).Add(1, FieldKind::Imm8);
        } else if (isReg(c1, k1, RC_C)) {
            if (c2 == SCLASS_DIRECT) f.Set(kMoveRows.carryFromBit, 2).Add(1, FieldKind::Bit);
        } else if (isReg(c1, k1, RC_DPTR)) {
            if (c2 == SCLASS_IMMEDIATE) f.Set(kMoveRows.dptrImmediate, 3).Add(1, FieldKind::Imm16);
        } else if (isRn(c1, k1) || isRi(c1, k1)) {
            // The column of the destination register is the same in the three rows below. R3 has
            // column 0x0B, so MOV R3,A is 0xFB, MOV R3,direct is 0xAB and MOV R3,#data is 0x7B.
            const uint8_t reg = isRn(c1, k1) ? kColumnRn + (k1 - RC_R0) : kColumnAtRi + k1;
            if (isReg(c2, k2, RC_A))
                f.Set(kMoveRows.fromA + reg, 1);
            else if (c2 == SCLASS_DIRECT)
                f.Set(kMoveRows.fromDirect + reg, 2).Add(1, FieldKind::Direct);
            else if (c2 == SCLASS_IMMEDIATE)
                f.Set(kMoveRows.immediate + reg, 2).Add(1, FieldKind::Imm8);
        } else if (c1 == SCLASS_DIRECT) {
            // MOV direct,direct is the exception in byte order: the source address comes first, so
            // MOV 30h,31h is encoded as 85 31 30. That is why the field of slot 1 is added before
            // that of slot 0 there, unlike in the immediate form.
            if (isReg(c2, k2, RC_A))
                f.Set(kMoveRows.fromA + kColumnDirect, 2).Add(0, FieldKind::Direct);
            else if (isReg(c2, k2, RC_C))
                f.Set(kMoveRows.bitFromCarry, 2).Add(0, FieldKind::Bit);
            else if (isRn(c2, k2))
                f.Set(kMoveRows.toDirect + kColumnRn + (k2 - RC_R0), 2).Add(0, FieldKind::Direct);
            else if (isRi(c2, k2))
                f.Set(kMoveRows.toDirect + kColumnAtRi + k2, 2).Add(0, FieldKind::Direct);
            else if (c2 == SCLASS_DIRECT)
                f.Set(kMoveRows.toDirect + kColumnDirect, 3).Add(1, FieldKind::Direct).Add(0, FieldKind::Direct);
            else if (c2 == SCLASS_IMMEDIATE)
                f.Set(kMoveRows.immediate + kColumnDirect, 3).Add(0, FieldKind::Direct).Add(1, FieldKind::Imm8);
        }
        break;
    }
    case kFormsMoveCode:
        if (isReg(c1, k1, RC_A)) {
            if (isReg(c2, k2, RC_AT_A_DPTR))
                f.Set(op + kRowMovcDptr, 1);
            else if (isReg(c2, k2, RC_AT_A_PC))
                f.Set(op, 1);
        }
        break;
    case kFormsMoveExternal:
        if (isReg(c1, k1, RC_A)) {
            if (isReg(c2, k2, RC_AT_DPTR))
                f.Set(op, 1);
            else if (isRi(c2, k2))
                f.Set(op + kColumnMovxRi + k2, 1);
        } else if (isReg(c2, k2, RC_A)) {
            if (isReg(c1, k1, RC_AT_DPTR))
                f.Set(op + kRowStore, 1);
            else if (isRi(c1, k1))
                f.Set(op + kRowStore + kColumnMovxRi + k1, 1);
        }
        break;
    case kFormsNone:
    case kFormsCount: break;
    }
    // Sizing probes switch report_ off, so a mismatch is reported only when a caller asked for it.
    // The empty form is still returned, and a size of 0 makes EmitForm write nothing.
    if (f.size == 0 && report_) ReportNoForm(rec);
    return Escape251(PrefixExtendedSfr(rec, f), false);
}

// The 80C251 puts its own instructions and the 8051's on the same opcodes of the columns 6..F: in
// binary mode its own take the escape byte 0xA5, in source mode the 8051's do. A form with a
// prefix of its own, data and the page jumps are left alone.
Omf51Encoder::Form Omf51Encoder::Escape251(Form f, bool extendedForm) const {
    constexpr uint8_t kSharedColumns = 0x06;
    constexpr uint8_t kEscape = 0xA5;
    const bool escaped = target_.core.Mcs251Binary() ? extendedForm : target_.core.Mcs251Source() && !extendedForm;
    // Example: in source mode ADD A,R3 (0x2B) lies in column B and becomes A5 2B with size 2,
    // while ADD A,#data (0x24) lies in column 4 and stays as it is. AJMP and ACALL lie in column 1
    // and drop out by the same test.
    if (!escaped || f.size == 0 || f.prefix || f.noOpcode || (f.opcode & 0x0F) < kSharedColumns) return f;
    f.prefix = kEscape;
    ++f.size;
    return f;
}

// The extended path names the mnemonic that matched no form.
void Omf51Encoder::ReportNoForm(const AsmRec &rec) const {
    if (!target_.extended) return ReportInternalError(kBadOperand);
    char text[48];
    std::snprintf(text, sizeof text, "illop-0 [n=%d, opnr=0]", rec.mnemonic);
    ReportInternalError(text);
}

bool Omf51Encoder::IsMacro(uint8_t mnemonic) const {
    if (IsJumpMacro(mnemonic)) return true;
    // The 80C251's branches and the prefixed BNE, BE: the larger cores' macros.
    return target_.extended && ShortJumpOf(mnemonic) != kMnemonicNone;
}

// The size of a macro's short form: that of its short instruction on the macro's operands (two
// jumps for xJLE and xJGT).
uint8_t Omf51Encoder::ShortSize(const AsmRec &rec) {
    constexpr uint8_t kTwoJumps = 4, kShortJump = 2;
    // XJLE and XJGT have no single short instruction to measure: each is two conditional jumps of
    // two bytes.
    if (rec.mnemonic == MN_XJLE || rec.mnemonic == MN_XJGT) return kTwoJumps;
    // SelectForm writes storage classes into the record, so the probe works on a copy. XJNE, for
    // example, is measured as CJNE and gives 3.
    AsmRec shortForm = rec;
    shortForm.mnemonic = ShortJumpOf(rec.mnemonic);
    if (rec.mnemonic == MN_XJMP || shortForm.mnemonic == kMnemonicNone) return kShortJump;
    // The probe must not report anything, so the flag is switched off and then restored for the
    // caller. A form that is not found falls back to two bytes.
    const bool report = report_;
    report_ = false;
    const uint8_t size = SelectForm(shortForm).size;
    report_ = report;
    return size ? size : kShortJump;
}

omf2::JumpTarget Omf51Encoder::JumpControls() const {
    omf2::JumpTarget jt;
    jt.extendedHuge = target_.extended && target_.core.HasMxInstructions() && target_.romModel == ROM_HUGE;
    jt.contiguous = target_.extended && target_.contiguous != 0;
    jt.mode2 = target_.core.HasMode2();
    jt.romLarge = target_.romModel == ROM_LARGE || target_.romModel == ROM_HUGE;
    jt.advanced = target_.extended && target_.advanced;
    return jt;
}

// The prefixed BNE and BE fall back to AJMP under ROM(SMALL) alone, whatever the other controls.
omf2::LongJump Omf51Encoder::LongJumpOf(uint8_t macro) const {
    if (IsPrefixedBranch(macro))
        return target_.romModel == ROM_SMALL ? omf2::LongJump::PlainAjmp : omf2::LongJump::PlainLjmp;
    return omf2::ChooseLongJump(JumpControls(), JumpGroupOf(macro));
}

// Decides between the short and the long form for a macro at the given location, stores the choice
// in jumpForm and returns the size. Both must stay together, because emission expands the macro
// according to jumpForm and later addresses rest on the size.
uint8_t Omf51Encoder::JumpMacroSize(AsmRec &rec, int fn_index, uint32_t location) {
    const uint8_t m = rec.mnemonic;
    const uint8_t shortSize = ShortSize(rec);
    const AsmOperand &target = JumpTargetOperand(rec);
    // The short xJLE jumps to the target twice: its first jump must reach a target ahead too.
    bool far = TargetIsFar(target, fn_index, location + shortSize);
    // The first of the two jumps ends two bytes earlier, so a target ahead is farther from it.
    // Example: a target at location + 131 is 127 bytes from the end of the second jump and in
    // reach, but 129 bytes from the end of the first. XJGT needs no such test, as its first jump
    // goes to the end of the pair.
    if (m == MN_XJLE && !far) far = TargetIsFar(target, fn_index, location + 2);
    // In object-advanced mode the linker places the code: a macro takes its largest size (the
    // prefixed BNE and BE excepted, which are sized as usual).
    if (JumpControls().advanced && !IsPrefixedBranch(m)) far = true;
    if (!far) {
        rec.jumpForm = kJumpShort;
        return shortSize;
    }
    const omf2::LongJump jump = LongJumpOf(m);
    rec.jumpForm = omf2::LongForm(jump);
    // The long form is the reversed short jump followed by a two-byte AJMP or a three-byte LJMP.
    if (IsPrefixedBranch(m)) return static_cast<uint8_t>(shortSize + (jump == omf2::LongJump::PlainAjmp ? 2 : 3));
    return omf2::JumpMacroSize(JumpControls(), JumpGroupOf(m), shortSize, false);
}

void Omf51Encoder::EnterPseudo(AsmRec &rec, CodeFunction51 &fn, int fn_index, bool final) {
    switch (rec.mnemonic) {
    case MN_LAB: DefineLabel(rec, fn_index); break;
    case MN_LINE:
        // The line record keeps the segment and the 16-bit address of the code that follows it.
        // Each pass overwrites them, so the values of the last pass remain.
        rec.op[0].encWords[0] = fn.segment;
        rec.op[0].encWords[1] = static_cast<uint16_t>(location_);
        break;
    case MN_ENTER: bank_ = fn.bank & 3; break;
    case MN_USING:
        bank_ = rec.op[0].value & 3;
        // Banks are collected in the final pass alone. SizeJumps may delete USING records before
        // that, and a deleted one must not count its bank as used.
        if (final) bankMask_ |= static_cast<uint8_t>(1u << bank_);
        break;
    case MN_LEAVE:
        if (final) fn.endBank = bank_;
        break;
    default: break;
    }
}

// The room an inline assembler block is given: 3 bytes, 4 in the 80C251 source mode, 5 in its
// binary mode.
uint8_t Omf51Encoder::TasmSize() const {
    constexpr uint8_t kPlain = 3;
    return static_cast<uint8_t>(kPlain + (target_.core.Mcs251Source() ? 1 : target_.core.Mcs251Binary() ? 2 : 0));
}

// Measures a single record without touching it or the running location. A jump macro is given its
// short size, since there is no location from which its distance could be judged.
uint8_t Omf51Encoder::SizeOp(const AsmRec &rec) {
    if (IsDeleted(rec) || IsPseudo(rec.mnemonic)) return 0;
    if (rec.mnemonic == MN_TASM) return TasmSize();
    if (IsMacro(rec.mnemonic)) return ShortSize(rec);
    AsmRec copy = rec;
    const bool report = report_;
    report_ = false;
    const uint8_t size = SelectForm(copy).size;
    report_ = report;
    return size;
}

// Gives a record its first opcode, size and address and moves the location past it. Sizes of jump
// macros are provisional at this point, because labels ahead may not be known yet.
void Omf51Encoder::SelectRecord(AsmRec &rec, CodeFunction51 &fn, int fn_index) {
    const uint8_t m = rec.mnemonic;
    if (IsMacro(m)) {
        rec.size = JumpMacroSize(rec, fn_index, location_);
        // Below level 7 these two macros become the real instruction as soon as their target is
        // known to be in reach, which at append time means a jump backwards. The opcode is
        // selected again only if the mnemonic changed.
        if (fn.optimizeLevel < 7 && rec.jumpForm == kJumpShort) {
            if (m == MN_XJMP)
                rec.mnemonic = MN_SJMP;
            else if (m == MN_XJNE)
                rec.mnemonic = MN_CJNE;
            if (rec.mnemonic != m) rec.opcode = SelectForm(rec).opcode;
        }
    } else if (m == MN_TASM) {
        rec.size = TasmSize();
    } else if (IsPseudo(m)) {
        rec.size = 0;
        EnterPseudo(rec, fn, fn_index, false);
    } else {
        const Form f = SelectForm(rec);
        rec.opcode = f.opcode;
        rec.size = f.size;
    }
    rec.address = location_;
    // A LEAVE whose first operand is non-zero gets the address of the byte before it, except at
    // location 0, where the subtraction would wrap. SizeJumps, FinalAddressing and EmitRecord
    // apply the same rule; change all four together, or the address check in EmitRecord fails.
    if (m == MN_LEAVE && rec.op[0].value && location_) rec.address = location_ - 1;
    location_ += rec.size;
}

AsmRec *Omf51Encoder::Link(const AsmRec &work, CodeFunction51 &fn, int fn_index) {
    // The caller's record is copied into the instruction arena and can be reused. The copied links
    // are replaced, since those of the work record mean nothing in this list.
    AsmRec *rec = ArenaNew<AsmRec>(POOL_INSTRUCTIONS);
    *rec = work;
    rec->next = nullptr;
    rec->prev = fn.last;
    if (fn.last)
        fn.last->next = rec;
    else
        fn.first = rec;
    fn.last = rec;
    // Operand errors are reported while the record is being linked. Later probes run with the flag
    // off, so the same fault is not reported again by them.
    report_ = true;
    SelectRecord(*rec, fn, fn_index);
    report_ = false;
    return rec;
}

// Inline assembler text can only go to the assembler source.
bool Omf51Encoder::DropsAsmText(const AsmRec &rec) const {
    // A true result tells the caller to leave the record out, after the error has been reported:
    // Append then returns null and SizeFunction marks the record as deleted.
    if (rec.mnemonic != MN_TASM || target_.src) return false;
    ReportError(kAsmNeedsSrc, kAsmText);
    return true;
}

// Adds a record to the end of the function and returns the linked copy, or null if the record is
// deleted or dropped. The state of the running function is reset by its ENTER record, so that has
// to come before its instructions.
AsmRec *Omf51Encoder::Append(const AsmRec &work, CodeFunction51 &fn, int fn_index) {
    if (IsDeleted(work)) return nullptr;
    const uint8_t m = work.mnemonic;
    if (DropsAsmText(work)) return nullptr;
    if (m == MN_ENTER) {
        // A new stamp makes every address recorded so far count as belonging to an earlier pass,
        // without clearing the label tables.
        ++stamp_;
        delta_ = 0;
        location_ = 0;
        bank_ = fn.bank & 3;
        afterPop_ = false;
    }
    if (!IsPseudo(m)) {
        const bool pop = m == MN_POP || m == MN_POPA;
        // A run of POPs gets one NOP after its last member: POP, POP, RET becomes POP, POP, NOP,
        // RET. Labels and bookkeeping records in between do not end the run, because they never
        // reach this test. The NOP goes through Link and not Append, so it cannot trigger another.
        if (target_.fixPop && afterPop_ && !pop) {
            AsmRec nop{};
            nop.mnemonic = MN_NOP;
            nop.line = work.line;
            Link(nop, fn, fn_index);
        }
        afterPop_ = pop;
    }
    return Link(work, fn, fn_index);
}

// Sizing starts from the short form of every jump macro, so that jumps which are in reach only
// when the others are short end short; rounds then grow (and shrink) them until no size changes.
void Omf51Encoder::SizeJumps(CodeFunction51 &fn, int fn_index) {
    // If the registers used by the function are not known, all of them are assumed, so that no
    // USING record is deleted for lack of information.
    const RegMask fnRegisters = (fn.regMask & kRegKnown) ? fn.regMask : kRegAll;
    ++stamp_;
    location_ = 0;
    // This pass gives labels the addresses they would have if every macro were short. They are the
    // estimates from which the first round measures jumps ahead.
    for (AsmRec *rec = fn.first; rec; rec = rec->next) {
        if (IsDeleted(*rec)) continue;
        if (IsMacro(rec->mnemonic)) rec->size = ShortSize(*rec);
        if (rec->mnemonic == MN_LAB) DefineLabel(*rec, fn_index);
        location_ += rec->size;
    }
    bool changed = true;
    // Another round follows any change, because jumps earlier in the list were judged with
    // estimated label addresses. Shrinking one jump can force another to grow and the reverse, so
    // the sizes could alternate forever; once they may only grow, each macro soon reaches its
    // largest size and the loop ends.
    for (int round = 0; changed; ++round) {
        const bool growOnly = round >= kShrinkingRounds;
        changed = false;
        ++stamp_;
        delta_ = 0;
        location_ = 0;
        bank_ = fn.bank & 3;
        for (AsmRec *rec = fn.first; rec; rec = rec->next) {
            if (IsDeleted(*rec)) continue;
            const uint8_t oldSize = rec->size, oldForm = rec->jumpForm;
            uint8_t m = rec->mnemonic;
            // A USING record tied to a set of registers is dropped when the function uses none of
            // them. It takes no code, so no size change has to be recorded, and the bank stays as
            // it was.
            if (m == MN_USING && rec->op[2].kind == OK_REG_MASK && !(rec->op[2].value & fnRegisters)) {
                MarkDeleted(*rec);
                continue;
            }
            // At level 8 and above, a plain conditional jump may find its target out of reach. It
            // is turned back into its macro here and then sized below like the others; the 2 is
            // the length of the short jump.
            if (fn.optimizeLevel >= 8 && MacroOfShortJump(m) != kMnemonicNone &&
                TargetIsFar(rec->op[0], fn_index, location_ + 2)) {
                rec->mnemonic = m = MacroOfShortJump(m);
            }
            if (IsMacro(m)) {
                rec->size = JumpMacroSize(*rec, fn_index, location_);
                // Size and form are restored together. A short form kept with a long size would be
                // expanded to fewer bytes than were reserved.
                if (growOnly && rec->size < oldSize) {
                    rec->size = oldSize;
                    rec->jumpForm = oldForm;
                }
            } else if (IsPseudo(m)) {
                EnterPseudo(*rec, fn, fn_index, false);
            }
            if (rec->size != oldSize) {
                // Labels ahead still hold last round's addresses, and this sum carries them
                // forward. If a jump grows from 2 to 5 bytes, a label recorded at 40 is measured
                // as 43 from here on.
                delta_ += rec->size - oldSize;
                changed = true;
            }
            rec->address = location_;
            if (m == MN_LEAVE && rec->op[0].value && location_) rec->address = location_ - 1;
            location_ += rec->size;
        }
    }
}

// Fixes the addresses for emission and replaces macros that ended as a single instruction by that
// instruction. Macros that remain are expanded when they are emitted. The sizes are those of the
// last sizing round and are not chosen again.
void Omf51Encoder::FinalAddressing(CodeFunction51 &fn, int fn_index) {
    ++stamp_;
    delta_ = 0;
    location_ = 0;
    bank_ = fn.bank & 3;
    for (AsmRec *rec = fn.first; rec; rec = rec->next) {
        if (IsDeleted(*rec)) continue;
        const uint8_t m = rec->mnemonic;
        // An unconditional jump is one instruction in its long form too, so it is replaced in
        // either case.
        if (m == MN_XJMP) {
            if (rec->jumpForm == kJumpShort) {
                rec->mnemonic = MN_SJMP;
            } else {
                const omf2::LongJump jump = LongJumpOf(m);
                rec->mnemonic = omf2::LongForm(jump) == omf2::JF_LONG1 ? MN_AJMP : MN_LJMP;
                // Marks the LJMP to keep its 16-bit form, as ExpandJumpMacro does for the long
                // jumps it creates.
                if (jump == omf2::LongJump::HugeLjmp) rec->flags |= kAsmNearOnly;
            }
        } else if (IsMacro(m) && rec->jumpForm == kJumpShort && ShortJumpOf(m) != kMnemonicNone) {
            rec->mnemonic = ShortJumpOf(m);
        }
        // Only the opcode is taken over. The size of the new form has to agree with the one
        // already given, because the records after it are placed by that size.
        if (rec->mnemonic != m) rec->opcode = SelectForm(*rec).opcode;
        if (IsPseudo(m)) EnterPseudo(*rec, fn, fn_index, true);
        rec->address = location_;
        if (m == MN_LEAVE && rec->op[0].value && location_) rec->address = location_ - 1;
        location_ += rec->size;
    }
    fn.size = location_;
    // Exactly 65536 bytes are accepted, as the last byte then has offset 65535. A larger function
    // is reported, but its records keep their addresses.
    if (fn.size > kMaxFunctionSize) ReportNameError(kInternalErrorNumber, fn.name, kTooBig);
}

// Runs the three passes in their required order: first forms and sizes, then jump lengths, then
// final addresses. With quiet set, operands without a form are not reported in the first pass. The
// segment is noted per function index, so that a label can later be tied to the segment of the
// function that owns it.
void Omf51Encoder::SizeFunction(CodeFunction51 &fn, int fn_index, bool quiet) {
    if (fnSegments_.size() <= static_cast<size_t>(fn_index)) fnSegments_.resize(fn_index + 1);
    fnSegments_[fn_index] = fn.segment;
    ++stamp_;
    delta_ = 0;
    location_ = 0;
    bank_ = fn.bank & 3;
    absRegisters_ = false;
    report_ = !quiet;
    for (AsmRec *rec = fn.first; rec; rec = rec->next) {
        if (IsDeleted(*rec)) continue;
        if (DropsAsmText(*rec)) {
            MarkDeleted(*rec);
            continue;
        }
        SelectRecord(*rec, fn, fn_index);
    }
    report_ = false;
    SizeJumps(fn, fn_index);
    FinalAddressing(fn, fn_index);
    fn.absRegisters = absRegisters_;
}

// ---------------------------------------------------------------------------------------------
// Emission
// ---------------------------------------------------------------------------------------------

void Omf51Encoder::PutByte(uint8_t b) {
    bytes_[byteCount_++] = b;
    sink_->EmitByte(b);
}

// Stores the value high byte first in the bytes kept for the listing, one or two of them depending
// on the fixup type. The sink gets the value and the fixup in a single call.
void Omf51Encoder::PutFixed(uint16_t value, const CodeFixup51 &fixup) {
    if (FixupIsWide(fixup.type)) bytes_[byteCount_++] = static_cast<uint8_t>(value >> 8);
    bytes_[byteCount_++] = static_cast<uint8_t>(value);
    sink_->EmitFixed(value, fixup);
}

void Omf51Encoder::ListAndAdvance(const AsmRec &rec) {
    sink_->ListInstruction(rec, bytes_, byteCount_, mark_);
    // The location advances by the bytes really written and not by the record's size. If the two
    // differ, EmitRecord notices at the next record.
    location_ += byteCount_;
    byteCount_ = 0;
    mark_ = ' ';
}

uint8_t Omf51Encoder::RelativeSpan(const AsmOperand &target, uint32_t end) {
    // A displacement made by Relative is final already. Otherwise it runs from the end of the
    // instruction: for a two-byte jump at 10, a label at 20 gives 8, and a jump to itself gives
    // -2, stored as 0xFE.
    if (target.kind == OK_RELATIVE) return static_cast<uint8_t>(target.value);
    if (!FindLabel(target)) {
        ReportLabelError(target.value);
        return 0;
    }
    // Out of reach is an error naming the function, never a wrapped displacement.
    const int64_t distance = LabelDistance(target, end);
    return omf2::RelativeDisplacement8(static_cast<uint32_t>(end + distance), end, emittedName_);
}

uint16_t Omf51Encoder::RelativeSpan16(const AsmOperand &target, uint32_t end) {
    if (target.kind == OK_RELATIVE) return target.value;
    if (!FindLabel(target)) {
        ReportLabelError(target.value);
        return 0;
    }
    return static_cast<uint16_t>(LabelDistance(target, end));
}

void Omf51Encoder::PutZeros(int count) {
    for (int i = 0; i < count; ++i) PutByte(0);
}

// The operand's choice of a byte or word goes before the field, so a one-byte field can still ask
// for the upper part of a larger address. After that the field decides, and for plain bytes the
// choice of high or low half.
uint8_t Omf51Encoder::FixupType(const AsmOperand &op, const Field &field) const {
    switch (op.kind) { // the byte selects of the extended format
    case OK_MBYTE: return omf2::FT_MBYTE;
    case OK_BYTE2: return omf2::FT_BYTE2;
    case OK_WORD0: return omf2::FT_WORD0;
    case OK_WORD2: return omf2::FT_WORD2;
    default: break;
    }
    switch (field.kind) {
    case FieldKind::Bit: return omf51::kFixupBit;
    case FieldKind::Imm16: return omf51::kFixupWord;
    case FieldKind::Addr16: return target_.extended ? uint8_t{omf2::FT_CODE16} : uint8_t{omf51::kFixupWord};
    case FieldKind::InBlock: return omf51::kFixupInBlock;
    case FieldKind::Dir16: return omf2::FT_DIR16;
    case FieldKind::Addr24: return omf2::FT_ADDR24;
    case FieldKind::Imm24: return omf2::FT_IMM24;
    case FieldKind::CodeAddr24: return omf2::FT_CODE24;
    case FieldKind::Page19: return omf2::FT_PAGE19;
    case FieldKind::DwordImm: return omf2::FT_DWORD_REG;
    default:
        if (op.kind == OK_HIGH) return omf51::kFixupHigh;
        if (op.kind == OK_LOW) return omf51::kFixupLow;
        return target_.extended && field.kind == FieldKind::Direct ? uint8_t{omf2::FT_DIR8}
                                                                   : uint8_t{omf51::kFixupByte};
    }
}

namespace {

// Bytes of a field after the opcode.
int FieldWidth(FieldKind kind) {
    switch (kind) {
    case FieldKind::Imm16:
    case FieldKind::Addr16:
    case FieldKind::InBlock:
    case FieldKind::Dir16:
    case FieldKind::Disp16:
    case FieldKind::Rel16: return 2;
    case FieldKind::Addr24:
    case FieldKind::Imm24:
    case FieldKind::CodeAddr24:
    case FieldKind::Page19:
    // The register byte counts as part of this field, followed by 16 bits of data.
    case FieldKind::DwordImm: return 3;
    default: return 1;
    }
}

// Fields that hold a code address: a label in them moves with its function's segment.
bool HoldsCodeAddress(FieldKind kind) {
    switch (kind) {
    case FieldKind::Imm16:
    case FieldKind::Addr16:
    case FieldKind::InBlock:
    case FieldKind::Addr24:
    case FieldKind::Imm24:
    case FieldKind::CodeAddr24:
    case FieldKind::Page19:
    case FieldKind::DwordImm: return true;
    default: return false;
    }
}

} // namespace

// Works in three steps: displacements and constants are written at once; other operands are
// reduced to a value and a reference; then the value is written directly if the reference is 0, or
// handed over with a fixup if it is not.
void Omf51Encoder::EmitField(const AsmRec &rec, const Field &field, uint8_t opcode, int fn_index) {
    const AsmOperand &op = rec.op[field.slot];
    switch (field.kind) {
    case FieldKind::Rel: PutByte(RelativeSpan(op, location_ + rec.size)); return;
    case FieldKind::Rel16: {
        const uint16_t span = RelativeSpan16(op, location_ + rec.size);
        PutByte(static_cast<uint8_t>(span >> 8));
        PutByte(static_cast<uint8_t>(span));
        return;
    }
    case FieldKind::Const: PutByte(field.aux); return;
    case FieldKind::Disp16:
        PutByte(static_cast<uint8_t>(op.value >> 8));
        PutByte(static_cast<uint8_t>(op.value));
        return;
    default: break;
    }
    uint32_t value = 0;
    uint16_t reference = 0;
    const LabelSlot *label = FindLabel(op);
    if (IsLabelKind(op.kind) || label) {
        if (!label) ReportLabelError(op.value);
        value = (label ? label->address : 0) + op.offset;
        // A code address inside a relocatable segment moves with that segment.
        const size_t owner = label ? static_cast<size_t>(label->function) : static_cast<size_t>(fn_index);
        // The segment is that of the function owning the label, which need not be the one being
        // emitted. EmitAlone passes -1, which becomes a huge index here and so falls back to the
        // current segment. Fields that hold no code address get no reference.
        if (HoldsCodeAddress(field.kind)) reference = owner < fnSegments_.size() ? fnSegments_[owner] : segment_;
    } else if (op.kind == OK_NAMED_LABEL) {
        const Symbol *s = op.symbol;
        // Such a symbol has no offset in this module, so the value is just the operand's offset,
        // and the reference identifies the symbol to the linker.
        const bool unplaced = s && (s->sclass == SC_EXTERN || (s->sclass == SC_ALIEN && !s->link));
        value = (s ? (unplaced ? 0 : s->offset) : op.value) + op.offset;
        reference = op.reference;
    } else if (op.kind == OK_A) {
        value = kAccAddress;
    } else if (InRange(op.kind, OK_ACC, OK_DPTC)) {
        value = NamedRegisterAddress(op.kind);
    } else if (InRange(op.kind, OK_AR0, OK_AR0 + 7)) {
        // The four banks of eight registers start at address 0. AR3 in bank 2 is 2 * 8 + 3 = 0x13.
        // The result depends on the ENTER and USING records passed so far, so bank_ must follow
        // them in order.
        value = bank_ * 8u + (op.kind - OK_AR0);
    } else {
        value = op.value + op.offset + (static_cast<uint32_t>(op.highWord) << 16);
        reference = op.reference;
    }

    uint8_t type = FixupType(op, field);
    const int width = FieldWidth(field.kind);
    switch (field.kind) {
    case FieldKind::InBlock:
        // The linker puts the target's bits 10..8 into the opcode; an absolute target is
        // fixed up against no segment so that its block is still checked.
        mark_ = reference & kExtRefBit ? 'E' : reference ? 'R' : ' ';
        // The opcode travels in the high byte of the fixed-up word and the target in the fixup,
        // which is why EmitForm does not write the opcode itself.
        PutFixed(static_cast<uint16_t>(opcode << 8), CodeFixup51{type, reference, static_cast<uint16_t>(value)});
        return;
    case FieldKind::Page19:
    case FieldKind::CodeAddr24:
        // Always completed by the linker, an absolute target too; the page form's opcode byte
        // carries the fixup.
        mark_ = reference & kExtRefBit ? 'E' : reference ? 'R' : ' ';
        PutFixed(field.kind == FieldKind::Page19 ? opcode : 0,
                 CodeFixup51{type, reference, static_cast<uint16_t>(value)});
        PutZeros(width - 1);
        return;
    default: break;
    }
    if (!reference) {
        if (field.kind == FieldKind::DwordImm) PutByte(field.aux);
        // The wanted part is shifted down and the loop below cuts it to the field's width. For the
        // high byte of 0x1234 the shift leaves 0x12; the low byte needs no shift.
        if (type == omf51::kFixupHigh) value >>= 8;
        if (type == omf2::FT_MBYTE || type == omf2::FT_BYTE2 || type == omf2::FT_WORD2) value >>= 16;
        const int bytes = field.kind == FieldKind::DwordImm ? 2 : width;
        // Bytes go out with the most significant first, so a 16-bit value 0x1234 becomes 12 34.
        for (int i = bytes - 1; i >= 0; --i) PutByte(static_cast<uint8_t>(value >> (8 * i)));
        return;
    }
    if (type == omf51::kFixupBit && (reference & kSegRefBit)) {
        // The flag bits are removed to get the segment's number, which is checked against the
        // table's limit before it is used as an index. A bit inside a bit-addressable segment
        // needs a fixup type of its own.
        const uint16_t number = reference & ~(kSegRefBit | kExtRefBit);
        const SegRec *seg = number < kMaxSegments ? SegmentTable[number] : nullptr;
        if (seg && seg->reloc == REL_BITADDRESSABLE) type = omf51::kFixupConvertedBit;
    }
    mark_ = reference & kExtRefBit ? 'E' : 'R';
    // A relocatable field is one fixup byte (two for the OMF-51 word fixups) and zeros up to its
    // width; the register byte of MOV DRk,#data keeps its register number.
    const uint8_t first = field.kind == FieldKind::DwordImm ? static_cast<uint8_t>(field.aux & 0xF0) : 0;
    PutFixed(first, CodeFixup51{type, reference, static_cast<uint16_t>(value)});
    PutZeros(width - (FixupIsWide(type) ? 2 : 1));
}

// Writes the prefix, the opcode and then the fields in the order SelectForm added them. For forms
// whose first field carries the opcode, the opcode is left to EmitField, or it would appear twice.
void Omf51Encoder::EmitForm(const AsmRec &rec, const Form &form, int fn_index) {
    if (form.size == 0) return;
    if (form.prefix) PutByte(form.prefix);
    const bool opcodeInField =
        form.count > 0 && (form.fields[0].kind == FieldKind::InBlock || form.fields[0].kind == FieldKind::Page19);
    if (!form.noOpcode && !opcodeInField) PutByte(form.opcode);
    for (int i = 0; i < form.count; ++i) EmitField(rec, form.fields[i], form.opcode, fn_index);
}

// The parts of a jump macro that did not become a single instruction. The skipping jumps land
// on the first byte after what they skip.
int Omf51Encoder::ExpandJumpMacro(const AsmRec &rec, AsmRec parts[kMaxJumpParts]) {
    // Fills parts with the instructions that replace the macro and returns their number. Each part
    // is given its form and size here. Together the sizes must equal the size chosen by
    // JumpMacroSize, because the following records are already placed.
    const AsmOperand &target = JumpTargetOperand(rec);
    const omf2::LongJump jump = LongJumpOf(rec.mnemonic);
    const bool ajmp = omf2::LongForm(jump) == omf2::JF_LONG1;
    const uint8_t longJump = ajmp ? MN_AJMP : MN_LJMP;
    // Size of the long jump: the AJMP of the contiguous modes carries a 19-bit address.
    const uint8_t k = ajmp && jump != omf2::LongJump::ContiguousAjmp ? 2 : 3;
    const AsmOperand overLong = Relative(k), overSjmp = Relative(2);
    int count = 0;
    auto part = [&](uint8_t mnemonic, const AsmOperand *a, const AsmOperand *b = nullptr,
                    const AsmOperand *c = nullptr) {
        AsmRec &p = parts[count++];
        p = AsmRec{};
        p.mnemonic = mnemonic;
        p.line = rec.line;
        // The LJMP of an expansion under ROM(HUGE) keeps its 16-bit form.
        if (jump == omf2::LongJump::HugeLjmp) p.flags |= kAsmNearOnly;
        if (a) p.op[0] = *a;
        if (b) p.op[1] = *b;
        if (c) p.op[2] = *c;
        const Form form = SelectForm(p);
        p.opcode = form.opcode;
        p.size = form.size;
    };
    switch (rec.mnemonic) {
    case MN_XJLE:
        if (rec.jumpForm == kJumpShort) {
            part(MN_JZ, &target);
            part(MN_JC, &target);
            return count;
        }
        // A zero accumulator jumps over the two-byte JNC straight to the long jump. Otherwise JNC
        // skips the long jump if carry is clear, so the target is taken when A is zero or carry is
        // set.
        part(MN_JZ, &overSjmp);
        part(MN_JNC, &overLong);
        break;
    case MN_XJGT: {
        if (rec.jumpForm == kJumpShort) {
            part(MN_JZ, &overSjmp);
            part(MN_JNC, &target);
            return count;
        }
        // JZ has to pass both the JC and the long jump. With an LJMP that is 2 + 3 = 5 bytes, with
        // a two-byte AJMP 4.
        const AsmOperand overBoth = Relative(2 + k);
        part(MN_JZ, &overBoth);
        part(MN_JC, &overLong);
        break;
    }
    case MN_XJBC:
        // JBC, CJNE and DJNZ have no opposite instruction to skip the long jump with. They keep
        // their own condition and jump over an SJMP to the long jump, and the SJMP steps over it
        // when the condition fails. A far XJNE with LJMP takes 3 + 2 + 3 = 8 bytes.
        part(MN_JBC, &rec.op[0], &overSjmp);
        part(MN_SJMP, &overLong);
        break;
    case MN_XJNE:
        part(MN_CJNE, &rec.op[0], &rec.op[1], &overSjmp);
        part(MN_SJMP, &overLong);
        break;
    case MN_XDJNZ:
        part(MN_DJNZ, &rec.op[0], &overSjmp);
        part(MN_SJMP, &overLong);
        break;
    case MN_XJB:
    case MN_XJNB: part(ReversedJumpOf(rec.mnemonic), &rec.op[0], &overLong); break;
    case MN_XJMP: break;
    default: // the xJC group, the 80C251 branches and the prefixed BNE, BE
        // A conditional jump with a 16-bit displacement reaches the target by itself, so no long
        // jump is added after it.
        if (jump == omf2::LongJump::Mode2Relative) {
            part(Relative16JumpOf(ShortJumpOf(rec.mnemonic)), &target);
            return count;
        }
        // A far jump on carry, for example, becomes JNC over the next instruction followed by the
        // long jump to the target.
        part(ReversedJumpOf(rec.mnemonic), &overLong);
        break;
    }
    part(longJump, &target);
    return count;
}

// A jump macro's parts, each encoded and listed on its own.
void Omf51Encoder::EmitJumpMacro(const AsmRec &rec, int fn_index) {
    AsmRec parts[kMaxJumpParts];
    const int count = ExpandJumpMacro(rec, parts);
    for (int i = 0; i < count; ++i) {
        AsmRec &part = parts[i];
        // Displacements are measured from the running location, so each part has to be listed,
        // which advances the location, before the next is encoded.
        part.address = location_;
        EmitForm(part, SelectForm(part), fn_index);
        ListAndAdvance(part);
    }
}

void Omf51Encoder::EmitRecord(AsmRec &rec, const CodeFunction51 &fn, int fn_index) {
    byteCount_ = 0;
    mark_ = ' ';
    const bool leaveBefore = rec.mnemonic == MN_LEAVE && rec.op[0].value && location_;
    // Compares the address given by sizing with the bytes emitted so far. A difference means that
    // a form had another size than expected, and the label addresses no longer fit the code.
    if (rec.address != (leaveBefore ? location_ - 1 : location_)) ReportInternalError(kAddressSync);
    const uint8_t m = rec.mnemonic;
    switch (m) {
    case MN_ENTER:
        bank_ = fn.bank & 3;
        // EmitFunction has already opened content at offset 0. An ENTER further on closes that and
        // opens a new stretch at its own offset.
        if (location_ != 0) {
            sink_->FlushContent();
            sink_->StartContent(segment_, static_cast<uint16_t>(location_));
        }
        break;
    case MN_USING: bank_ = rec.op[0].value & 3; break;
    case MN_LEAVE: sink_->FlushContent(); break;
    // These records write no bytes here, but they still go to the sink below for the listing.
    case MN_LAB:
    case MN_LINE:
    case MN_INT:
    case MN_BLOCK:
    case MN_RASN:
    case MN_TASM: break;
    default:
        if (IsMacro(m)) {
            EmitJumpMacro(rec, fn_index);
            return;
        }
        EmitForm(rec, SelectForm(rec), fn_index);
        break;
    }
    ListAndAdvance(rec);
}

void Omf51Encoder::EmitVectorJump(const CodeFunction51 &fn, uint16_t address, ObjectSink51 &sink) {
    // Segment 0 makes this absolute content at the vector's address. It goes straight to the given
    // sink, so neither the listing bytes nor the location of a function is affected.
    sink.StartContent(0, address);
    if (target_.romModel == ROM_SMALL) {
        sink.EmitFixed(static_cast<uint16_t>(BaseOpcode(MN_AJMP) << 8),
                       CodeFixup51{omf51::kFixupInBlock, fn.segment, 0, true});
    } else {
        sink.EmitByte(BaseOpcode(MN_LJMP));
        sink.EmitFixed(0, CodeFixup51{omf51::kFixupWord, fn.segment, 0, true});
    }
    sink.FlushContent();
}

// Builds the jump as a record with its form and size, but writes nothing. EmitAlone can encode
// such a record outside any function.
AsmRec Omf51Encoder::VectorJump(const CodeFunction51 &fn) {
    AsmRec rec{};
    if (target_.core.HasMxInstructions() && target_.romModel == ROM_HUGE)
        rec.mnemonic = MN_EJMP;
    else if (target_.romModel == ROM_SMALL || target_.contiguous == 1)
        rec.mnemonic = MN_AJMP;
    else
        rec.mnemonic = MN_LJMP;
    rec.op[0].kind = OK_ABS_DIRECT; // offset 0 of the function's code segment
    rec.op[0].reference = fn.segment;
    const Form form = SelectForm(rec);
    rec.opcode = form.opcode;
    rec.size = form.size;
    return rec;
}

// Encodes one record at location 0 without a function. It neither opens nor flushes content, so
// the caller has to do both on the sink.
void Omf51Encoder::EmitAlone(const AsmRec &rec, ObjectSink51 &sink) {
    sink_ = &sink;
    location_ = 0;
    AsmRec copy = rec;
    EmitForm(copy, SelectForm(copy), -1);
    byteCount_ = 0; // not listed: it is no part of the function's code
    mark_ = ' ';
    sink_ = nullptr;
}

// Writes a function that SizeFunction has already settled. The content opened here is flushed by
// the function's LEAVE record and not at the end of this method.
void Omf51Encoder::EmitFunction(const CodeFunction51 &fn, int fn_index, ObjectSink51 &sink) {
    if (fnSegments_.size() <= static_cast<size_t>(fn_index)) fnSegments_.resize(fn_index + 1);
    fnSegments_[fn_index] = fn.segment;
    sink_ = &sink;
    emittedName_ = fn.name;
    segment_ = fn.segment;
    // With no size change pending, labels are used at their recorded addresses, even if another
    // function was sized in the meantime and their stamp is out of date.
    delta_ = 0;
    location_ = 0;
    bank_ = fn.bank & 3;
    report_ = false;
    sink.StartContent(segment_, 0);
    for (AsmRec *rec = fn.first; rec; rec = rec->next)
        if (!IsDeleted(*rec)) EmitRecord(*rec, fn, fn_index);
    sink_ = nullptr;
}

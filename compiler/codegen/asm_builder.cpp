/*
 * Builds the function's machine code one instruction record at a time. StartOp closes the record
 * in progress, passes it through the peephole to the object output and opens the next; SetOperand
 * and the loaders then fill the slot under the cursor, which moves on after each operand. An
 * instruction therefore leaves the builder only when another StartOp follows it. The state sits in
 * the CodegenWork that BuildInto attaches, so that call comes before building. The loaders first
 * use Follow to find where a triple's value is held, then name that register, constant or symbol
 * as the operand.
 */
#include "codegen/asm_builder.h"

#include "base/diagnostics.h"
#include "base/source_position.h"
#include "codegen/asm_gen.h"
#include "codegen/runtime_helpers.h"
#include "module/function_records.h"
#include "module/global_symbols.h"
#include "module/segments.h"
#include "objout/code_intake.h"
#include "peephole/peephole_release.h"
#include "target/core.h"
#include "triples/back_end_function.h"
#include "triples/location_codes.h"
#include "triples/triple_sets.h"

// Bytes of a value take consecutive entries, most significant first: a long at code 4 is read
// through entries 4 to 7, R4 to R7. A zero entry is a code without an operand kind, which the byte
// loaders report as an internal error.
uint8_t OperandCodeMap[kOperandCodes] = {
    OK_R0,   OK_R0 + 1, OK_R0 + 2, OK_R0 + 3, OK_R0 + 4, OK_R0 + 5, OK_R0 + 6, OK_R0 + 7, // 0..7
    OK_C,    OK_R0 + 3, OK_R0 + 2, OK_R0 + 1, OK_DPTR,   OK_DPTR,   0,         0,         // 8..15
    OK_DPTR, OK_R0,     OK_R0 + 2, OK_R0 + 3, OK_R0 + 4, OK_R0 + 5, OK_R0 + 6, OK_R0 + 7, // 16..23
    0,       0,         OK_R0,     OK_R0 + 1, OK_R0,     OK_R0 + 1, OK_R0,     OK_R0 + 1, // 24..31
    OK_R0,   OK_R0 + 1, 0,         0,         OK_R0 + 4, OK_R0 + 5, OK_R0 + 6, OK_R0 + 7, // 32..39
    OK_R0,   OK_R0 + 1, OK_R0 + 2, OK_R0 + 3, OK_DPTR,   0};                              // 40..45

// Sets both entries on each call, so it can run again after the target changes.
void SelectOperandCodeMap() {
    // Code 9 + 2 = 11. Entry 10 between them, the high byte in R2, is the same in both layouts.
    constexpr int kPointerLowByte = kCodeFirstByteR3 + 2;
    OperandCodeMap[kCodeFirstByteR3] = TargetCore().PointerInR1WR2() ? OK_R0 + 1 : OK_R0 + 3;
    OperandCodeMap[kPointerLowByte] = TargetCore().PointerInR1WR2() ? OK_R0 + 3 : OK_R0 + 1;
}

namespace {

constexpr int kThirdSlot = 2;

CodegenWork *Work = nullptr;

// The work handed to the builder. Building without one is the internal error; what is built then
// goes nowhere.
CodegenWork &Building() {
    if (Work) return *Work;
    ReportInternalError("CodegenWork");
    static CodegenWork unused;
    return unused;
}

// A symbol leaf as a direct address (or, with `kind`, an address immediate) plus `add`.
void SetSymbolOperand(const Triple &leaf, uint8_t kind, int add) {
    // The slot is bound first and SetOperand comes last, because SetOperand moves the cursor on.
    AsmOperand &o = CursorSlot();
    o.reference = LeafSegmentRef(leaf);
    o.value = LeafOffset(leaf);
    o.offset = static_cast<int16_t>(leaf.value + add);
    o.name = OperandName(leaf);
    o.symbol = leaf.sym;
    o.mspace = leaf.space;
    if (leaf.op == LC_SFR) o.flags |= kOpndSfrByAddress;
    SetOperand(kind);
}

// Byte 0 is the least significant: for 0x1234, byte 0 is 0x34 and byte 1 is 0x12.
void SetConstByte(const Triple &leaf, int byte) { SetImmOperand(static_cast<uint8_t>(leaf.ConstBits() >> (8 * byte))); }

// Register code of an operation, the alternate (final) code first.
uint8_t OperationCode(const Triple &t) { return RegCode(t); }

// A leaf the loaders take as a direct symbol.
bool IsSymbolLeaf(const Triple &t) {
    return t.op == LC_SFR || t.op == LC_SYMADDR || t.op == LC_BITADDR || t.op == LC_SBIT;
}

namespace {
// Compares the leaf's address, not its contents. The current and next triples are copies, but
// their left pointers still reach the same leaf.
bool IsAccessedVariable(const Triple &t, const Triple &leaf) {
    const bool access = t.op == TO_LOAD || t.op == TO_STORE || t.op == TO_ADDTO || t.op == TO_RDSFR || t.op == TO_WRSFR;
    return access && t.left == &leaf;
}
} // namespace

// In an address column (a one- or two-byte pointer) a symbol leaf that is not the variable of a
// memory access stands for its address: its bytes are #LOW and #HIGH immediates. The variable of
// the next triple's store, when the current value is computed straight into it, is accessed too.
bool IsAddressConstant(const Triple &leaf) {
    const Triple &t = Gen().current;
    if (leaf.op != LC_SYMADDR || (t.column != TC_OFFS1 && t.column != TC_OFFS2)) return false;
    if (IsAccessedVariable(t, leaf)) return false;
    return !(RegCode(t) == kCodeNextTriple && IsAccessedVariable(Gen().next, leaf));
}

} // namespace

// Stops at a leaf, at a value with a place of its own, or at an operation without a left operand.
// A store's value is its right operand, since the left one is the variable written. The result can
// be null, which the byte loaders test for.
const Triple *Follow(const Triple *t) {
    while (IsOperation(t) && IsHeldByOperand(OperationCode(*t)) && t->left) t = t->op == TO_STORE ? t->right : t->left;
    return t;
}

bool IsDptrCode(uint8_t code) { return code == LOC_DPTR || code == LOC_LAST_REGISTER; }

// Keeps the pointer only: the caller owns the work, which must outlive the building. Null detaches
// it.
void BuildInto(CodegenWork *work) { Work = work; }

// Answers null when no work or code is attached, where BuiltCode reports an internal error.
const Symbol *BuiltFunction() { return Work && Work->code ? Work->code->rec.function : nullptr; }

FunctionCode &BuiltCode() {
    CodegenWork &work = Building();
    if (work.code) return *work.code;
    ReportInternalError("CodegenWork");
    static FunctionCode unused;
    return unused;
}

AsmRec &BuiltRec() { return Building().rec; }

TripleGenState &Gen() { return Building().gen; }

EntryState &BuiltEntryState() { return Building().function; }

PeepholeState &BuiltPeephole() { return Building().peephole; }

// Applies to records that StartOp opens from now on; the one being filled keeps its line.
void SetSourceLine(uint16_t line) { Building().line = line; }

AsmOperand &CursorSlot() {
    CodegenWork &work = Building();
    return work.rec.op[work.cursor];
}

// Needs a cursor of at least 1, so an operand must have been set since the record was opened.
AsmOperand &SlotBeforeCursor() {
    CodegenWork &work = Building();
    return work.rec.op[work.cursor - 1];
}

// With the mnemonic back at kMnemonicNone, the next StartOp finds nothing to release.
void DropBuiltRec() {
    CodegenWork &work = Building();
    work.rec = CodegenWork::OpenAsmRec();
    work.cursor = 0;
}

// Operands and flags arrive after the mnemonic, so whatever depends on the whole instruction is
// done here, when it is closed. StartOp(kMnemonicNone) closes the last instruction and leaves an
// empty record.
void StartOp(uint8_t mnemonic) {
    CodegenWork &work = Building();
    AsmRec &rec = work.rec;
    FunctionCode *target = work.code;
    // An empty record may be closed without code attached; an instruction may not.
    if (rec.mnemonic != kMnemonicNone && !target) ReportInternalError("StartOp");
    // One call with an unknown callee is enough to mark the whole function.
    if (rec.flags & kAsmCalleeUnknown)
        if (target) target->rec.flags |= kFuncCallsUnknown;
    // The address is operand 0 in a write and operand 1 in a read, so both are tested. The change
    // comes before the peephole sees the record.
    if (rec.mnemonic == MN_MOVX && TargetCore().HasMode2() &&
        (rec.op[0].kind == OK_AT_DPTR_X || rec.op[1].kind == OK_AT_DPTR_X))
        rec.mnemonic = MN_MOV;
    if (rec.mnemonic == MN_MOV && rec.op[0].kind == OK_DPH && Opt.contiguousRom) Gen().dphLoaded = true;
    // The record passes the peephole, and what that releases goes on to the object output.
    if (rec.mnemonic != kMnemonicNone && target) {
        PeepholeAdd(work.peephole, target->released, rec, Opt.optimizeLevel < 3, work.accTransferAllowed);
        TakeReleasedCode(*target);
    }
    rec = AsmRec{};
    rec.line = work.line;
    rec.mnemonic = mnemonic;
    // Sets the name alone: the operand has no kind yet and the cursor stays at the first slot.
    if (mnemonic == MN_BLOCK && Gen().current.lref) rec.op[0].name = static_cast<const char *>(Gen().current.lref);
    work.cursor = 0;
}

void SetOperand(uint8_t kind) {
    // A byte reached through a pointer register for a volatile access carries its triple's mark:
    // the peephole neither deletes the access nor takes the byte as known.
    CodegenWork &work = Building();
    AsmOperand &slot = work.rec.op[work.cursor];
    if (kind == OK_AT_R0 || kind == OK_AT_R1 || kind == OK_AT_DPTR) slot.flags |= Gen().current.flags & kOpndTripleBit1;
    slot.kind = kind;
    // If operand 1 was filled ahead of operand 0, the cursor skips it and goes on to slot 2. It
    // stays at slot 2 from then on, so a further operand overwrites that slot.
    if (work.cursor == 0)
        work.cursor = work.rec.op[1].kind ? kThirdSlot : 1;
    else
        work.cursor = kThirdSlot;
}

// Values below 46 are location codes and go through the map; larger ones are already operand
// kinds. A zero entry is not caught here, so the code must have one.
void SetOperandCode(uint8_t code) { SetOperand(code < kOperandCodes ? OperandCodeMap[code] : code); }

// The value goes in before the kind, because SetOperand moves the cursor to another slot.
void SetImmOperand(uint16_t value) {
    CursorSlot().value = value;
    SetOperand(OK_IMMEDIATE);
}

// Writes the third slot directly and leaves the cursor alone, so the mask lands there whether one
// or two operands came before.
void SetRegMaskOperand(uint16_t mask) {
    AsmOperand &slot = BuiltRec().op[kThirdSlot];
    slot.kind = OK_REG_MASK;
    slot.value = mask;
}

// The record stays open afterwards, so a caller can still add an operand or a mask until the next
// StartOp.
void EmitOp(uint8_t mnemonic, uint8_t first, uint8_t second) {
    StartOp(mnemonic);
    if (first) SetOperand(first);
    if (second) SetOperand(second);
}

void EmitSavedRegister(uint8_t mnemonic, uint8_t kind, uint16_t mask) {
    EmitOp(mnemonic, kind);
    SetRegMaskOperand(mask);
}

void EmitPopCode(uint8_t code) {
    StartOp(MN_POP);
    SetOperandCode(code);
}

// Holds one record: a second save before the restore overwrites the first.
void SaveAsmRec() {
    CodegenWork &work = Building();
    work.savedRec = work.rec;
    work.savedCursor = work.cursor;
    // The record is dropped, not closed, or the next StartOp would release the half-built
    // instruction ahead of its time.
    DropBuiltRec();
}

void RestoreAsmRec() {
    // Releases the last instruction emitted in between. Without this the parked record would
    // overwrite it.
    StartOp(kMnemonicNone);
    CodegenWork &work = Building();
    work.rec = work.savedRec;
    work.cursor = work.savedCursor;
}

void ReportAsmGenError() {
    // Diagnostics print CurLine, so it is moved to the source line whose code is being generated.
    CurLine = Building().line;
    if (Gen().address)
        ReportTripleError(*Gen().address);
    else
        ReportTripleError(Triple{});
}

void DefaultCodegenHandler() { ReportAsmGenError(); }

void LoadByte(const Triple *t) {
    t = Follow(t);
    if (!t) return ReportAsmGenError();
    // Marks the operand whatever its source, direct symbols included, whereas SetOperand marks
    // only bytes reached through a pointer register.
    CursorSlot().flags |= Gen().current.flags & kOpndTripleBit1;
    if (IsOperation(t)) {
        const uint8_t code = OperationCode(*t);
        if (IsDptrCode(code)) return SetOperand(OK_DPL);
        // This code leaves the register to the memory space: DPTR for the spaces reached through
        // it, R0 for the others.
        if (code == LOC_R0_DPTR) return SetOperand(IsDptrSpace(t->space) ? OK_DPL : OK_R0);
        if (code == 0 || code >= kOperandCodes || OperandCodeMap[code] == 0) return ReportAsmGenError();
        return SetOperandCode(code);
    }
    if (t->op == LC_CONST) return SetConstByte(*t, 0);
    if (IsSymbolLeaf(*t)) return SetSymbolOperand(*t, IsAddressConstant(*t) ? OK_LOW : OK_SYM_DIRECT, 0);
    ReportAsmGenError();
}

// Words are held high byte first, so the value's own code names the high byte: for code 6 it is
// R6, and LoadLowByte takes code 7, R7. In memory the high byte is likewise at offset 0 and the
// low byte at offset 1.
void LoadHighByte(const Triple *t) {
    t = Follow(t);
    if (!t) return ReportAsmGenError();
    if (IsOperation(t)) {
        const uint8_t code = OperationCode(*t);
        if (IsDptrCode(code)) return SetOperand(OK_DPH);
        if (code == LOC_R0_DPTR) return SetOperand(IsDptrSpace(t->space) ? OK_DPH : OK_R0);
        // A generic pointer's first byte is its memory type, so the high byte is not at the code
        // itself. It is in R2 in both layouts.
        if (code == kCodeFirstByteR3) return SetOperand(OK_R0 + 2);
        if (code == 0 || code >= kOperandCodes || OperandCodeMap[code] == 0) return ReportAsmGenError();
        return SetOperandCode(code);
    }
    if (t->op == LC_CONST) return SetConstByte(*t, 1);
    if (IsSymbolLeaf(*t)) return SetSymbolOperand(*t, IsAddressConstant(*t) ? OK_HIGH : OK_SYM_DIRECT, 0);
    ReportAsmGenError();
}

void LoadLowByte(const Triple *t) {
    t = Follow(t);
    if (!t) return ReportAsmGenError();
    if (IsOperation(t)) {
        const uint8_t code = OperationCode(*t);
        if (IsDptrCode(code) || code == LOC_R0_DPTR)
            return SetOperand(IsDptrCode(code) || IsDptrSpace(t->space) ? OK_DPL : OK_R0);
        // The next code, 10, would give R2, the pointer's high byte, so the low byte's register is
        // chosen here.
        if (code == kCodeFirstByteR3) return SetOperand(TargetCore().PointerInR1WR2() ? OK_R0 + 3 : OK_R0 + 1);
        // A value in one register (an address in R0, a byte) is its own low byte.
        if (code == LOC_R0 || (code >= LOC_R1 && code <= LOC_R7)) return SetOperandCode(code);
        if (code == 0 || code + 1 >= kOperandCodes || OperandCodeMap[code + 1] == 0) return ReportAsmGenError();
        return SetOperandCode(static_cast<uint8_t>(code + 1));
    }
    if (t->op == LC_CONST) return SetConstByte(*t, 0);
    // Tested before the plain symbol case: the low byte of an address is #LOW of the symbol, not
    // the byte stored at offset 1.
    if (IsAddressConstant(*t)) return SetSymbolOperand(*t, OK_LOW, 0);
    if (IsSymbolLeaf(*t)) return SetSymbolOperand(*t, OK_SYM_DIRECT, 1);
    ReportAsmGenError();
}

void LoadLongByte(const Triple *t, int k) {
    t = Follow(t);
    if (!t) return ReportAsmGenError();
    if (IsOperation(t)) {
        const uint8_t code = OperationCode(*t);
        // The whole index is checked, since code + k can pass the end of the map or reach an entry
        // without a kind.
        if (code == 0 || code + k >= kOperandCodes || OperandCodeMap[code + k] == 0) return ReportAsmGenError();
        return SetOperandCode(static_cast<uint8_t>(code + k));
    }
    // Constants count bytes from the least significant end, k from the other: for 0x12345678, k =
    // 0 takes byte 3, 0x12, and k = 3 takes byte 0, 0x78.
    if (t->op == LC_CONST) return SetConstByte(*t, 3 - k);
    if (IsSymbolLeaf(*t)) return SetSymbolOperand(*t, OK_SYM_DIRECT, k);
    ReportAsmGenError();
}

// An operation is taken to be a generic pointer in its fixed registers; its location code is not
// looked at. The same holds for LoadAddrHigh and LoadAddrTag.
void LoadAddrLow(const Triple *t) {
    if (IsLeaf(t) && t->op == LC_CONST) return SetConstByte(*t, 0);
    if (IsLeaf(t) && IsSymbolLeaf(*t)) return SetSymbolOperand(*t, OK_LOW, 0);
    if (IsOperation(t)) return SetOperand(TargetCore().PointerInR1WR2() ? OK_R0 + 3 : OK_R0 + 1);
    ReportAsmGenError();
}

void LoadAddrHigh(const Triple *t) {
    if (IsLeaf(t) && t->op == LC_CONST) return SetConstByte(*t, 1);
    if (IsLeaf(t) && IsSymbolLeaf(*t)) return SetSymbolOperand(*t, OK_HIGH, 0);
    if (IsOperation(t)) return SetOperand(OK_R0 + 2);
    ReportAsmGenError();
}

void LoadAddrTag(const Triple *t) {
    // The memory type is the third byte: 0x020010 gives type 0x02, with 0x00 and 0x10 as the
    // address bytes.
    if (IsLeaf(t) && t->op == LC_CONST) return SetImmOperand(static_cast<uint8_t>(t->ConstBits() >> 16));
    if (IsLeaf(t)) return LoadLeafTag(*t, t->space);
    SetOperand(TargetCore().PointerInR1WR2() ? OK_R0 + 1 : OK_R0 + 3);
}

void LoadAddrWord0(const Triple *leaf) {
    if (!IsLeaf(leaf) || !IsSymbolLeaf(*leaf)) return ReportAsmGenError();
    SetSymbolOperand(*leaf, OK_WORD0, 0);
}

void LoadLeafTag(const Triple &leaf, uint8_t space) {
    space &= 0x0F;
    const bool symbol = IsSymbolLeaf(leaf);
    // Far data has a memory type of its own only where the addresses are 24 bits wide: in the
    // 80C251 modes, the extended variant and the contiguous ROM modes.
    if (space == MS_HDATA && !TargetCore().HasWideDataAddresses() && !Opt.contiguousRom) return ReportAsmGenError();
    const bool symbolForm =
        symbol && (Opt.contiguousRom || space == MS_HDATA ||
                   (space == MS_CODE && (TargetCore().HasMxInstructions() || Opt.stringPlacement != 0)));
    // A constant address takes this path in every mode, since it has no symbol whose type byte
    // could be named.
    if (!symbolForm) return SetImmOperand(MspacePtrTag(space));
    // The symbol's own memory-type byte, which the linker fills in.
    AsmOperand &o = CursorSlot();
    o.reference = LeafSegmentRef(leaf);
    o.value = LeafOffset(leaf);
    o.name = OperandName(leaf);
    o.symbol = leaf.sym;
    o.mspace = leaf.space;
    SetOperand(TargetCore().HasMxInstructions() ? OK_BYTE2 : OK_MBYTE);
}

void LoadAddressImm(const Triple *leaf, int add) {
    if (!IsLeaf(leaf) || !IsSymbolLeaf(*leaf)) return ReportAsmGenError();
    // The symbol's own space decides when there is a symbol; the leaf's is the fallback.
    const uint8_t space = leaf->sym ? leaf->sym->mspace : leaf->space;
    const bool oneByte = space == MS_IDATA || space == MS_PDATA || space == MS_DATA;
    SetSymbolOperand(*leaf, oneByte ? OK_LOW : OK_SYM_IMMEDIATE, add);
}

void LoadXdataFrameBase() {
    StartMov();
    SetOperand(OK_DPH);
    SetRuntimeOperand(RT_XBP);
    StartMov();
    SetOperand(OK_DPL);
    SetRuntimeOperand(RT_XBP);
    // The frame base is stored high byte first, so its low byte is at offset 1 of the source
    // operand.
    BuiltRec().op[1].offset = 1;
}

bool LoadFramePointer(const Triple *leaf, uint8_t space) {
    if (!IsLeaf(leaf) || leaf->op != LC_FRAME) return false;
    space &= 0x0F;
    // The function's own frame lies above the arguments pushed since; the frame base leaf (no
    // symbol) is the block pushed last, at the frame pointer itself.
    const StackDepths &depths = Building().stackDepths;
    const int16_t depth = !leaf->sym          ? 0
                          : space == MS_XDATA ? depths.xdata
                          : space == MS_PDATA ? depths.pdata
                                              : depths.idata;
    // A frame leaf's offset already holds its extra offset (an element or member), which its
    // value repeats: counted once.
    const int n = LeafOffset(*leaf) + depth;
    if (space == MS_XDATA) {
        // Up to 2, the base is loaded in line and stepped with INC DPTR; beyond that the runtime
        // routine gets the offset in DPTR.
        if (n > 2) {
            StartMov();
            SetOperand(OK_DPTR);
            SetImmOperand(static_cast<uint16_t>(n));
            CallRuntimeRoutine(RT_XBPOFF);
            return true;
        }
        LoadXdataFrameBase();
        for (int k = 0; k < n; ++k) EmitOp(MN_INC, OK_DPTR);
        // The frame base supplies only DPH and DPL, so the third address byte is loaded
        // separately. EmitOp leaves the record open for its source operand.
        if (Opt.contiguousRom) {
            EmitOp(MN_MOV, OK_DPX);
            SetRuntimeOperand(RT_XDATASEG);
        }
        return true;
    }
    const uint16_t pointer = space == MS_PDATA ? RT_PBP : RT_IBP;
    // An offset of 3 becomes MOV A, ADD A,#3, MOV R0,A and overwrites the accumulator. An offset
    // of 2 takes the path below, a load of R0 and two INC R0, which leaves A alone.
    if (n > 2) {
        StartMov();
        SetOperandA();
        SetRuntimeOperand(pointer);
        StartOp(MN_ADD8);
        SetOperandA();
        SetImmOperand(static_cast<uint16_t>(n));
        EmitOp(MN_MOV, OK_R0, OK_A);
        return true;
    }
    StartMov();
    SetOperandR0();
    SetRuntimeOperand(pointer);
    for (int k = 0; k < n; ++k) EmitOp(MN_INC, OK_R0);
    return true;
}

namespace {

// A special-function register is the block itself, whether or not its value was also read.
const Triple *BlockOperand(const Triple *arg) {
    return IsOperation(arg) && arg->op == TO_RDSFR && IsLeaf(arg->left) ? arg->left : arg;
}

} // namespace

// Finds the value the same way as LoadBlockAddress, so the mask matches the register named there;
// a change to one needs the same change in the other.
RegMask BlockAddressRegister(const Triple *arg) {
    const Triple *t = Follow(BlockOperand(arg));
    return IsOperation(t) ? LocationMask(OperationCode(*t)) : RegMask{0};
}

void LoadBlockAddress(const Triple *arg) {
    arg = BlockOperand(arg);
    // A pointer variable or a register names the block through the byte at its own address; an
    // address constant or a constant address is the block itself, a direct operand.
    const bool throughVariable = IsOperation(arg) && arg->op == TO_LOAD;
    // Follow may step past the load of a variable, so throughVariable is settled before it runs.
    const Triple *t = Follow(arg);
    AsmOperand &o = CursorSlot();
    if (IsOperation(t)) {
        const uint8_t code = OperationCode(*t);
        const uint8_t reg = code < kOperandCodes ? OperandCodeMap[code] : uint8_t{0};
        // Only R0 to R7 have an address form, ARn; a value held elsewhere cannot name the block.
        if (reg < OK_R0 || reg >= OK_R0 + 8) return ReportAsmGenError();
        return SetOperand(reg); // named by its address (ARn) when the instruction is released
    }
    if (!IsLeaf(t)) return ReportAsmGenError();
    if (t->op == LC_CONST) {
        o.value = static_cast<uint8_t>(t->ConstBits());
        SetOperand(OK_ABS_DIRECT);
    } else if (IsSymbolLeaf(*t)) {
        SetSymbolOperand(*t, OK_SYM_DIRECT, 0);
    } else {
        return ReportAsmGenError();
    }
    // SetOperand has moved the cursor by now, but o still refers to the slot just filled.
    o.mode = throughVariable ? 0 : kOpndModeDirect;
}

// Goes by the name rather than the leaf's own symbol, and gives null when the leaf has no name.
Symbol *CallTargetSymbol(const Triple *leaf) {
    if (!IsLeaf(leaf) || !IsSymbolLeaf(*leaf)) return nullptr;
    const char *name = OperandName(*leaf);
    return name ? LookupGlobalName(name) : nullptr;
}

void LoadCallTarget(const Triple *leaf) {
    if (IsLeaf(leaf) && leaf->op == LC_CONST) {
        // A constant made a function pointer: a call of that code address, to an unknown callee.
        BuiltRec().flags |= kAsmCalleeUnknown;
        CursorSlot().value = static_cast<uint16_t>(leaf->ConstBits());
        return SetOperand(OK_ABS_DIRECT);
    }
    if (!IsLeaf(leaf) || !IsSymbolLeaf(*leaf)) return ReportAsmGenError();
    const bool external = (LeafSegmentRef(*leaf) & kExtRefBit) != 0;
    const char *name = OperandName(*leaf);
    Symbol *callee = CallTargetSymbol(leaf);
    // The callee counts as known only when it is not external and its type records its register
    // use. Otherwise the flag set below makes StartOp mark the calling function when the call is
    // closed.
    const bool known = !external && callee && callee->type && (callee->type->regMask & kRegKnown);
    BuiltRec().flags |= external ? 0 : kAsmModuleCall;
    if (!known) BuiltRec().flags |= kAsmCalleeUnknown;
    AsmOperand &o = CursorSlot();
    o.reference = LeafSegmentRef(*leaf);
    o.value = LeafOffset(*leaf);
    o.name = name;
    o.symbol = callee;
    SetOperand(OK_SYM_DIRECT);
}

uint8_t GetPtrSpace(const Triple &t) {
    const uint8_t space = SpaceOf(t);
    // Only a far symbol in a contiguous ROM mode is mapped to another space; everything else keeps
    // its own.
    if (space != MS_HDATA || !Opt.contiguousRom || !IsLeaf(t.left) || !IsSymbolLeaf(*t.left)) return space;
    const Symbol *s = t.left->sym;
    return s && s->Has(SF_FAR_CONST) ? uint8_t{MS_CODE} : uint8_t{MS_XDATA};
}

bool IsDptrSpace(uint8_t space) {
    switch (space & kSpaceBits) {
    case MS_GENERIC:
    case MS_XDATA:
    case MS_CODE:
    case MS_EDATA:
    case MS_HDATA: return true;
    default: return false;
    }
}

void NoteSourceLabels(CodegenWork &work, const Triple *const *ops, uint16_t count) {
    // Labels left from an earlier function in the same work would otherwise give their names to
    // equal numbers in this one.
    work.sourceLabels.clear();
    for (uint16_t i = 0; i < count; ++i)
        if (ops[i]->kind == kTripleKindOp && ops[i]->op == TO_ULABEL)
            work.sourceLabels[ops[i]->value] = static_cast<const Symbol *>(ops[i]->lref);
}

// A symbol passed in wins over the recorded source labels. A number found in neither is a plain
// numbered label; the number is stored in both forms.
void SetLabelOperand(uint16_t number, const Symbol *named) {
    AsmOperand &o = CursorSlot();
    o.value = number;
    if (!named) {
        const auto &labels = Building().sourceLabels;
        auto source = labels.find(number);
        if (source != labels.end()) named = source->second;
    }
    if (named) {
        o.symbol = const_cast<Symbol *>(named);
        o.name = named->name;
        return SetOperand(OK_NAMED_LABEL);
    }
    SetOperand(OK_LABEL);
}

bool GetLeafConst(const Triple *t) {
    if (!SmallConstOf(t, Gen().smallConst)) {
        // Overwrites the constant of an earlier call. The return value alone tells whether one was
        // found, since a real constant can equal this filler.
        Gen().smallConst = 0x7F7F;
        return false;
    }
    return true;
}

// The instruction builder: one work record filled field by field by the handlers, closed by
// StartOp into the peephole; the operand loaders that turn a triple operand (a leaf or an
// operation whose value sits in registers) into an AsmOperand; and the per-triple state of the
// code generator that the handlers read.
#pragma once
#include <cstdint>
#include <unordered_map>

#include "base/records.h"
#include "codegen/function_state.h"
#include "peephole/peephole_ring.h"
#include "target/asm_rec.h"
#include "target/registers.h"
#include "triples/location_codes.h"
#include "triples/triple_sets.h"

struct FunctionCode;

// Stacking modes of an operation (Triple::stackMode).
constexpr uint8_t kStackNone = 0;
constexpr uint8_t kStackPushed = 1;          // pushed when made, popped before its use
constexpr uint8_t kStackPushedBit = 2;       // the same; a BIT value is then read as B.7
constexpr uint8_t kStackPushedForUse = 3;    // pushed for its consumer, which pops it (high byte first)
constexpr uint8_t kStackPushedForUseLow = 4; // the same, low byte first
constexpr uint8_t kStackGeneratedEarly = 0x80;
inline uint8_t StackingMode(const Triple &t) { return t.stackMode & 0x7F; }
// An argument's transfer whose value was pushed when it was made and is last used by the
// transfer: the value waits on the stack, in the pushing order, and comes back into the
// argument's registers right before the call (the transfer itself moves and pushes nothing). A
// value still needed after its transfer comes back into the argument's registers at the transfer.
inline bool TakesPushedValueAtCall(const Triple &transfer) {
    const Triple *v = transfer.left;
    return transfer.op == TO_REGPARM && (transfer.flags & kRegParmTransfer) && v && v->kind == kTripleKindOp &&
           StackingMode(*v) != kStackNone && v->lastUser == &transfer;
}

// Register-location codes with a meaning for the loaders (the rest are in LocationCode).
constexpr uint8_t kCodeFirstByteR3 = 9; // generic pointer: R3 type, R2 high, R1 low
constexpr uint8_t kCodeHeldByOperand = 24;
// A value without a register of its own, read where its operand holds it: code 24, and a read
// of a register variable (LOC_REGISTER_VAR), which is an operand in the variable's register.
inline bool IsHeldByOperand(uint8_t code) { return code == kCodeHeldByOperand || code == LOC_REGISTER_VAR; }
constexpr uint8_t kCodeNextTriple = 25;
constexpr uint8_t kCodeNoValue = 47;
constexpr int kOperandCodes = 46;
// The 80C251's double-word registers DR0 (R0..R3) and DR4 (R4..R7) as operand kinds.
constexpr uint8_t kDr0Kind251 = OK_PR0;
constexpr uint8_t kDr4Kind251 = OK_PR0 + 1;
// B:A as the 80C251's word register WR10.
constexpr uint8_t kWr10Kind251 = OK_WR0 + 5;
// Register codes 0..45 as operand kinds; entries 9 and 11 are exchanged in the 80C251 modes.
extern uint8_t OperandCodeMap[kOperandCodes];
// Gives entries 9 and 11 of OperandCodeMap the memory-type and low byte of a generic pointer as
// the target holds it: R3 and R1, or R1 and R3 in the 80C251 modes (the address in WR2).
void SelectOperandCodeMap();

// The code generator's per-triple state.
struct TripleGenState {
    Triple current;        // copy of the triple being generated
    Triple next;           // copy of the triple that follows
    Triple castOperand;    // copy of a CONV triple's operand
    const Triple *address; // the triple itself in the function (for the internal error)
    const Triple *lastGenerated;
    uint16_t resultCount; // 1, or 2 when the next triple was fused
    bool resultPlaced;
    // The handler wrote the result into its second code's registers (the byte and word handlers
    // store their result where the value finally lives): nothing is left in the first code to
    // move there.
    bool resultInSecondCode;
    uint8_t compareCode, previousCompareCode;
    bool dphLoaded; // a MOV DPH,... closed under a contiguous ROM mode
    uint8_t generatedMark;
    uint16_t smallConst; // the value of the last GetLeafConst
    // A conditional's value to be pushed behind its join label, where both arms have left it in
    // its registers (pushed in the last arm, it would be on the stack on one path only).
    const Triple *joinPush;
    // 80C251: a triple that generated nothing and left its code to its one user, which takes it
    // over or makes it first: an address step (a generic pointer plus a constant, whose access
    // reads @DR0+d) or a long constant's VALUE (read as an immediate); null once taken.
    const Triple *deferred;
    uint16_t deferredDisplacement;
};

// Reentrant-stack depths of the function being generated: DATA/IDATA, XDATA, PDATA.
struct StackDepths {
    int16_t idata, xdata, pdata;
};

// The code generator's work on one function: the builder's record being filled (closed by
// StartOp), the operand slot the next operand goes into, the record SaveAsmRec parks with its
// slot, the function's code that the closed records go to through the peephole, the state of
// the triple being generated, the source line the records get, the labels of the source by
// label number, the reentrant-stack depths the code-generation loop keeps up, whether the
// peephole's accumulator-transfer rule may rewrite the records of the triple being generated, the
// state of the function from its entry on, and the function's peephole (its window and register
// tracking), which the closed records pass and the code-generation loop tells which registers die.
// The back end makes one per function and hands it to AsmGenFunction (and reads the function's
// interrupt number from it afterwards); tests make their own.
struct CodegenWork {
    FunctionCode *code = nullptr;
    AsmRec rec = OpenAsmRec();
    int cursor = 0;
    AsmRec savedRec = OpenAsmRec();
    int savedCursor = 0;
    TripleGenState gen{};
    uint16_t line = 0;
    std::unordered_map<uint16_t, const Symbol *> sourceLabels{};
    StackDepths stackDepths{};
    bool accTransferAllowed = false;
    EntryState function{};
    PeepholeState peephole{};

    // A record with no instruction begun.
    static AsmRec OpenAsmRec() {
        AsmRec r{};
        r.mnemonic = kMnemonicNone;
        return r;
    }
};

// The work the builder fills (AsmGenFunction hands it the function's, and takes it away at the
// end), and the symbol of that work's function (its FuncRec's; null without one).
void BuildInto(CodegenWork *work);
const Symbol *BuiltFunction();
// The function's code that the builder's work fills.
FunctionCode &BuiltCode();
// The record being filled, the operand slot under its cursor, and the slot before the cursor (the
// one the last operand went into, when it went to the next free slot).
AsmRec &BuiltRec();
AsmOperand &CursorSlot();
AsmOperand &SlotBeforeCursor();
// Drops the record being filled: nothing of it is released.
void DropBuiltRec();
// The state of the triple being generated, which the handlers read.
TripleGenState &Gen();
// The state of the function being generated, which its entry sets.
EntryState &BuiltEntryState();
// The peephole of the function being generated.
PeepholeState &BuiltPeephole();

// The operation's final register code: the second location when set, else the first.
inline uint8_t RegCode(const Triple &t) { return t.loc2 ? t.loc2 : t.loc; }
// Where a pushed value given to an argument's transfer comes back: into the transfer's registers
// (nullptr: the value's own, where the transfer reads it).
inline const Triple *ArgumentRegisters(const Triple &transfer) {
    const uint8_t code = RegCode(transfer);
    return code == kCodeHeldByOperand || code == RegCode(*transfer.left) ? nullptr : &transfer;
}
// Codes that say through which pointer register a value is reached (DPTR, R0, R1), not where a
// value is held.
inline bool IsPointerRegisterCode(uint8_t code) {
    return code == 12 || code == 13 || code == 15 || code == 19 || code == 21 || code == 23 ||
           (code >= 26 && code <= 35);
}

// Record building.
void StartOp(uint8_t mnemonic);
inline void StartMov() { StartOp(MN_MOV); }
void SetOperand(uint8_t kind);
void SetOperandCode(uint8_t code);
inline void SetOperandA() { SetOperand(OK_A); }
inline void SetOperandR0() { SetOperand(OK_R0); }
inline void SetOperandAtR0() { SetOperand(OK_AT_R0); }
inline void SetOperandC() { SetOperand(OK_C); }
void SetImmOperand(uint16_t value);
void SetRegMaskOperand(uint16_t mask);
void EmitPopCode(uint8_t code);
// Parks the half-built record (the instructions emitted meanwhile come before it) and brings it back.
void SaveAsmRec();
void RestoreAsmRec();
// One whole instruction with up to two operand kinds (0: none).
void EmitOp(uint8_t mnemonic, uint8_t first = 0, uint8_t second = 0);
// PUSH or POP of a special register with its register mask in the third operand.
void EmitSavedRegister(uint8_t mnemonic, uint8_t kind, uint16_t mask);
// MOV kind,v with v's operand filled by `load` (LoadByte, LoadLowByte, ...).
inline void MoveTo(uint8_t kind, void (*load)(const Triple *), const Triple *v) {
    StartMov();
    SetOperand(kind);
    load(v);
}

// Error 253 naming the current triple; generation goes on.
void ReportAsmGenError();
// Every dispatch cell without a handler.
void DefaultCodegenHandler();

// Operand loaders: each fills the slot under the cursor and moves it on.
// Follows operations whose value stays in their operand (reads of register variables among them)
// to the one whose place holds the value.
const Triple *Follow(const Triple *t);
void LoadByte(const Triple *t);
void LoadHighByte(const Triple *t);
void LoadLowByte(const Triple *t);
void LoadLongByte(const Triple *t, int k); // k = 0 most significant .. 3
// The address of a symbol leaf as #LOW / #HIGH, or a constant's bytes.
void LoadAddrLow(const Triple *t);
void LoadAddrHigh(const Triple *t);
// The memory-type byte of a generic pointer value: #tag of a constant or a variable's space, or
// the register that holds it.
void LoadAddrTag(const Triple *t);
// The low 16 bits of a symbol leaf's address as an immediate (#WORD0 var, the 80C251's word move).
void LoadAddrWord0(const Triple *leaf);
// The memory-type byte of a leaf's address in `space`: #MspacePtrTag, or, for a symbol in a
// contiguous ROM mode, far data, or code named by its segment, the symbol's own type byte
// (#MBYTE symbol; #BYTE2 symbol in the extended variant). Far data outside the 80C251 modes, the
// extended variant and the contiguous ROM modes is the internal error.
void LoadLeafTag(const Triple &leaf, uint8_t space);
// The address of a symbol leaf plus `add` as an immediate: #LOW for one-byte spaces, else the
// 16-bit address.
void LoadAddressImm(const Triple *leaf, int add);
// MOV DPH,?C_XBP; MOV DPL,?C_XBP+1: the XDATA frame base into DPTR.
void LoadXdataFrameBase();
// The address of a reentrant-stack variable (a frame leaf) plus the stack's running depth into
// R0 (IDATA, PDATA) or DPTR (XDATA); false, emitting nothing, for any other operand.
bool LoadFramePointer(const Triple *leaf, uint8_t space);
// The block a copy intrinsic's one-byte address argument names, as MOVB's address operand: an
// address constant, a constant address or a special-function register with the direct mode; a
// pointer variable, or the register (ARn) that holds the address, without it (the block the byte
// there points to).
void LoadBlockAddress(const Triple *arg);
// The register that holds that address, where LoadBlockAddress names one (its mask); else 0.
RegMask BlockAddressRegister(const Triple *arg);
// A call's target: a symbol leaf, or a constant code address.
void LoadCallTarget(const Triple *leaf);
// The function a call leaf names, as the module's global names know it (none for a constant
// address or an unknown name).
Symbol *CallTargetSymbol(const Triple *leaf);

// The memory space through which triple t reaches its variable: its own, but in a contiguous ROM
// mode an HDATA symbol is read as CODE (a far constant) or as XDATA (any other far variable).
uint8_t GetPtrSpace(const Triple &t);
// True for the spaces reached through DPTR (generic, XDATA, CODE, EDATA, HDATA).
bool IsDptrSpace(uint8_t space);
// DPTR as a 16-bit location (its register code or the last register code).
bool IsDptrCode(uint8_t code);

// Labels. A jump to a label of the source names it (its label symbol), as its definition does:
// NoteSourceLabels records them from the function's operations in its work before its code is
// generated.
void NoteSourceLabels(CodegenWork &work, const Triple *const *ops, uint16_t count);
void SetLabelOperand(uint16_t number, const Symbol *named = nullptr);
// A leaf's constant (its low 16 bits plus offset) into Gen().smallConst; false for other operands.
bool GetLeafConst(const Triple *t);

// The source line of the records that follow.
void SetSourceLine(uint16_t line);

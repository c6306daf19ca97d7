// The back end's record of each compiled function (FuncRec) and the services around function
// frames and register variables that the optimiser and the object output call.
#pragma once
#include <cstdint>

#include "base/records.h"

struct AsmRec;

// FuncRec flags.
constexpr uint32_t kFuncOverlayData = 0x01;  // has a non-empty overlayable local segment
constexpr uint32_t kFuncCallsUnknown = 0x02; // calls a function whose register use is unknown
constexpr uint32_t kFuncNoLines = 0x04;      // NOLINES was in force
constexpr uint32_t kFuncObjectOutput = 0x08; // set and read by the object output

// One function of the module in the back end, holding its instruction list.
struct FuncRec {
    FuncRec *next;
    Symbol *function;
    AsmRec *firstOp;    // first instruction
    AsmRec *leaveRec;   // the LEAVE record
    AsmRec *firstLabel; // first LAB record (the LAB records are chained)
    AsmRec *firstLine;  // first LINE record (the LINE records are chained)
    uint32_t objectCount;
    uint32_t codeSize; // code bytes up to LEAVE
    uint8_t level;     // OPTIMIZE level 0..11
    uint8_t speed;     // 1 SPEED, 0 SIZE
    void *firstBlock;  // first block of the block optimiser
    uint32_t flags;
    SegRec *codeSegment;
    const char *codeSegmentName;
};

// The module's FuncRec list in work-file order (the function being compiled works on a copy of
// its entry, FunctionCode::rec, copied back when the function is done).
extern FuncRec *FuncRecHead;
extern FuncRec *FuncRecTail;

FuncRec *NewFuncRec(Symbol *function);
// Forgets the list (a new module, tests).
void ResetFuncRecs();

// "?name?BIT" or "?name?BYTE" in arena pool 1.
const char *MakeBitByteSegName(const char *name, bool bit);

// Internal data address of a register code in the register bank: R1..R7, the groups by their
// first register, DPTR at DPL (82H) in every bank, others the bank's R0.
uint16_t RegisterAddress(uint8_t code, uint8_t bank);

// An automatic object kept in a register variable instead of its frame (listed as "* REG *").
inline bool RemovedFromFrame(const Symbol *s) { return s->Has(SK_REGISTER_VAR); }

// The register code a pointer variable lives in, once it has one (the pointer type's
// register byte, which shares the register-mask field of function types).
inline uint16_t &PointerRegister(TypeRec *t) { return t->regMask; }

// The function whose frame the services below change, with its header's parameter-block flags.
struct FrameOwner {
    Symbol *function;
    uint8_t bank;       // register bank 0..3
    uint8_t paramFlags; // ParamBlockFlags: bit 0 a memory parameter block is needed
    bool reentrant;
};

void PlaceVarInRegister(const FrameOwner &f, Symbol *s, uint8_t code);
void DropLocalFromFrame(const FrameOwner &f, Symbol *s);
void SetLocalFrameSize(const FrameOwner &f);
void SetSegmentSize(uint16_t segmentRef, uint16_t size);
// Sets kFuncOverlayData in `rec` when the function's overlayable local segment is not empty.
void MarkOverlayDataFlag(FuncRec &rec, const char *functionName);
// Debug output of a reentrant function: its parameters and automatics live on the reentrant
// stack of its memory model.
void SetReentrantLocalSpaces(const FrameOwner &f);

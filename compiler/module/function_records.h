// The module's functions as the back end compiled them: one FuncRec per function, in the order
// of the intermediate work file, made by the back end and read by the object output.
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

// Opening and closing a function's intermediate code: the function header in the work file,
// the entry triples, incoming register parameters, the return label and the exit triples.
#pragma once
#include <cstddef>
#include <cstdint>

#include "base/records.h"

extern bool FunctionOpen;
extern FuncHeader CurFuncHeader;
extern uint16_t FunctionCounter; // functions finished in this module
// Segment references of the open function: local data and bits (sizes until the function ends)
// and its code segment.
extern uint16_t LocalDataRef;
extern uint16_t LocalBitRef;
extern uint16_t CodeSegmentRef;

void BeginFunctionTriples(Symbol *function);
void EndFunctionTriples(Symbol *function);
// The function's return label, made on first use.
uint16_t FunctionReturnLabel();
// FRAME at entry (1) or exit (2) in the function's reentrant stack space.
void EmitFrameEntryExit(uint16_t which);
// Incoming register parameters at function entry; answers how many arrive in registers.
int GenIncomingRegParams(Symbol *firstParam, bool reentrant);
// Reentrant stack space of a memory model (0 SMALL, 1 COMPACT, 2 LARGE).
uint8_t ReentrantStackSpace(uint8_t model);
// Expression nodes that live until the function ends (arena pool 4).
ExprNode *NewTempNode(uint8_t op);
ExprNode *CopyExprTree(const ExprNode *node);

// One cell per block of the open function (arena pool 4): its first and last Symbol.
struct BlockCell {
    BlockCell *next;
    Symbol *first;
    Symbol *last;
};
void *NewTempCell(size_t size);
void RecordBlockSymbols(Symbol *list, uint8_t level);
// All recorded blocks joined into one list (first block first); warns about unreferenced names.
Symbol *CollectFunctionLocals();
void WarnUnreferencedLocals(Symbol *list);
// Error 178 for a structure condition; warning 276 for a constant one.
void CheckCondition(const ExprNode *condition);
void ReportErrorAtLine(int number, const char *text, uint16_t line);
// Segment references of parameters, autos and labels; at the start (atEnd false) the list is also
// recorded as a block of the function.
void AssignLocalHomes(Symbol *list, bool atEnd, uint8_t level);
// Moves a local declared outside the model's data space into its own overlayable segment.
bool CheckOverlayedLocal(Symbol *local);
// Assembler-source names of a non-reentrant function's locals: name?<function><running number>.
void RenameLocalsForSrc(Symbol *list);
void ResetFunctionEntry();

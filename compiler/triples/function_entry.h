// Opening and closing a function's intermediate code: the function header in the work file,
// the entry triples, incoming register parameters, the return label and the exit triples.
#pragma once
#include <cstdint>

#include "tamsk.h"

extern bool FunctionOpen;
extern FuncHeader CurFuncHeader;
extern uint16_t FunctionCounter;    // functions finished in this module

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

// Triples of calls and their parameter transfers, intrinsic functions, structure copies and
// bit-field reads and stores.
#pragma once
#include <cstdint>

#include "base/records.h"

constexpr int kMaxCallArguments = 32;

Triple *GenNamedCall(ExprNode *call);
Triple *GenIndirectCall(ExprNode *call);
Triple *GenParams(ExprNode *arguments, Symbol *callee);
Triple *GenReentrantParams(ExprNode *arguments, uint8_t stackSpace, int registerCount, int &totalSize);
Triple *GenStructCopy(ExprNode *destination, ExprNode *source, uint16_t size);
Triple *GenBitFieldRead(ExprNode *field);
Triple *GenBitFieldStore(ExprNode *assignment);
// Compound assignment (op: the triple operator) and ++/-- of a bit-field.
Triple *GenBitFieldUpdate(ExprNode *assignment, uint8_t op);
Triple *GenBitFieldIncrement(ExprNode *node);
// Memory space of a callee's parameter area by its memory model (SMALL DATA, COMPACT PDATA,
// LARGE XDATA).
uint8_t ParamAreaSpace(const Symbol *callee);

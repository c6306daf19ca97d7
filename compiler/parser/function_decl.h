// Function declarators and the 8051 dialect: parameter lists, memory models and reentrancy,
// interrupt/using, _task_, _syscall_ and _acc_, name decoration, sfr, sfr16 and sbit.
#pragma once
#include <cstdint>

#include "base/records.h"
#include "module/tasks.h"

struct ExprNode;

extern uint8_t ParamCount; // low 5 bits the count; 0x20 "..."; 192 for (void)

void PushParamList();
void PopParamList();
void AddPrototypeParameter(TypeRec *type);
void AddIdentifierParameter(const char *name);
void DeclareOldStyleParameter(Symbol *sym);
void MakeFunctionType(Symbol *sym);
void FunctionAttributes(Symbol *fn);
void CheckInterruptSignature(Symbol *fn);
void CheckUnnamedParameters(Symbol *fn);
void CheckAlien(Symbol *sym);
void FunctionTypeToPointer(Symbol *sym);
bool UsesRegisterParameters(Symbol *fn, Symbol *firstParam);
void AddTaskDefinition(Symbol *fn, uint16_t taskId, uint16_t priority, bool priorityWritten);
void DeclareSfr(bool sixteen, const char *name, uint16_t address);
void DeclareSbit(const char *name, ExprNode *expr);
// Attributes written after a function declarator, applied by MakeFunctionType.
void SetSyscallAttribute(int32_t value);
void SetAccAttribute(int32_t value);

// Parameter layout of a function type with the given model byte.
uint8_t SetParamSpace(uint8_t model);
void LayoutParameters(Symbol *list, uint8_t model, uint16_t *bytes, uint16_t *bits);
void AddEllipsisParameter(uint8_t model);

// A function definition's head and end: the function is entered in the symbol table with its
// parameters as the outermost block, and at its end its locals' sizes are checked and its
// triples finished.
void DefineFunction(Symbol *fn);
void EndFunction(Symbol *fn);

void ResetFunctionDecl();

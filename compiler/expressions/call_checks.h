// Calls while they are parsed: the stack of open calls, argument checks against the declared
// parameters, parameter offsets, and the call node.
#pragma once
#include <cstdint>

#include "base/records.h"

constexpr int kMaxNestedCalls = 9;

void ResetCallStack();
void BeginCall(ExprNode *function);
ExprNode *CheckArgument(ExprNode *argument);
ExprNode *AppendArgument(ExprNode *list, ExprNode *argument);
ExprNode *EndCall(ExprNode *function, ExprNode *arguments, bool callFlag);
void CheckIntrinsicCall(ExprNode *call);
uint8_t AsmParmsLayout(const ExprNode *arguments);
bool ArgumentsFitRegisters(const ExprNode *arguments);
int CountArguments(const ExprNode *arguments);
// The intrinsic id of a function symbol (its mark less one), or -1.
int IntrinsicIdOf(const Symbol *function);

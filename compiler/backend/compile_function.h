// The back end of the module: CompileFunctions takes every function of the intermediate work file
// in turn through CompileFunction, which lists the stages of one function in their order and
// hands each its data: the function's triples (BackEndFunction) and its code (FunctionCode);
// FactorModuleCode then factors the code the module's functions share, before the object output
// sizes it.
#pragma once

#include "objout/code_intake.h"
#include "optimiser/back_end.h"

// What the module's compiled functions tell its object module: whether any needs floating point.
struct CompiledModule {
    bool floatUsed = false;
};
CompiledModule CompileFunctions();

// One function whose header has been read: its settings restored, its triples read back,
// optimised and given their location codes (the optimiser), its instructions generated (the code
// generator) and taken in by the object output through the peephole window, the peephole passes
// over its finished instruction list, and its FuncRec completed. False when the work file ends
// inside the function.
bool CompileFunction(BackEndFunction &fn, FunctionCode &code);

// Module-wide common-code factoring, at the module's highest OPTIMIZE level when that is 8 or
// above; it works on sized code: every function is sized once, then the sequences the functions
// share become entry prologues of the functions they call or pieces of the common-code function,
// which leads the module's functions in its own code segment.
void FactorModuleCode();

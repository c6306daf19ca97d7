// The optimiser's stage of one function (backend/compile_function.h runs it): the function read
// back from the intermediate work file with the settings of its header, its triples and leaves
// relinked, jump optimisation and the global optimiser, which leaves a location code on every
// operation for the code generator.
#pragma once
#include <cstdint>
#include <cstdio>

#include "base/records.h"
#include "optimiser/func_rec.h"
#include "triples/back_end_function.h"
#include "triples/work_reader.h"

// The back end reads a function's operations and leaves into POOL_TRIPLES, freed after it.
constexpr uint16_t kSpareTriples = 50; // room for what the optimiser inserts

// The header's settings into the controls, the function's own fields and its FuncRec.
void RestoreFunctionSettings(BackEndFunction &fn, FuncRec &rec);
// Reads the function's operations and leaves; false when the file ends inside them.
bool ReadFunctionTriples(BackEndFunction &fn);
// Frees them (POOL_TRIPLES with them).
void ReleaseFunctionTriples(BackEndFunction &fn);
// The optimiser's stage: the steps below in their order, then jump optimisation and the global
// optimiser. False when the triples cannot be relinked (after the internal-error report).
bool OptimiseFunction(BackEndFunction &fn);

// Steps of OptimiseFunction, in their order (also for tests).
// False (after the internal-error report) when an operand names nothing in the function.
bool RelinkTriples(BackEndFunction &fn);
void ResolveLeaves(BackEndFunction &fn);
void RefreshLeaves(BackEndFunction &fn);

// Where a test tool looks at a function's triples: after the first jump optimisation and after
// the global optimiser has given the location codes. Called only when set.
enum class BackEndStage { Jumps, Locations };
using BackEndObserver = void (*)(const BackEndFunction &fn, BackEndStage stage);
extern BackEndObserver ObserveBackEnd;
// Test tools that stop at an earlier stage turn code generation off.
extern bool CodegenEnabled;

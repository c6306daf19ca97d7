// The back end of one function at a time: CompileFunctions reads every function back from the
// intermediate work file, restores the settings of its header, relinks its triples and leaves,
// and runs jump optimisation and the global optimiser, which leaves a location code on every
// operation for the code generator.
#pragma once
#include <cstdint>
#include <cstdio>

#include "base/records.h"
#include "optimiser/func_rec.h"
#include "triples/work_reader.h"

// The back end reads a function's operations and leaves into POOL_TRIPLES, freed after it.
constexpr uint16_t kSpareTriples = 50; // room for what the optimiser inserts

// One function in the back end: its header, its triples, and the settings read from them.
struct BackEndFunction {
    FuncHeader header{};
    FunctionTriples triples;
    uint16_t opCapacity = 0, leafCapacity = 0;
    Symbol *function = nullptr;
    const char *name = nullptr; // the name its segments carry
    uint16_t dataSegment = 0, bitSegment = 0, codeSegment = 0;
    uint16_t line = 0; // the function's own source line
    uint8_t level = 0; // its OPTIMIZE level

    Triple *Op(uint16_t i) const { return triples.ops[i]; }
    uint16_t OpCount() const { return triples.opCount; }
    FrameOwner Frame() const {
        return {function, static_cast<uint8_t>(header.bank & 7), header.eepromFlags, header.reentrant != 0};
    }
};

void CompileFunctions();

// Error 253, the internal error of the back end, naming the triple.
void ReportTripleError(const Triple &t);

// Steps of CompileFunctions, in their order (also for tests).
void RestoreFunctionSettings(BackEndFunction &fn);
// False (after the internal-error report) when an operand names nothing in the function.
bool RelinkTriples(BackEndFunction &fn);
void ResolveLeaves(BackEndFunction &fn);
// Code generation of the function; its register-modification mask goes into its type.
void GenerateFunctionCode(BackEndFunction &fn);
void RefreshLeaves(BackEndFunction &fn);

// Where a test tool looks at a function's triples: after the first jump optimisation and after
// the global optimiser has given the location codes. Called only when set.
enum class BackEndStage { Jumps, Locations };
using BackEndObserver = void (*)(const BackEndFunction &fn, BackEndStage stage);
extern BackEndObserver ObserveBackEnd;
// Test tools that stop at an earlier stage turn code generation off.
extern bool CodegenEnabled;

// Flag of a leaf whose operand is named by text (`lref` holds the name).
constexpr uint8_t kLeafNamedByText = 0x01;
inline const char *OperandName(const Triple &leaf) {
    return (leaf.flags3 & kLeafNamedByText) ? static_cast<const char *>(leaf.lref) : nullptr;
}

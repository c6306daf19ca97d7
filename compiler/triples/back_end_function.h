// One function as the back end holds it (backend/compile_function.h hands it to every stage): its
// header, its triples and leaves, and the settings read from them. The optimiser reads it back and
// leaves a location code on every operation (triples/location_codes.h); the code generator reads
// it. Also the two reports either stage ends a function with.
#pragma once
#include <cstdint>

#include "base/records.h"
#include "triples/work_reader.h"

// The function whose frame the optimiser's frame services change (optimiser/func_rec.h), with its
// header's parameter-block flags.
struct FrameOwner {
    Symbol *function;
    uint8_t bank;       // register bank 0..3
    uint8_t paramFlags; // ParamBlockFlags: bit 0 a memory parameter block is needed
    bool reentrant;
};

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

// Error 253, the internal error of the back end, naming the triple.
void ReportTripleError(const Triple &t);

// The function's values cannot be given registers at its OPTIMIZE level: prints the report with
// the work-around, removes the work files and exits with code 3.
[[noreturn]] void FatalCannotOptimize(const BackEndFunction &fn);

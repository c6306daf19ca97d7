// The code generator's dispatch: three instances of CodegenTable (80C251, 80C51MX, every other
// target), each a handler per operator and type column and per conversion, and the per-triple
// drivers that reload the operands, call the handler and place the result.
#pragma once
#include <cstdint>

#include "base/records.h"
#include "target/core.h"

using CodegenHandler = void (*)();

struct CodegenTable {
    CodegenHandler handlers[static_cast<int>(TO_COUNT) * TC_COUNT]; // operator x 14 + column
    CodegenHandler casts[TC_COUNT * TC_COUNT];                      // to x 14 + from
};

// Table 1 serves the 80C251 modes, table 2 the 80C51MX, table 3 every other target.
const CodegenTable &CodegenTable251();
const CodegenTable &CodegenTableMx();
const CodegenTable &CodegenTable51();

// Test-only: told of every cell a driver calls (and of the plain cell an 80C251 handler falls back
// to), before the call (cast: a conversion cell,
// index to x 14 + from; else operator x 14 + column).
using DispatchObserver = void (*)(const CodegenTable &table, bool cast, uint16_t index);
extern DispatchObserver ObserveDispatch;

// One triple through table 3 (table 2, table 1); next is the triple after it. Returns 2 when the
// next triple was generated with it.
uint16_t AsmGenTriple(Triple *t, Triple *next);
uint16_t AsmGenTripleMx(Triple *t, Triple *next);
uint16_t AsmGenTriple251(Triple *t, Triple *next);
// One core's port of the code generator: the driver of the generation loop, the driver of an
// incoming parameter's store generated ahead of its place (LookAheadParamStore), and the table of
// a nested triple generated in place.
using TripleDriver = uint16_t (*)(Triple *t, Triple *next);
struct CodegenPort {
    TripleDriver generate;
    TripleDriver storeAhead;
    const CodegenTable &(*nestedTable)();
};
// The port of the core: the plain 8051's, the 80C251's or the extended variant's.
const CodegenPort &CodegenPortOf(const CoreDescription &core);
// The operation that follows t in the function being generated, past LINE and BLOCK triples
// (nullptr at the end or for a triple not in the function).
const Triple *OperationAfter(const Triple *t);
// The plain table's handler of the current triple's cell: an 80C251 handler whose form does not
// apply runs it.
void GenPlainCell();
// A nested triple generated in place (no reload, no result placing).
void GenerateSubTriple(Triple *t);
// Brings a pushed operand back into its registers (src: a triple whose codes are used instead).
void ReloadOperand(Triple *t, const Triple *src = nullptr);
// Before the jump `jump`: the values pushed before it and popped after it whose last use it jumps
// past are dropped from the stack (on that way they are never taken back).
void DropValuesJumpedPast(const Triple *jump);
// The label a conditional jump or a SWITCH being generated jumps to for the label `label`: the
// stub that drops the values pushed before it whose last use it jumps past, when there are any.
uint16_t JumpLabel(uint16_t label);
// True when such stubs wait to be placed right behind the jump being generated.
bool DropStubsPending();
// True when the label stands right before the function's exit (labels and line marks between).
bool LabelReachesExit(uint16_t label);
// Puts the current (or fused next) triple's value where its consumers want it.
void PlaceResult(const Triple &t);
// The 80C251 forms of the two steps (the 80C251 table's driver): a stacked word, long or generic
// pointer comes back and is pushed as its word or double-word registers (POP WR2, POP R1 for a
// generic pointer, pushed again while uses remain), and a result moves between word or
// double-word registers in one move; anything else takes the plain step.
void ReloadOperand251(Triple *t, const Triple *src = nullptr);
void PlaceResult251(const Triple &t);

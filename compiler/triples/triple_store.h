// The per-function triple store: operations held in memory until they can be written to the
// intermediate work file, the function's operand leaves, and the store's limits.
#pragma once
#include <cstddef>
#include <cstdint>

#include "base/records.h"

constexpr uint16_t kMaxTriples = 32000; // operations a function
constexpr uint16_t kMaxLeaves = 32000;  // leaves a function (the 32000th is refused)
constexpr uint16_t kMaxHeld = 400;      // held operations inside one expression
constexpr uint16_t kFlushHeld = 200;    // held operations written out between expressions

extern Triple *CurrentTriple; // the triple NewTriple made last
extern int ExprDepth;         // above 0 while an expression whose value is used is generated

// Raises ExprDepth for the scope: what is generated inside delivers a value that is used.
struct RaisedDepth {
    RaisedDepth() { ++ExprDepth; }
    ~RaisedDepth() { --ExprDepth; }
};

// Above 0 while operations are made that later operations still point to: nothing held is
// written out and freed before the last of them is appended, whatever ExprDepth is.
extern int HoldDepth;

// Holds the store for the scope. The triple generator takes one in each of its entry points, so
// an expression or condition is held whoever generates it; a caller that keeps a generated
// operation beyond the call (a SWITCH's selector, a chain of register parameters) takes its own.
struct HeldTriples {
    HeldTriples() { ++HoldDepth; }
    ~HeldTriples() { --HoldDepth; }
    HeldTriples(const HeldTriples &) = delete;
    HeldTriples &operator=(const HeldTriples &) = delete;
};
extern uint16_t TripleCount; // operations appended in this function
extern uint16_t LeafCount;   // leaves made in this function

// The held list and leaf list of an open function; the store appends nothing without them.
void OpenTripleLists();
void CloseTripleLists();
bool TripleListsOpen();
// True while triples are generated: a function is open, reporting is on, no error counted.
bool GeneratingTriples();

Triple *NewTriple();
void AppendTriple(Triple *t);
Triple *NewAppendedTriple();
// An operation with its operator, column and operands: made (held by the caller until it is
// appended) or made and appended at once.
Triple *MakeOp(uint8_t op, uint8_t column, Triple *left, Triple *right);
Triple *AppendOp(uint8_t op, uint8_t column, Triple *left, Triple *right);
Triple *NewLeaf();
// A zeroed leaf of the class, to be filled and handed to FindOrAddLeaf.
Triple LeafTemplateOf(uint8_t leafClass);
// The function's leaf equal to `wanted`, made from it when there is none yet.
Triple *FindOrAddLeaf(const Triple &wanted);
Triple *ConstLeaf(uint8_t column);
Triple *ConstOneLeaf(uint8_t column);
Triple *FrameBaseLeaf(uint8_t space);

void EmitLineTriple();
// Forces the next EmitLineTriple to emit (the function's own line).
void ForgetLastLine();
void EmitGoto(uint16_t label);
void EmitLabel(uint16_t label);
void EmitLabelMaybe(uint16_t label, bool ordinary);
// A label of the source (ULABEL): its number and its label symbol.
void EmitSourceLabel(uint16_t label, const Symbol *symbol);
// Operator and line of the last appended operation (FEXIT's line).
uint8_t LastTripleOp();
uint16_t LastLineNumber();

void WriteWork(const void *bytes, size_t length);
void WriteTriples(Triple *const *list, size_t count);
// Writes the held operations, then (at a function's end) all leaves.
void FlushHeldTriples();
void WriteLeaves();
void ResetFunctionTriples();
[[noreturn]] void ReportTooComplex();

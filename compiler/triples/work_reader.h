// Reader of the intermediate work file: a function's header, then its operation records and its
// leaf records, in the order the triple store wrote them. Record handles come back as the
// records of this run; operand indices come back as references once a function's records are
// all read (LinkOperands).
#pragma once
#include <cstdint>
#include <cstdio>

#include "base/arena.h"
#include "base/records.h"

// One function's triples as the back end holds them: a reference per operation in index order
// and a reference per leaf in leaf order.
struct FunctionTriples {
    Triple **ops = nullptr;
    uint16_t opCount = 0;
    Triple **leaves = nullptr;
    uint16_t leafCount = 0;
};

// Reads the next function header; false when the file ends (a short read counts as the end).
bool ReadFuncHeader(FILE *file, FuncHeader &h);

// The fields of a record image. Record handles become records (`sym`, `lref`); the operand
// indices of an operation stay in the low halves of `ldata` and `rdata`, and `count` says how
// many there are.
void UnpackTriple(const uint8_t in[kTripleRecordSize], Triple &t);

// Reads `count` records into fresh zeroed triples of arena pool `pool` (kind preset to 1) and
// stores them in `array` in order; returns how many were read whole.
uint16_t ReadTripleArray(FILE *file, Triple **array, uint16_t count, ArenaPool pool);

// The triple an operand index names: a leaf when kLeafIndexBit is set, else an operation;
// nullptr for an index outside the function.
Triple *TripleOfIndex(const FunctionTriples &f, uint16_t index);

// Turns the operand indices of an operation (its count from byte 36) into references, left
// then right; the count is cleared. False when an index names nothing in the function.
bool LinkOperands(const FunctionTriples &f, Triple &t);

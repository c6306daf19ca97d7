// Static initialisers: the parser calls these for every declaration with an initialiser. Each
// object's values become InitRec records in ConstInitFile (CODE space, xdata and far constants,
// hidden copies of automatic aggregates) or RamInitFile (?C_INITSEG entries); automatic scalars
// are assigned at run time by the caller.
// The records' file format: module/init_records.h.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "base/records.h"
#include "base/type_sizes.h"
#include "module/init_records.h"

struct ExprNode;

// One initialiser expression, already folded by the expression code.
enum InitValueForm : uint8_t {
    IV_CONSTANT, // an integer constant, or a constant of pointer type (`value` the address)
    IV_FLOAT,    // a floating constant
    IV_ADDRESS,  // the address of a static object, function or SFR plus `addend` bytes
    IV_STRING,   // a string literal; a nonzero `addend` marks a string added to something
    IV_OTHER     // anything else: not a constant
};

struct InitValue {
    uint8_t form = IV_OTHER;
    bool isUnsigned = false;        // IV_CONSTANT: the constant's type is unsigned
    int32_t value = 0;              // IV_CONSTANT
    uint8_t space = 0;              // a pointer IV_CONSTANT, IV_ADDRESS, IV_STRING: the space pointed into
    double floatValue = 0;          // IV_FLOAT
    Symbol *symbol = nullptr;       // IV_ADDRESS
    StringLit *string = nullptr;    // IV_STRING
    int32_t addend = 0;             // IV_ADDRESS, IV_STRING
    const ExprNode *expr = nullptr; // the expression read: a pointer slot checks it as assigned
};

enum InitMode : int8_t {
    IM_IGNORED = -1,      // bad class or incomplete type: the initialiser has no effect
    IM_STATIC = 0,        // static data, written to a work file
    IM_AUTO_SCALAR = 1,   // automatic scalar: assigned at run time by the caller
    IM_AUTO_AGGREGATE = 2 // automatic aggregate: a hidden CODE copy, copied at run time
};

// What the caller does with an expression after InitFromExpression.
enum InitAction : uint8_t {
    IA_NONE,  // placed, or dropped after an error
    IA_ASSIGN // compile "object = expression" at the declaration's line
};

constexpr int kInitLevels = 33; // aggregates along the path from the object to an element
constexpr int kFirstHiddenNumber = 1000;

// At '=': chooses mode and file and writes the block's header. `object` is the declarator's
// symbol (at module level its module-level namesake). In mode 2 the caller declares
// InitHiddenObject() at module level.
InitMode StartInitialiser(Symbol *object);
void InitBraceOpen();
void InitBraceClose();
InitAction InitFromExpression(const InitValue &value);
// At the end of the initialiser: zero fill, end record, size checks, ?C_INITSEG accounting.
// Returns the hidden object of mode 2, which the caller copies into the automatic object at the
// declaration's line; null otherwise.
Symbol *FinishInitialiser();
// A defined CODE object without initialiser: a block of zeros of its size (nothing when its
// `link` is already set).
void ZeroInitialise(Symbol *symbol);
// The hidden "_?ix%d" object of the current mode-2 initialiser.
Symbol *InitHiddenObject();

// Counts for the segment code: RAM objects with initialisers and the ?C_INITSEG table size;
// bytes written to each work file.
extern uint16_t InitRamObjects;
extern uint32_t InitSegSize;
extern uint32_t ConstInitBytes;
extern uint32_t RamInitBytes;

// State and counts back to the start of a module.
void ResetInitialisers();

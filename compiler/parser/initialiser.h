// Static initialisers: the parser calls these for every declaration with an initialiser. Each
// object's values become InitRec records in ConstInitFile (CODE space, xdata and far constants,
// hidden copies of automatic aggregates) or RamInitFile (?C_INITSEG entries); automatic scalars
// are assigned at run time by the caller.
//
// File format, one block per object:
//   4-byte header: the object's symbol-store index (record_store.h), little-endian;
//   13-byte InitRecs in address order: kind, column, 0, 0, value (4 bytes, little-endian),
//   count (2 bytes, little-endian), 0, 0, 0;
//   an end record (kind 4, column 3).
// Value by kind: 0 the constant's bits (a FLOAT as its IEEE-754 single pattern; a PTR constant as
// its 16-bit address in bytes 4-5 and its memory space in bytes 6-7); 1 the string-store index;
// 2 the symbol-store index; 3 the fill byte in byte 6. Count: kind 1 with column 0 the number of
// characters written; kind 2 the addend; kind 3 the number of fill bytes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "base/records.h"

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

constexpr size_t kInitRecSize = 13;
constexpr size_t kInitHeaderSize = 4;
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

// Bytes of one initialiser item of a column: BIT, CHAR, UCHAR, OFFS1 1; INT, UINT, OFFS2 2;
// LONG, ULONG, FLOAT 4; PTR 3.
uint32_t ColumnSize(uint8_t column);

void EncodeInitRec(const InitRec &rec, uint8_t out[kInitRecSize]);
InitRec DecodeInitRec(const uint8_t in[kInitRecSize]);
// Readers for the segment and object code: false at the end of the file.
bool ReadInitHeader(FILE *file, Symbol **object);
bool ReadInitRec(FILE *file, InitRec *rec);

// State and counts back to the start of a module.
void ResetInitialisers();

// Arena pools: every long-lived compiler record comes from one of eight pools of 4096-byte
// blocks; a pool is only freed whole. Interned names share one copy per identifier text.
#pragma once
#include <cstddef>
#include <cstdint>

#include "base/records.h"

// The pools, by the lifetime of what they hold.
enum ArenaPool : int {
    POOL_NAMES = 0,        // interned names and string-literal nodes; the whole run
    POOL_MODULE = 1,       // module texts and records (controls, files, segments, externals,
                           // browse records, debug types); the whole run
    POOL_SYMBOLS = 2,      // Symbols, permanent TypeRecs, the source-file and asm-block lists;
                           // the whole run
    POOL_PASS = 3,         // preprocessor and parse-pass buffers (macros, include stack,
                           // keywords); freed after preprocessing and after the parse pass
    POOL_FUNCTION = 4,     // temporary TypeRecs and records of one function of the parse pass;
                           // freed at each function's end and after the parse pass
    POOL_TRIPLES = 5,      // operation triples of the current function; freed after it
    POOL_LEAVES = 6,       // operand-leaf triples of the current function; freed after it
    POOL_INSTRUCTIONS = 7, // instruction records of the back end; the whole run
};
constexpr int kArenaPoolCount = 8;
constexpr size_t kArenaBlockSize = 4096;
constexpr size_t kArenaBlockData = 4086; // bytes handed out from a normal block
constexpr int kNameBuckets = 128;

// Zeroed bytes from a pool, packed byte after byte; never null (fatal on exhaustion).
void *ArenaAlloc(size_t size, ArenaPool pool);
// As ArenaAlloc, but the bytes start at a multiple of `align` inside the block, so that records
// holding pointers are naturally aligned.
void *ArenaAllocAligned(size_t size, size_t align, ArenaPool pool);
// Frees every block of the pool (under the sanitizer build the freed bytes are poisoned first).
void ArenaFree(ArenaPool pool);

template <typename T> T *ArenaNew(ArenaPool pool) {
    return static_cast<T *>(ArenaAllocAligned(sizeof(T), alignof(T), pool));
}

// Used bytes of the pool's tail block and the number of its blocks (for tests and sizing).
size_t ArenaTailUsed(ArenaPool pool);
size_t ArenaBlockCount(ArenaPool pool);
size_t ArenaTailCapacity(ArenaPool pool);

// The shared copy of `text` (`length` characters followed by a NUL).
const char *InternName(const char *text, size_t length);
// Bucket of a text in the name table.
unsigned NameHash(const char *text, size_t length);

Symbol *NewSymbol();
TypeRec *NewType(uint8_t kind, uint16_t size, TypeRec *base);
TypeRec *NewTempType(uint8_t kind, uint16_t size, TypeRec *base);

// Zeroed heap memory; fatal "MEMORY SPACE EXHAUSTED" on failure.
void *AllocOrFail(size_t size);
// The same without the clearing, for a table that is written before it is read: clearing one
// that is allocated per function and used in its first entries only costs more than filling it.
void *AllocUnclearedOrFail(size_t size);
void FreeMem(void *p);

// Current source line, stamped into every new Symbol (kept by the expanded-text reader).
extern uint16_t CurLine;

// Arena pools: every long-lived compiler record comes from one of eight pools of 4096-byte
// blocks; a pool is only freed whole. Interned names share one copy per identifier text.
#pragma once
#include <cstddef>
#include <cstdint>

#include "base/records.h"

constexpr int kArenaPoolCount = 8;
constexpr size_t kArenaBlockSize = 4096;
constexpr size_t kArenaBlockData = 4086;   // bytes handed out from a normal block
constexpr int kNameBuckets = 128;

// Zeroed bytes from a pool, packed byte after byte; never null (fatal on exhaustion).
void *ArenaAlloc(size_t size, int pool);
// As ArenaAlloc, but the bytes start at a multiple of `align` inside the block, so that records
// holding pointers are naturally aligned.
void *ArenaAllocAligned(size_t size, size_t align, int pool);
// Appends a fresh zeroed normal block to the pool and makes it the tail.
void *ArenaNewBlock(int pool);
// Frees every block of the pool.
void ArenaFree(int pool);

template <typename T> T *ArenaNew(int pool) {
    return static_cast<T *>(ArenaAllocAligned(sizeof(T), alignof(T), pool));
}

// Used bytes of the pool's tail block and the number of its blocks (for tests and sizing).
size_t ArenaTailUsed(int pool);
size_t ArenaBlockCount(int pool);
size_t ArenaTailCapacity(int pool);

// The shared copy of `text` (`length` characters followed by a NUL).
const char *InternName(const char *text, size_t length);
// Bucket of a text in the name table.
unsigned NameHash(const char *text, size_t length);

Symbol *NewSymbol();
TypeRec *NewType(uint8_t kind, uint16_t size, TypeRec *base);
TypeRec *NewTempType(uint8_t kind, uint16_t size, TypeRec *base);

// Zeroed heap memory; fatal "MEMORY SPACE EXHAUSTED" on failure.
void *AllocOrFail(size_t size);
void FreeMem(void *p);

// Current source line, stamped into every new Symbol (kept by the expanded-text reader).
extern uint16_t CurLine;

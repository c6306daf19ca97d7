// The pools every record comes from: memory handed out in 4096-byte chunks and freed only when a
// new run starts.
#pragma once
#include <cstddef>

// Pools: records, and the placement's memory-map entries.
enum PoolId { kPoolRecords = 0, kPoolMemoryMap = 1, kPoolCount };
constexpr size_t kPoolChunkSize = 4096;
constexpr size_t kPoolRequestLimit = 4095; // a request must be smaller

// Zero-filled memory that lives until the process ends; no memory is fatal error 216.
void *PoolAlloc(size_t size, PoolId pool);
// Frees every chunk of the last run (within a run no chunk is ever freed).
void ResetPools();

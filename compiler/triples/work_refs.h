// Stable 32-bit handles for records that the work files name (Symbols, texts, symbol lists).
// The work files are read back by the same run, so a handle is an index into a run-wide table.
#pragma once
#include <cstdint>

// The handle of a record, made on first use; 0 for none.
uint32_t RefHandle(const void *record);
// The record of a handle (nullptr for 0 or an unknown handle).
const void *RefRecord(uint32_t handle);
// Empties the table (for tests and between runs).
void ResetRefHandles();

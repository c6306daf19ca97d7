// The generated-code listing (CODE control): one listing line per instruction record as the
// OMF-51 emitter encodes it, with its address, code bytes and relocation mark, and one per part of
// a jump macro that became several instructions.
#pragma once
#include <cstdint>

#include "target/asm_rec.h"

// Most code bytes a listing line shows.
constexpr int kListedCodeBytes = 5;

// Lists an encoded record when the CODE listing is on: `address` is where its code starts,
// `bytes` its `count` code bytes and `mark` 'R' (segment), 'E' (external) or ' '; `blankCode`
// (OBJECTADVANCED) blanks the address and code columns.
void ListAsmRec(const AsmRec &rec, uint32_t address, const uint8_t *bytes, int count, char mark, bool blankCode);

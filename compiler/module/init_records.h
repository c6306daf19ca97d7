// The initialiser records of work files 3 and 4 (ConstInitFile, RamInitFile), which the parser's
// initialisers write and the segment allocation and the object output read.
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

constexpr size_t kInitRecSize = 13;
constexpr size_t kInitHeaderSize = 4;

void EncodeInitHeader(Symbol *object, uint8_t out[kInitHeaderSize]);
void EncodeInitRec(const InitRec &rec, uint8_t out[kInitRecSize]);
InitRec DecodeInitRec(const uint8_t in[kInitRecSize]);
// Readers for the segment and object code: false at the end of the file.
bool ReadInitHeader(FILE *file, Symbol **object);
bool ReadInitRec(FILE *file, InitRec *rec);

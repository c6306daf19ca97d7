// Segment placement: every relocatable segment gets an address, class by class, first fit from the
// bottom of its space with the locating controls' addresses and ranges; then the overlap and PDATA
// checks, and the publics' values become absolute addresses.
#pragma once
#include <cstdint>
#include <vector>

#include "fennic.h"

// The DATA, IDATA and BIT spaces share one scale in bits: byte a is a * 8, bit b of the
// bit-addressable area is 0x100 + b.
constexpr uint32_t kBitsPerByte = 8;
constexpr uint32_t kBitAreaStart = 0x100;
constexpr uint32_t kBitAreaEnd = 0x180;
constexpr uint32_t kDirectDataLimit = 0x400;         // byte 0x80
constexpr uint32_t kIndirectDataLimit = 0x800;       // byte 0x100
constexpr uint32_t kSpaceLimit = kSegmentFullLength; // XDATA and CODE
constexpr uint8_t kBitAreaByte = 0x20;               // the byte that holds bit 0 of the bit area

// One placed segment in a memory map.
struct MapEntry {
    SegmentRec *segment;
    uint32_t start;  // bit scale in the DATA map
    uint32_t length; // likewise
    uint8_t relocation;
    uint8_t bank; // 0 common
    bool exempt;  // never reported as overlapping (the start-code interrupt block)
    uint32_t End() const { return start + length; }
};

// Entries in ascending order of start address (equal starts keep the order they came in).
struct MemoryMap {
    std::vector<MapEntry> entries;
    void Insert(const MapEntry &e);
};
extern MemoryMap DataMap, XdataMap, CodeMap;

// Unlinks the wildcard records of the locating controls; one that matched nothing is error 130.
void RemovePatternSegments();
void LocateSegments();
// The span of XDATA that the program's placed variables use, for the start-up's clearing: when a
// linked module refers to "?C?XDATASTART" or "?C?XDATALEN" and no module defines them, they become
// absolute numbers, the lowest address of a relocatable XDATA or PDATA segment and the length up
// to the end of the highest (both 0 without such segments). Absolute XDATA segments (variables
// "_at_" an address, often a peripheral's registers) are left out. After the overlay groups are
// placed.
void DefineXdataExtent();
void RelocatePublics();
void CheckMemoryOverlaps();

// Empties the maps (a new run).
void ResetPlacement();

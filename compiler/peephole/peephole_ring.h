// The peephole window: the last 64 instructions of a function, held back so that the rules can
// still change or delete them; the oldest leaves when the window is full, all leave at LEAVE.
#pragma once
#include <cstdint>

#include "base/asm_rec.h"

struct ReleasedCode;

constexpr uint16_t kRingSize = 64;

// Entries by position: a position counts instructions since ENTER; the entry is at position
// modulo kRingSize. Positions wrap at 16 bits, a multiple of the ring size.
extern AsmRec PeepholeRing[kRingSize];
extern uint16_t RingReleasePos; // oldest entry not yet released
extern uint16_t RingWritePos;   // next free position

inline AsmRec &RingAt(uint16_t pos) { return PeepholeRing[pos % kRingSize]; }
// True while the entry at this position has not left the window.
inline bool InRing(uint16_t pos) {
    return static_cast<uint16_t>(pos - RingReleasePos) < static_cast<uint16_t>(RingWritePos - RingReleasePos);
}

// Runs the rules on a canonical record, stores it in the window and releases what leaves.
void PeepholeInsert(ReleasedCode &out, AsmRec &rec, bool accTransferAllowed);
// Upper estimate of the encoded size of one record as it stands in the window.
uint16_t EstimateRecordSize(const AsmRec &rec);

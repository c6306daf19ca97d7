// The peephole window: the last 64 instructions of a function, held back so that the rules can
// still change or delete them; the oldest leaves when the window is full, all leave at LEAVE.
#pragma once
#include <cstdint>

#include "peephole/reg_values.h"
#include "target/asm_rec.h"

struct ReleasedCode;

constexpr uint16_t kRingSize = 64;

// One function's window. Entries by position: a position counts instructions since ENTER; the
// entry is at position modulo kRingSize. Positions wrap at 16 bits, a multiple of the ring size.
struct PeepholeRing {
    AsmRec entries[kRingSize]{};
    uint16_t releasePos = 0; // oldest entry not yet released
    uint16_t writePos = 0;   // next free position
};

// One function's peephole from its ENTER on: the window and the register values tracked over the
// instructions in it. The code generator's work record holds it and hands it to every call of the
// peephole; ENTER resets both.
struct PeepholeState {
    PeepholeRing ring;
    RegTracking regs;
};

inline AsmRec &RingAt(PeepholeRing &ring, uint16_t pos) { return ring.entries[pos % kRingSize]; }
// True while the entry at this position has not left the window.
inline bool InRing(const PeepholeRing &ring, uint16_t pos) {
    return static_cast<uint16_t>(pos - ring.releasePos) < static_cast<uint16_t>(ring.writePos - ring.releasePos);
}

// Runs the rules on a canonical record, stores it in the window and releases what leaves.
void PeepholeInsert(PeepholeState &ph, ReleasedCode &out, AsmRec &rec, bool accTransferAllowed);
// Upper estimate of the encoded size of one record as it stands in the window.
uint16_t EstimateRecordSize(const AsmRec &rec);

// The references one segment makes to another: pass 1 records each fixup's reference in the work
// file, and the call-tree analysis after pass 1 reads them back in the order they were written.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "fennic.h"

// What a reference names.
enum CallRefKind : uint8_t {
    kCallRefSegment = 1,  // the target is a segment
    kCallRefExternal = 2, // the target is an external symbol, resolved to its public later
};

struct CallRef {
    SegmentRec *referrer; // none: the fixup lies in absolute content
    uint8_t kind;         // CallRefKind
    const void *target;   // SegmentRec or SymbolRec by the kind
    bool addressOnly;     // the fixup takes the target's address instead of calling or jumping to it
};

// Appends a reference. `addressOnly`: the fixup puts the target's address into data or a register.
void WriteCallRef(SegmentRec *referrer, uint8_t kind, const void *target, bool addressOnly);
// Whether a fixup of this type at `location` of the content takes an address rather than calling:
// a byte of an address, or a 16-bit address that does not follow an LCALL or LJMP opcode.
bool TakesAddressOnly(uint8_t fixupType, const std::vector<uint8_t> &content, uint16_t location);
// Hands every reference written to `take`, in the order written. A short read is fatal error 213.
void ReadCallRefs(const std::function<void(const CallRef &)> &take);

void ResetCallRefs();

// What the OMF-51 code emitter hands the module writer: content bytes of one segment at a time,
// each relocatable field with its fixup, and one listing call per encoded instruction. The module
// writer implements it with content and fixup records; tests implement it in memory.
#pragma once
#include <cstdint>

#include "objout/omf51_records.h"
#include "target/asm_rec.h"

// One relocatable field. The reference is an AsmOperand reference: kSegRefBit + segment number
// (this module's part of the segment; the writer maps it to the object number) or
// kExtRefBit + external id. The value of the field is the reference's address plus offset.
struct CodeFixup51 {
    uint8_t type;
    uint16_t reference;
    uint16_t offset;
    // The reference is the combined segment of all modules, not this module's part of it (the
    // jump at an interrupt vector to the function's own code segment).
    bool wholeSegment = false;
};

inline bool FixupIsWide(uint8_t type) { return type == omf51::kFixupWord || type == omf51::kFixupInBlock; }

class ObjectSink51 {
  public:
    virtual ~ObjectSink51() = default;
    // Code that follows goes to the segment (a reference as above; 0 for absolute code) from
    // the given offset on.
    virtual void StartContent(uint16_t segment, uint16_t location) = 0;
    virtual void EmitByte(uint8_t byte) = 0;
    // A relocatable field: two bytes (high first) for a word or in-block fixup, else the low
    // byte of value; the fixup patches them.
    virtual void EmitFixed(uint16_t value, const CodeFixup51 &fixup) = 0;
    // The current content and its fixups are complete.
    virtual void FlushContent() = 0;
    // One instruction was encoded: its record (for a part of a jump macro, a record of that
    // part), its bytes and the relocation mark (' ', 'R' segment, 'E' external).
    virtual void ListInstruction(const AsmRec &rec, const uint8_t *bytes, int count, char mark) = 0;
};

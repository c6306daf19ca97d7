/*
 * Rebuilds a function's triples from the intermediate work file in two passes. The first unpacks
 * fixed-size images into arena records whose operands are still bare indices. The second turns
 * indices into pointers and needs both arrays filled, since an operation may name a leaf and
 * leaves follow the operations in the file.
 */
#include "triples/work_reader.h"

#include "base/arena.h"
#include "base/record_store.h"
#include "triples/work_records.h"

bool ReadFuncHeader(FILE *file, FuncHeader &h) {
    uint8_t image[kFuncHeaderSize];
    if (std::fread(image, 1, sizeof image, file) != sizeof image) return false;
    UnpackFuncHeader(image, h);
    return true;
}

void UnpackTriple(const uint8_t in[kTripleRecordSize], Triple &t) {
    using namespace TripleAt;
    t.kind = in[kKind];
    t.op = in[kOp];
    t.column = in[kColumn];
    t.space = in[kSpace];
    t.index = Get16(in + kIndex);
    t.aux = static_cast<int16_t>(Get16(in + kAux));
    t.aux2 = Get16(in + kAux2);
    t.aux3 = Get32(in + kAux3);
    t.sym = SymbolFromIndex(Get32(in + kSymbol));
    t.left = t.right = nullptr;
    const uint32_t left = Get32(in + kLeft);
    // The test looks at the triple itself, so it comes after the fields above are filled.
    const bool record = LeftHoldsRecord(t);
    t.lref = record ? RecordOfHandle(left) : nullptr;
    t.ldata = record ? 0 : left;
    t.rdata = Get32(in + kRight);
    t.value = Get16(in + kValue);
    t.reg = in[kReg];
    t.count = in[kCount];
    t.flags = in[kFlags];
    t.file = Get16(in + kFile);
    t.size = Get16(in + kSize);
    t.flags2 = in[kFlags2];
    t.flags3 = in[kFlags3];
    t.flags4 = in[kFlags4];
}

uint16_t ReadTripleArray(FILE *file, Triple **array, uint16_t count, ArenaPool pool) {
    uint8_t image[kTripleRecordSize];
    for (uint16_t i = 0; i < count; ++i) {
        // On a short read the entries of the array from i on stay unwritten.
        if (std::fread(image, 1, sizeof image, file) != sizeof image) return i;
        Triple *t = ArenaNew<Triple>(pool);
        t->kind = kTripleKindOp;
        UnpackTriple(image, *t);
        array[i] = t;
    }
    return count;
}

Triple *TripleOfIndex(const FunctionTriples &f, uint16_t index) {
    // Index 0x8003 names leaves[3], while 0x0003 names ops[3].
    if (index & kLeafIndexBit) {
        const uint16_t leaf = index & static_cast<uint16_t>(~kLeafIndexBit);
        return leaf < f.leafCount ? f.leaves[leaf] : nullptr;
    }
    return index < f.opCount ? f.ops[index] : nullptr;
}

bool LinkOperands(const FunctionTriples &f, Triple &t) {
    const uint8_t count = t.count;
    // Clearing the count makes a second call link nothing and return true.
    t.count = 0;
    if (count >= 1) {
        t.left = TripleOfIndex(f, static_cast<uint16_t>(t.ldata));
        // Only the low half held the index; the high half is kept.
        t.ldata &= 0xFFFF0000u;
        if (!t.left) return false;
    }
    if (count == 2) {
        t.right = TripleOfIndex(f, static_cast<uint16_t>(t.rdata));
        t.rdata &= 0xFFFF0000u;
        if (!t.right) return false;
    }
    return true;
}

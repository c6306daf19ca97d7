/*
 * Converts triples, leaves and function headers into the fixed-size byte records of the work file,
 * and turns header records back into structs. The packers clear the buffer first and then place
 * each field at its named offset, replacing pointers by record handles. An operation then gets a
 * second pass that puts operand indices over the start of its data fields. Both header directions
 * walk the same OptionBytes list, so the order of the option bytes is stated once. The two name
 * tables are indexed by operator and type column.
 */
#include "triples/work_records.h"

#include <array>
#include <cstring>

#include "base/record_store.h"
#include "triples/triple_sets.h"

// The position is the operator's value: entry 0 is NOP, entry 10 ADD, and OP22 and OP47 stand at
// 22 and 47. A name put in or left out shifts all that follow.
const char *const TripleOpName[TO_COUNT] = {
    "NOP",   "RDBIT",  "RDSFR",  "LOAD",  "WRBIT",   "WRSFR",  "STORE",     "VALUE",  "CALL", "ICALL", "ADD",
    "SUB",   "MOD",    "MUL",    "DIV",   "SHR",     "SHL",    "AND",       "OR",     "XOR",  "NEG",   "CPL",
    "OP22",  "OP23",   "SWITCH", "CMP",   "GOTO",    "JEQ",    "JNE",       "JLE",    "JGE",  "JGT",   "JLT",
    "LABEL", "ULABEL", "CASE",   "BLOCK", "LINE",    "FENTRY", "FEXIT",     "CONV",   "RETV", "ADDTO", "INTRINSIC",
    "PARM1", "PARM2",  "PARM3",  "OP47",  "REGPARM", "FRAME",  "FRAMEADDR", "REGVAR", "ASM"};

const char *const TypeColumnName[TC_COUNT] = {"VOID",  "BIT",   "CHAR", "UCHAR", "INT",  "UINT",  "LONG",
                                              "ULONG", "FLOAT", "PTR",  "OFFS",  "STRU", "OFFS1", "OFFS2"};

bool LeftHoldsRecord(const Triple &t) {
    if (t.kind == kTripleKindLeaf) return t.op != LC_CONST;
    return t.op == TO_ULABEL || t.op == TO_BLOCK || t.op == TO_ASM;
}

void PackTriple(const Triple &t, uint8_t out[kTripleRecordSize]) {
    using namespace TripleAt;
    // The offsets leave gaps, such as bytes 10-11 and 16-19; clearing keeps them zero instead of
    // whatever the caller's buffer held.
    std::memset(out, 0, kTripleRecordSize);
    out[kKind] = t.kind;
    out[kOp] = t.op;
    out[kColumn] = t.column;
    out[kSpace] = t.space;
    Put16(out + kIndex, t.index);
    Put16(out + kAux, static_cast<uint16_t>(t.aux));
    Put16(out + kAux2, t.aux2);
    Put32(out + kAux3, t.aux3);
    Put32(out + kSymbol, RecordHandle(t.sym));
    // The same four bytes hold either a handle or plain data; a set lref wins over ldata.
    Put32(out + kLeft, t.lref ? RecordHandle(t.lref) : t.ldata);
    Put32(out + kRight, t.rdata);
    Put16(out + kValue, t.value);
    out[kReg] = t.reg;
    out[kCount] = t.count;
    out[kFlags] = t.flags;
    Put16(out + kFile, t.file);
    Put16(out + kSize, t.size);
    out[kFlags2] = t.flags2;
    out[kFlags3] = t.flags3;
    out[kFlags4] = t.flags4;
    // A leaf is finished here and keeps its full 32-bit data words; operand links exist for
    // operations alone.
    if (t.kind != kTripleKindOp) return;
    const uint8_t count = OperandLinkCount(t);
    // Replaces just the first two bytes of the field, so bytes 26-27 (and 30-31 on the right) keep
    // the upper half of the 32-bit value written above.
    if (count >= 1 && t.left) Put16(out + kLeft, t.left->index);
    if (count == 2 && t.right) Put16(out + kRight, t.right->index);
    out[kCount] = count;
}

namespace {
// The header's option bytes from byte 18 on, in record order.
template <typename H> auto OptionBytes(H &h) {
    // Entry i is record byte 18 + i: optimizeLevel lands on 19 (kOptimize) and eepromFlags on 23.
    // The 13 entries end at byte 30; a list of more than 14 would run into kGdJump at 32. As a
    // template it yields const pointers for packing and writable ones for unpacking.
    return std::array{&h.disable,
                      &h.settings.optimizeLevel,
                      &h.settings.optimizeSpeed,
                      &h.settings.regparms,
                      &h.settings.aregs,
                      &h.eepromFlags,
                      &h.floatFuzzy,
                      &h.settings.parm251,
                      &h.modP2,
                      &h.modA2,
                      &h.gdParms,
                      &h.returnStack,
                      &h.gdJumpGiven};
}
} // namespace

void PackFuncHeader(const FuncHeader &h, uint8_t out[kFuncHeaderSize]) {
    using namespace HeaderAt;
    std::memset(out, 0, kFuncHeaderSize);
    Put32(out + kFunction, RecordHandle(h.function));
    Put16(out + kTripleCount, h.tripleCount);
    Put16(out + kLeafCount, h.leafCount);
    out[kBank] = h.bank;
    out[kInterrupt] = h.interrupt;
    out[kDptrMode] = h.dptrMode;
    out[kReentrant] = h.reentrant;
    Put16(out + kLocalSize, h.localSize);
    Put16(out + kTypeSize, h.typeSize);
    Put16(out + kBitSize, h.bitSize);
    unsigned at = kOptionBytes;
    for (const uint8_t *b : OptionBytes(h)) out[at++] = *b;
    Put16(out + kGdJump, h.gdJump);
    Put32(out + kFlagWord, h.flagWord);
    Put32(out + kSymbolWord, h.symbolWord);
}

void UnpackFuncHeader(const uint8_t in[kFuncHeaderSize], FuncHeader &h) {
    using namespace HeaderAt;
    // Fields that the record doesn't carry get their defaults, not values left from an earlier
    // header.
    h = FuncHeader{};
    h.function = SymbolFromIndex(Get32(in + kFunction));
    h.tripleCount = Get16(in + kTripleCount);
    h.leafCount = Get16(in + kLeafCount);
    h.bank = in[kBank];
    h.interrupt = in[kInterrupt];
    h.dptrMode = in[kDptrMode];
    h.reentrant = in[kReentrant];
    h.localSize = Get16(in + kLocalSize);
    h.typeSize = Get16(in + kTypeSize);
    h.bitSize = Get16(in + kBitSize);
    unsigned at = kOptionBytes;
    for (uint8_t *b : OptionBytes(h)) *b = in[at++];
    h.gdJump = Get16(in + kGdJump);
    h.flagWord = Get32(in + kFlagWord);
    h.symbolWord = Get32(in + kSymbolWord);
}

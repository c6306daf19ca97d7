#include "triples/work_records.h"

#include <cstring>

#include "triples/work_refs.h"

const char *const TripleOpName[TO_COUNT] = {
    "NOP",   "RDBIT",  "RDSFR",  "LOAD",  "WRBIT",   "WRSFR",  "STORE",     "VALUE",  "CALL", "ICALL", "ADD",
    "SUB",   "MOD",    "MUL",    "DIV",   "SHR",     "SHL",    "AND",       "OR",     "XOR",  "NEG",   "CPL",
    "OP22",  "OP23",   "SWITCH", "CMP",   "GOTO",    "JEQ",    "JNE",       "JLE",    "JGE",  "JGT",   "JLT",
    "LABEL", "ULABEL", "CASE",   "BLOCK", "LINE",    "FENTRY", "FEXIT",     "CONV",   "RETV", "ADDTO", "INTRINSIC",
    "PARM1", "PARM2",  "PARM3",  "OP47",  "REGPARM", "FRAME",  "FRAMEADDR", "REGVAR", "ASM"};

const char *const TypeColumnName[TC_COUNT] = {"VOID",  "BIT",   "CHAR", "UCHAR", "INT",  "UINT",  "LONG",
                                              "ULONG", "FLOAT", "PTR",  "OFFS",  "STRU", "OFFS1", "OFFS2"};

uint8_t TripleOperandCount(const Triple &t) {
    const bool hasRight = t.right != nullptr;
    switch (t.op) {
    case TO_RDBIT:
    case TO_NEG:
    case TO_CPL:
    case TO_OP22:
    case TO_OP23:
    case TO_SWITCH:
    case TO_CONV:
    case TO_RETV:
    case TO_FRAMEADDR: return 1;
    case TO_WRBIT:
    case TO_WRSFR:
    case TO_STORE:
    case TO_ADD:
    case TO_SUB:
    case TO_MOD:
    case TO_MUL:
    case TO_DIV:
    case TO_SHR:
    case TO_SHL:
    case TO_AND:
    case TO_OR:
    case TO_XOR:
    case TO_CMP:
    case TO_ADDTO: return 2;
    case TO_RDSFR:
    case TO_LOAD: return (t.space & 0xC0) ? 2 : 1;
    case TO_VALUE:
    case TO_CALL:
    case TO_ICALL:
    case TO_PARM1:
    case TO_PARM2:
    case TO_PARM3:
    case TO_OP47: return hasRight ? 2 : 1;
    case TO_INTRINSIC: return t.left ? 1 : 0;
    case TO_REGPARM: return !t.left ? 0 : (hasRight ? 2 : 1);
    default: return 0; // NOP, the jumps and markers 26-39, FRAME, REGVAR, ASM
    }
}

void PackTriple(const Triple &t, uint8_t out[kTripleRecordSize]) {
    std::memset(out, 0, kTripleRecordSize);
    out[0] = t.kind;
    out[1] = t.op;
    out[2] = t.column;
    out[3] = t.space;
    Put16(out + 4, t.index);
    Put16(out + 6, static_cast<uint16_t>(t.aux));
    Put16(out + 8, t.aux2);
    Put32(out + 12, t.aux3);
    Put32(out + 20, RefHandle(t.sym));
    Put32(out + 24, t.lref ? RefHandle(t.lref) : t.ldata);
    Put32(out + 28, t.rdata);
    Put16(out + 32, t.value);
    out[34] = t.reg;
    out[36] = t.count;
    out[37] = t.flags;
    Put16(out + 42, t.file);
    Put16(out + 46, t.size);
    out[49] = t.flags2;
    out[50] = t.flags3;
    out[51] = t.flags4;
    if (t.kind != kTripleKindOp) return;
    const uint8_t count = TripleOperandCount(t);
    if (count >= 1 && t.left) Put16(out + 24, t.left->index);
    if (count == 2 && t.right) Put16(out + 28, t.right->index);
    out[36] = count;
}

void PackFuncHeader(const FuncHeader &h, uint8_t out[kFuncHeaderSize]) {
    std::memset(out, 0, kFuncHeaderSize);
    Put32(out + 0, RefHandle(h.function));
    Put16(out + 4, h.tripleCount);
    Put16(out + 6, h.leafCount);
    out[8] = h.bank;
    out[9] = h.interrupt;
    out[10] = h.dptrMode;
    out[11] = h.reentrant;
    Put16(out + 12, h.localSize);
    Put16(out + 14, h.typeSize);
    Put16(out + 16, h.bitSize);
    const uint8_t bytes[] = {h.disable, h.optimize, h.speed, h.regparms, h.aregs,       h.eepromFlags, h.floatFuzzy,
                             h.parm251, h.modP2,    h.modA2, h.gdParms,  h.returnStack, h.gdJumpGiven};
    std::memcpy(out + 18, bytes, sizeof bytes);
    Put16(out + 32, h.gdJump);
    Put32(out + 36, h.flagWord);
    Put32(out + 40, h.symbolWord);
}

void UnpackFuncHeader(const uint8_t in[kFuncHeaderSize], FuncHeader &h) {
    h = FuncHeader{};
    h.function = static_cast<Symbol *>(const_cast<void *>(RefRecord(Get32(in))));
    h.tripleCount = Get16(in + 4);
    h.leafCount = Get16(in + 6);
    h.bank = in[8];
    h.interrupt = in[9];
    h.dptrMode = in[10];
    h.reentrant = in[11];
    h.localSize = Get16(in + 12);
    h.typeSize = Get16(in + 14);
    h.bitSize = Get16(in + 16);
    uint8_t *bytes[] = {&h.disable, &h.optimize, &h.speed, &h.regparms, &h.aregs,       &h.eepromFlags, &h.floatFuzzy,
                        &h.parm251, &h.modP2,    &h.modA2, &h.gdParms,  &h.returnStack, &h.gdJumpGiven};
    for (size_t i = 0; i < sizeof bytes / sizeof bytes[0]; ++i) *bytes[i] = in[18 + i];
    h.gdJump = Get16(in + 32);
    h.flagWord = Get32(in + 36);
    h.symbolWord = Get32(in + 40);
}

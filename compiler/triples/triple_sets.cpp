#include "triples/triple_sets.h"

#include "triples/location_codes.h"

uint8_t InverseJump(uint8_t op) {
    switch (op) {
    case TO_JEQ: return TO_JNE;
    case TO_JNE: return TO_JEQ;
    case TO_JLE: return TO_JGT;
    case TO_JGT: return TO_JLE;
    case TO_JGE: return TO_JLT;
    case TO_JLT: return TO_JGE;
    default: return op;
    }
}

bool KeptWhenUnused(uint8_t op) {
    switch (op) {
    case TO_WRBIT:
    case TO_WRSFR:
    case TO_STORE:
    case TO_CALL:
    case TO_ICALL:
    case TO_OP22:
    case TO_OP23:
    case TO_SWITCH:
    case TO_CMP:
    case TO_LABEL:
    case TO_ULABEL:
    case TO_CASE:
    case TO_BLOCK:
    case TO_LINE:
    case TO_FENTRY:
    case TO_FEXIT:
    case TO_RETV:
    case TO_ADDTO:
    case TO_INTRINSIC:
    case TO_PARM1:
    case TO_PARM2:
    case TO_PARM3:
    case TO_OP47:
    case TO_REGPARM:
    case TO_FRAME:
    case TO_REGVAR:
    case TO_ASM: return true;
    default: return IsJump(op);
    }
}

uint8_t BaseOperandCount(const Triple &t) {
    switch (t.op) {
    case TO_LOAD: return AddsInPlace(t) ? 2 : 1;
    case TO_RDBIT:
    case TO_RDSFR:
    case TO_VALUE:
    case TO_ICALL:
    case TO_NEG:
    case TO_CPL:
    case TO_OP22:
    case TO_OP23:
    case TO_SWITCH:
    case TO_CONV:
    case TO_RETV:
    case TO_PARM1:
    case TO_PARM2:
    case TO_PARM3:
    case TO_OP47:
    case TO_REGPARM:
    case TO_FRAMEADDR: return 1;
    case TO_WRBIT:
    case TO_WRSFR:
    case TO_STORE:
    case TO_CMP:
    case TO_ADDTO: return 2;
    default: return t.op >= TO_ADD && t.op <= TO_XOR ? 2 : 0;
    }
}

uint8_t OperandCount(const Triple &t) {
    switch (t.op) {
    case TO_RDSFR:
    case TO_LOAD: return AddsInPlace(t) ? 2 : 1;
    case TO_STORE: return t.right && (t.right->loc == LOC_INTO_STORE || t.right->loc == LOC_INTO_STORE_SWAPPED) ? 0 : 2;
    case TO_CALL:
    case TO_ICALL: return t.right ? 2 : 1;
    case TO_INTRINSIC: return t.value == kIntrinsicBlockFill ? 2 : BaseOperandCount(t);
    case TO_REGPARM:
        if ((t.flags & (kRegParmOnStack | kRegParmRegisterVariable)) == kRegParmOnStack) return 0;
        return !t.left ? 0 : t.right ? 2 : 1;
    default: return BaseOperandCount(t);
    }
}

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

uint8_t OperandLinkCount(const Triple &t) {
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
    // The step of an in-place increment is the right operand.
    case TO_RDSFR:
    case TO_LOAD: return AddsInPlace(t) ? 2 : 1;
    // The right operand is optional: the other arm's value that a VALUE joins, a call's parameter
    // chain, the PARM before this one.
    case TO_VALUE:
    case TO_CALL:
    case TO_ICALL:
    case TO_PARM1:
    case TO_PARM2:
    case TO_PARM3:
    case TO_OP47: return t.right ? 2 : 1;
    // The last PARM of the intrinsic's chain, if it takes parameters.
    case TO_INTRINSIC: return t.left ? 1 : 0;
    // The value handed over, then the REGPARM of the next parameter.
    case TO_REGPARM: return !t.left ? 0 : t.right ? 2 : 1;
    default: return 0; // NOP, the jumps and markers 26-39, FRAME, REGVAR, ASM
    }
}

uint8_t OperandCount(const Triple &t) {
    switch (t.op) {
    // A value computed straight into the STORE's place leaves the STORE nothing to read.
    case TO_STORE: return t.right && IsIntoStoreLocation(t.right->loc) ? 0 : 2;
    // The right operand of these only chains: the PARM before, the arm that the VALUE joins.
    case TO_VALUE:
    case TO_PARM1:
    case TO_PARM2:
    case TO_PARM3:
    case TO_OP47: return 1;
    // An intrinsic reads its parameters through its PARMs; the block fill that a counting loop
    // becomes reads its PARM chain and its control variable.
    case TO_INTRINSIC: return t.value == kIntrinsicBlockFill ? 2 : 0;
    // An argument on the reentrant stack was put there by its left operand (its STORE or structure
    // copy).
    case TO_REGPARM:
        return (t.flags & (kRegParmOnStack | kRegParmRegisterVariable)) == kRegParmOnStack ? 0 : OperandLinkCount(t);
    default: return OperandLinkCount(t);
    }
}

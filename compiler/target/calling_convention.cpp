/*
 * Maps parameter positions and types to register codes, then walks a function's parameter list to
 * find which memory blocks it needs. The walk turns each code into a bit set of R0..R7, because a
 * code is chosen from position and type alone and may collide with an earlier parameter's
 * registers.
 */
#include "target/calling_convention.h"

#include "target/registers.h"

uint16_t RegisterForParam(int n, const TypeRec *type) {
    if (!type) return REG_NEVER;
    uint16_t base;
    switch (type->kind) {
    case TK_CHAR:
    case TK_UCHAR: base = REG_R7; break;
    case TK_INT:
    case TK_UINT:
    case TK_SHORT:
    case TK_USHORT: base = REG_R6R7; break;
    case TK_LONG:
    case TK_ULONG:
    case TK_FLOAT:
    // Returned whatever n is, so the caller must detect a clash with registers already taken.
    case TK_DOUBLE: return REG_R4TO7;
    case TK_PTR:
    case TK_VOIDPTR:
        // An array travels as a generic pointer to its first element.
        if (type->isArray || type->size == 3) return REG_R1R2R3;
        if (type->size == 1) {
            base = REG_R7;
        } else if (type->size == 2) {
            base = REG_R6R7;
        } else {
            return REG_NONE;
        }
        break;
    default: return REG_NEVER;
    }
    if (n >= 3) return REG_NONE;
    // Relies on the numbering of the register codes: each position steps the code down by 2, so a
    // char at n = 1 gets REG_R7 - 2, R5.
    return static_cast<uint16_t>(base - 2 * n);
}

namespace {

// Register numbers R0..R7 that a register code occupies, as a bit set.
unsigned RegistersOf(uint16_t code) {
    switch (code) {
    case REG_R7: return 1u << 7;
    case REG_R5: return 1u << 5;
    case REG_R3: return 1u << 3;
    case REG_R6R7: return (1u << 6) | (1u << 7);
    case REG_R4R5: return (1u << 4) | (1u << 5);
    case REG_R2R3: return (1u << 2) | (1u << 3);
    case REG_R4TO7: return 0xF0;
    case REG_R1R2R3: return 0x0E;
    default: return 0;
    }
}

} // namespace

uint8_t ParamBlockFlags(const Symbol *fn) {
    const TypeRec *t = fn ? fn->type : nullptr;
    if (!t || fn->callKind || (t->model & 0x80)) return 0;
    uint8_t flags = (t->size & 0x8000) ? 1 : 0;
    const Symbol *list = t->members;
    uint8_t descriptor = list ? list->intOrArgs : 32;
    if (!list || descriptor == 32 || descriptor == 192) return flags;
    bool registers = (t->protoFlags & 0x40) != 0 && fn->sclass != SC_ALIEN;
    bool toMemory = false, bitBefore = false;
    unsigned used = 0;
    int n = 0;
    // Register variables and bit parameters still advance n, so they use up a position.
    for (const Symbol *p = list; p && n < (descriptor & 0x1F); p = p->next, ++n) {
        if (p->Has(SK_REGISTER_VAR)) continue; // held in a register variable
        if (p->type && p->type->kind == TK_BIT) {
            flags |= 2;
            bitBefore = true;
            continue;
        }
        // A bit parameter sends every later non-bit parameter to memory.
        if (toMemory || !registers || n >= 3 || bitBefore) {
            flags |= 1;
            continue;
        }
        uint16_t reg = RegisterForParam(n, p->type);
        unsigned regs = (reg == REG_NONE || reg == REG_NEVER) ? 0 : RegistersOf(reg);
        // For (char, long), R7 gives 0x80 and R4..R7 gives 0xF0; they overlap, so the long and all
        // later non-bit parameters go to memory.
        if (regs == 0 || (regs & used)) {
            toMemory = true;
            flags |= 1;
            continue;
        }
        used |= regs;
    }
    return flags;
}

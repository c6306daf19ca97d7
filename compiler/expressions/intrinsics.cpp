#include "expressions/intrinsics.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "base/diagnostics.h"
#include "base/listing.h"

namespace {

struct IntrinsicRow {
    int32_t id;
    const char *name;
};

const IntrinsicRow IntrinsicTable[kIntrinsicCount] = {
    {0, "memcpy"},      {2, "memset"},      {3, "_crol_"},      {4, "_irol_"},      {5, "_lrol_"},
    {6, "_cror_"},      {7, "_iror_"},      {8, "_lror_"},      {9, "_nop_"},       {10, "_testbit_"},
    {11, "memmove"},    {12, "memcmp"},     {13, "strcmp"},     {14, "strcpy"},     {15, "memchr"},
    {16, "_chkfloat_"}, {17, "_sleepX_"},   {18, "_copy_i2x_"}, {19, "_copy_s2x_"}, {20, "_copy_x2i_"},
    {21, "_copy_x2s_"}, {22, "_copy_i2s_"}, {23, "_copy_s2i_"}, {29, "_push_"},     {30, "_pop_"},
};

// Kind 0 holds a text that no C name can equal.
const char *const EepromWriteNames[7] = {
    "-", "__EewriteI_", "__EwriteI_", "__EewriteFF_", "__Eewrite00_", "__EewriteX_", "__EwriteX_"};

bool IsPointerOfSize(const TypeRec *t, unsigned size) {
    return t && (t->kind == TK_PTR || t->kind == TK_VOIDPTR) && !t->isArray && t->size == size;
}

} // namespace

int FindIntrinsic(const char *name) {
    if (!name) return -1;
    for (const IntrinsicRow &row : IntrinsicTable)
        if (::strcasecmp(row.name, name) == 0) return row.id;
    return -1;
}

int MarkIntrinsic(Symbol *fn) {
    if (fn->attrFlags & 0x20) {
        fn->kindFlags = static_cast<uint8_t>((fn->kindFlags & ~0x1F) | kIntrinsicMarkDefined);
        return 0xFFFF;
    }
    int id = FindIntrinsic(WrittenName(fn));
    if (id == 17 && !Opt.mode2) id = -1;
    if (id < 0) return -1;
    fn->kindFlags = static_cast<uint8_t>((fn->kindFlags & ~0x1F) | ((id + 1) & 0x1F));
    return id + 1;
}

void IntrinsicError(const char *name) {
    char text[300];
    std::snprintf(text, sizeof text, "intrinsic '%s': declaration/activation error", name);
    ReportError(264, text);
}

int FindEepromWriteIntrinsic(const Symbol *fn) {
    if (!Opt.mode2 || !fn) return 0;
    const char *name = WrittenName(fn);
    if (!name) return 0;
    for (int kind = 1; kind <= 6; ++kind)
        if (std::strcmp(name, EepromWriteNames[kind]) == 0) return kind;
    return 0;
}

uint16_t CheckEepromWriteArg(int param, const TypeRec *type, int kind) {
    bool isChar = type && (type->kind == TK_CHAR || type->kind == TK_UCHAR);
    if (isChar) {
        if ((kind == 1 || kind == 2 || kind == 5 || kind == 6) && param == 2) return REG_R2;
        if ((kind == 3 || kind == 4) && param == 1) return REG_R2;
    } else if (IsPointerOfSize(type, 1)) {
        if ((kind == 1 || kind == 2) && param == 1) return REG_R0;
    } else if (IsPointerOfSize(type, 2)) {
        if (kind == 5 || kind == 6) return param == 0 ? 44 : REG_DPTR;
        if (kind >= 1 && kind <= 4 && param == 0) return REG_DPTR;
    }
    IntrinsicError(EepromWriteNames[kind >= 0 && kind <= 6 ? kind : 0]);
    return 0;
}

uint16_t RegisterForParam(int n, const TypeRec *type) {
    if (!type) return 0xFFFF;
    uint16_t base;
    switch (type->kind) {
    case TK_CHAR:
    case TK_UCHAR:
        base = REG_R7;
        break;
    case TK_INT:
    case TK_UINT:
    case TK_SHORT:
    case TK_USHORT:
        base = REG_R6R7;
        break;
    case TK_LONG:
    case TK_ULONG:
    case TK_FLOAT:
    case TK_DOUBLE:
        return REG_R4TO7;
    case TK_PTR:
    case TK_VOIDPTR:
        // An array travels as a generic pointer to its first element.
        if (type->isArray || type->size == 3) return REG_R1R2R3;
        if (type->size == 1) {
            base = REG_R7;
        } else if (type->size == 2) {
            base = REG_R6R7;
        } else {
            return 0;
        }
        break;
    default:
        return 0xFFFF;
    }
    if (n >= 3) return 0;
    return static_cast<uint16_t>(base - 2 * n);
}

namespace {

// Register numbers R0..R7 that a register code occupies, as a bit set.
unsigned RegistersOf(uint16_t code) {
    switch (code) {
    case REG_R7:
        return 1u << 7;
    case REG_R5:
        return 1u << 5;
    case REG_R3:
        return 1u << 3;
    case REG_R6R7:
        return (1u << 6) | (1u << 7);
    case REG_R4R5:
        return (1u << 4) | (1u << 5);
    case REG_R2R3:
        return (1u << 2) | (1u << 3);
    case REG_R4TO7:
        return 0xF0;
    case REG_R1R2R3:
        return 0x0E;
    default:
        return 0;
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
    for (const Symbol *p = list; p && n < (descriptor & 0x1F); p = p->next, ++n) {
        if (p->kindFlags & 0x20) continue; // held in a register variable
        if (p->type && p->type->kind == TK_BIT) {
            flags |= 2;
            bitBefore = true;
            continue;
        }
        if (toMemory || !registers || n >= 3 || bitBefore) {
            flags |= 1;
            continue;
        }
        uint16_t reg = RegisterForParam(n, p->type);
        unsigned regs = (reg == 0 || reg == 0xFFFF) ? 0 : RegistersOf(reg);
        if (regs == 0 || (regs & used)) {
            toMemory = true;
            flags |= 1;
            continue;
        }
        used |= regs;
    }
    return flags;
}

void PrintAndList(const char *text) {
    ListingWrite(text);
    std::fputs(text, stdout);
}

/*
 * Recognises intrinsic functions by their written names, in two separate sets. MarkIntrinsic looks
 * a symbol up through FindIntrinsic and records the result in its flags. The EEPROM-write names
 * have their own lookup, whose kind CheckEepromWriteArg then needs to pick a parameter's register.
 */
#include "expressions/intrinsics.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "base/diagnostics.h"
#include "base/listing.h"
#include "target/registers.h"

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

// Compares without regard to case and returns the row's id, not its index, since the ids have
// gaps; -1 means no match.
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
    // The low five bits hold id + 1, so that memcpy, id 0, is stored as 1 and not as 0; the upper
    // three bits are kept.
    fn->kindFlags = static_cast<uint8_t>((fn->kindFlags & ~0x1F) | ((id + 1) & 0x1F));
    return id + 1;
}

void IntrinsicError(const char *name) {
    char text[300];
    std::snprintf(text, sizeof text, "intrinsic '%s': declaration/activation error", name);
    ReportError(264, text);
}

// Unlike FindIntrinsic, this match is case-sensitive. Kind 0 means none, also when mode2 is off.
int FindEepromWriteIntrinsic(const Symbol *fn) {
    if (!Opt.mode2 || !fn) return 0;
    const char *name = WrittenName(fn);
    if (!name) return 0;
    for (int kind = 1; kind <= 6; ++kind)
        if (std::strcmp(name, EepromWriteNames[kind]) == 0) return kind;
    return 0;
}

// Parameters count from 0. Kinds 1 and 2 take DPTR, R0, R2; kinds 3 and 4 take DPTR, R2; kinds 5
// and 6 take DPTR1, DPTR, R2. A type that does not suit its position reports error 264 and gives
// 0.
uint16_t CheckEepromWriteArg(int param, const TypeRec *type, int kind) {
    bool isChar = type && (type->kind == TK_CHAR || type->kind == TK_UCHAR);
    if (isChar) {
        if ((kind == 1 || kind == 2 || kind == 5 || kind == 6) && param == 2) return REG_R2;
        if ((kind == 3 || kind == 4) && param == 1) return REG_R2;
    } else if (IsPointerOfSize(type, 1)) {
        if ((kind == 1 || kind == 2) && param == 1) return REG_R0;
    } else if (IsPointerOfSize(type, 2)) {
        if (kind == 5 || kind == 6) return param == 0 ? REG_DPTR1 : REG_DPTR;
        if (kind >= 1 && kind <= 4 && param == 0) return REG_DPTR;
    }
    IntrinsicError(EepromWriteNames[kind >= 0 && kind <= 6 ? kind : 0]);
    return 0;
}

void PrintAndList(const char *text) {
    ListingWrite(text);
    std::fputs(text, stdout);
}

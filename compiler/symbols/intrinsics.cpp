/*
 * Recognises specially treated functions by their written name. One path looks intrinsics up in a
 * table and sets a mark on the function; the other finds the kind of an EEPROM-write routine and
 * then, from that kind, the register for each parameter, checked by the parameter's type. A
 * mismatch is reported as error 264.
 */
#include "symbols/intrinsics.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "base/diagnostics.h"
#include "base/listing.h"
#include "target/core.h"
#include "target/registers.h"

namespace {

struct IntrinsicRow {
    IntrinsicId id;
    const char *name;
    int arguments;
};

// The ids have gaps (1 and 24 to 28 are not used), so rows are found by search and not by index.
const IntrinsicRow IntrinsicTable[kIntrinsicCount] = {
    {INTR_MEMCPY, "memcpy", 3},       {INTR_MEMSET, "memset", 3},       {INTR_CROL, "_crol_", 2},
    {INTR_IROL, "_irol_", 2},         {INTR_LROL, "_lrol_", 2},         {INTR_CROR, "_cror_", 2},
    {INTR_IROR, "_iror_", 2},         {INTR_LROR, "_lror_", 2},         {INTR_NOP, "_nop_", 0},
    {INTR_TESTBIT, "_testbit_", 1},   {INTR_MEMMOVE, "memmove", 3},     {INTR_MEMCMP, "memcmp", 3},
    {INTR_STRCMP, "strcmp", 2},       {INTR_STRCPY, "strcpy", 2},       {INTR_MEMCHR, "memchr", 3},
    {INTR_CHKFLOAT, "_chkfloat_", 1}, {INTR_SLEEPX, "_sleepX_", 1},     {INTR_COPY_I2X, "_copy_i2x_", 3},
    {INTR_COPY_S2X, "_copy_s2x_", 3}, {INTR_COPY_X2I, "_copy_x2i_", 3}, {INTR_COPY_X2S, "_copy_x2s_", 3},
    {INTR_COPY_I2S, "_copy_i2s_", 3}, {INTR_COPY_S2I, "_copy_s2i_", 3}, {INTR_PUSH, "_push_", 1},
    {INTR_POP, "_pop_", 1},
};

// Kind 0 holds a text that no C name can equal.
const char *const EepromWriteNames[7] = {"-",           "__EewriteI_", "__EwriteI_", "__EewriteFF_", "__Eewrite00_",
                                         "__EewriteX_", "__EwriteX_"};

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

int IntrinsicArgumentCount(int id) {
    for (const IntrinsicRow &row : IntrinsicTable)
        if (row.id == id) return row.arguments;
    ReportInternalError("INTRINSIC - BAD ID");
    return 0;
}

int MarkIntrinsic(Symbol *fn) {
    // The body is tested first, so a function defined in the source gets the body mark even when
    // its name is in the table.
    if (fn->Has(SATTR_HAS_BODY)) {
        fn->SetIntrinsicMark(kIntrinsicMarkBody);
        return kIntrinsicHasBody;
    }
    int id = FindIntrinsic(WrittenName(fn));
    // On a core without mode 2, `_sleepX_` counts as an ordinary function name.
    if (id == INTR_SLEEPX && !TargetCore().HasMode2()) id = -1;
    if (id < 0) return kNotIntrinsic;
    // The id plus one keeps memcpy, whose id is 0, apart from a mark of zero.
    fn->SetIntrinsicMark(static_cast<uint8_t>(id + 1));
    return id + 1;
}

void IntrinsicError(const char *name) {
    char text[300];
    std::snprintf(text, sizeof text, "intrinsic '%s': declaration/activation error", name);
    ReportError(264, text);
}

// Answers the kind, 1 to 6, or 0 for other functions; the case of the name counts here, unlike in
// FindIntrinsic.
int FindEepromWriteIntrinsic(const Symbol *fn) {
    if (!TargetCore().HasMode2() || !fn) return 0;
    const char *name = WrittenName(fn);
    if (!name) return 0;
    for (int kind = 1; kind <= 6; ++kind)
        if (std::strcmp(name, EepromWriteNames[kind]) == 0) return kind;
    return 0;
}

// Parameters count from 0. For kind 1 a two-byte pointer as parameter 0 goes to DPTR, a one-byte
// pointer as parameter 1 to R0 and a char as parameter 2 to R2; kind 3 has its char at parameter
// 1. Other combinations are reported and answer 0.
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

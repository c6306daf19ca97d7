// Intrinsic functions (compiled inline) and the register-parameter rules: which register a
// parameter travels in and whether a function needs a parameter block in memory.
#pragma once
#include <cstdint>

#include "base/records.h"

constexpr int kIntrinsicCount = 25;
constexpr int kIntrinsicMarkDefined = 0x1F;

// Register codes.
enum RegCode : uint16_t {
    REG_R2 = 2,
    REG_R3 = 3,
    REG_R5 = 5,
    REG_R7 = 7,
    REG_R1R2R3 = 9,
    REG_DPTR = 16,
    REG_R0 = 17,
    REG_R2R3 = 18,
    REG_R4R5 = 20,
    REG_R6R7 = 22,
    REG_R4TO7 = 36
};

int FindIntrinsic(const char *name);
int MarkIntrinsic(Symbol *fn);
void IntrinsicError(const char *name);
int FindEepromWriteIntrinsic(const Symbol *fn);
uint16_t CheckEepromWriteArg(int param, const TypeRec *type, int kind);
uint8_t ParamBlockFlags(const Symbol *fn);
void PrintAndList(const char *text);

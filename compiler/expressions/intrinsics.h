// Intrinsic functions (compiled inline) and the registers of the EEPROM-write routines' parameters.
#pragma once
#include <cstdint>

#include "base/records.h"

constexpr int kIntrinsicCount = 25;
constexpr int kIntrinsicMarkDefined = 0x1F;


int FindIntrinsic(const char *name);
int MarkIntrinsic(Symbol *fn);
void IntrinsicError(const char *name);
int FindEepromWriteIntrinsic(const Symbol *fn);
uint16_t CheckEepromWriteArg(int param, const TypeRec *type, int kind);
void PrintAndList(const char *text);

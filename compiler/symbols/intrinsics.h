// Intrinsic functions (compiled inline) and the registers of the EEPROM-write routines' parameters.
#pragma once
#include <cstdint>

#include "base/records.h"

// Intrinsic ids: a function marked intrinsic keeps id + 1 in its mark; the triple's code is the id.
enum IntrinsicId : int {
    INTR_MEMCPY = 0,
    INTR_MEMSET = 2,
    INTR_CROL = 3,
    INTR_IROL = 4,
    INTR_LROL = 5,
    INTR_CROR = 6,
    INTR_IROR = 7,
    INTR_LROR = 8,
    INTR_NOP = 9,
    INTR_TESTBIT = 10,
    INTR_MEMMOVE = 11,
    INTR_MEMCMP = 12,
    INTR_STRCMP = 13,
    INTR_STRCPY = 14,
    INTR_MEMCHR = 15,
    INTR_CHKFLOAT = 16,
    INTR_SLEEPX = 17,
    INTR_COPY_I2X = 18,
    INTR_COPY_S2X = 19,
    INTR_COPY_X2I = 20,
    INTR_COPY_X2S = 21,
    INTR_COPY_I2S = 22,
    INTR_COPY_S2I = 23,
    INTR_PUSH = 29,
    INTR_POP = 30,
};

constexpr int kIntrinsicCount = 25;
// The register (R5) that the byte argument of memset and memchr (the fill value, the byte sought)
// is passed to the run-time routine in; the block's length follows in R6/R7, so whatever is still
// needed at that argument must not lie in R5.
constexpr uint8_t kBlockByteRegister = 5;

// The id of an intrinsic name (case-blind); -1 for other names.
int FindIntrinsic(const char *name);
// The number of arguments a call of the intrinsic takes.
int IntrinsicArgumentCount(int id);
// MarkIntrinsic's answers besides 1 + an intrinsic's id.
constexpr int kNotIntrinsic = -1;         // the name is no intrinsic's
constexpr int kIntrinsicHasBody = 0xFFFF; // the function has a body: marked kIntrinsicMarkBody
// Marks a function with its intrinsic mark (Symbol::SetIntrinsicMark) and answers it.
int MarkIntrinsic(Symbol *fn);
void IntrinsicError(const char *name);
int FindEepromWriteIntrinsic(const Symbol *fn);
uint16_t CheckEepromWriteArg(int param, const TypeRec *type, int kind);

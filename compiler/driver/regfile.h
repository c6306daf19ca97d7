// Reader of the register-usage file (REGFILE): register masks of external functions by name.
#pragma once
#include <cstdint>
#include <cstdio>

#include "base/records.h"

void ReadRegFile(FILE *file);
void ReadRegFileFor(Symbol *function, FILE *file);
// A register mask of the file's bit order in the compiler's bit order.
uint16_t ConvertRegMask(uint32_t value);

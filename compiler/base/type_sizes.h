// Sizes of the values of the intermediate code's type columns (TypeColumn, base/records.h).
#pragma once
#include <cstdint>

#include "base/records.h"

// Bytes of one item of a column: BIT, CHAR, UCHAR, OFFS1 1; INT, UINT, OFFS2 2; LONG, ULONG,
// FLOAT 4; PTR 3.
inline uint32_t ColumnSize(uint8_t column) {
    switch (column) {
    case TC_INT:
    case TC_UINT:
    case TC_OFFS2: return 2;
    case TC_LONG:
    case TC_ULONG:
    case TC_FLOAT: return 4;
    case TC_PTR: return 3;
    default: return 1;
    }
}

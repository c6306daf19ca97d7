/*
 * Converts initialiser records between memory and their fixed byte layout, and reads them from a
 * work file. Objects are stored as symbol-store indexes, since a pointer would mean nothing in a
 * file.
 */
#include "module/init_records.h"

#include <cstring>

#include "base/record_store.h"
#include "base/work_files.h"

void EncodeInitHeader(Symbol *object, uint8_t out[kInitHeaderSize]) { Put32(out, SymbolStoreIndex(object)); }

void EncodeInitRec(const InitRec &rec, uint8_t out[kInitRecSize]) {
    // Clears the filler bytes 2, 3 and 10 to 12, which no later line writes.
    std::memset(out, 0, kInitRecSize);
    out[0] = rec.kind;
    out[1] = rec.column;
    Put32(out + 4, rec.value);
    Put16(out + 8, rec.count);
}

InitRec DecodeInitRec(const uint8_t in[kInitRecSize]) { return InitRec{in[0], in[1], Get32(in + 4), Get16(in + 8)}; }

bool ReadInitHeader(FILE *file, Symbol **object) {
    uint8_t bytes[kInitHeaderSize];
    if (std::fread(bytes, 1, sizeof bytes, file) != sizeof bytes) return false;
    *object = SymbolFromIndex(Get32(bytes));
    return true;
}

bool ReadInitRec(FILE *file, InitRec *rec) {
    uint8_t bytes[kInitRecSize];
    // A partial record counts as the end, and *rec stays untouched.
    if (std::fread(bytes, 1, sizeof bytes, file) != sizeof bytes) return false;
    *rec = DecodeInitRec(bytes);
    return true;
}

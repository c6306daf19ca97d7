#include "module/init_records.h"

#include <cstring>

#include "base/record_store.h"

namespace {

// Work-file fields are little-endian whatever the host's byte order.
void Put16(uint8_t *p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void Put32(uint8_t *p, uint32_t v) {
    Put16(p, static_cast<uint16_t>(v));
    Put16(p + 2, static_cast<uint16_t>(v >> 16));
}

uint16_t Get16(const uint8_t *p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

uint32_t Get32(const uint8_t *p) { return Get16(p) | (uint32_t{Get16(p + 2)} << 16); }

} // namespace

void EncodeInitHeader(Symbol *object, uint8_t out[kInitHeaderSize]) { Put32(out, SymbolStoreIndex(object)); }

void EncodeInitRec(const InitRec &rec, uint8_t out[kInitRecSize]) {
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
    if (std::fread(bytes, 1, sizeof bytes, file) != sizeof bytes) return false;
    *rec = DecodeInitRec(bytes);
    return true;
}

/*
 * Makes the symbols that stand for one-bit fields and hands back the same symbol when the same bit
 * is asked for again, because the name built from object and place is the key of the map.
 */
#include "symbols/bit_symbols.h"

#include <cstdio>
#include <string>
#include <unordered_map>

#include "base/arena.h"

namespace {

std::unordered_map<std::string, Symbol *> BitSymbols;

} // namespace

void ResetBitSymbols() { BitSymbols.clear(); }

// The map sets no order for the calls, and `place` must not make bit symbols, since an insertion
// may rehash the map during the walk.
void ForEachFieldBitOverVariable(void (*place)(Symbol *bit)) {
    for (auto &entry : BitSymbols)
        if (entry.second->BitBase()) place(entry.second);
}

Symbol *MakeBitSymbol(uint16_t byteOffset, Symbol *object, uint8_t position, uint8_t width, uint8_t bit) {
    char name[300];
    std::snprintf(name, sizeof name, "?%s_o%d_f%d_w%d_b%d", object->name ? object->name : "", byteOffset, position,
                  width, bit);
    auto found = BitSymbols.find(name);
    if (found != BitSymbols.end()) return found->second;
    Symbol *s = NewSymbol();
    s->name = InternName(name, std::char_traits<char>::length(name));
    s->plainName = s->name;
    s->sclass = SC_ABSBIT;
    s->type = BitType;
    s->mspace = object->mspace;
    const bool inBitArea = object->Has(SATTR_BIT_IN_BDATA);
    if (!inBitArea) s->SetBitBase(object);
    // Bit 3 of the byte at 0x21 becomes 33 * 8 + 3 - 256 = 11; over a variable, bit 5 of byte 2
    // becomes 21.
    const uint32_t address = object->offset;
    // Over a variable the bit's number within it: the segment allocation places it there.
    const uint32_t bitAddress =
        inBitArea ? (address + byteOffset) * 8 + position - 256 : static_cast<uint32_t>(byteOffset) * 8 + position;
    s->offset = static_cast<uint16_t>(bitAddress);
    s->bitOffset = static_cast<uint16_t>(bitAddress);
    s->Set(SU_REFERENCED);
    s->Set(SF2_ONE_BIT_FIELD);
    BitSymbols.emplace(name, s);
    return s;
}

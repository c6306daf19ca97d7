// Struct, union and enum bodies: member collection, layout without padding, bit-field packing
// into char and int units, enum type choice.
#pragma once
#include <cstdint>

#include "base/records.h"

extern uint16_t EnumCounter; // value of the next enumerator

Symbol *BeginTagBody(const char *tag, uint8_t kind);
TypeRec *EndStructOrUnion(Symbol *tag);
TypeRec *MakeTagReference(const char *name, uint8_t kind);
void DeclareEnumerator(const char *name);
TypeRec *EndEnum(Symbol *tag);
void DeclareBitField(Symbol *member, uint16_t width, TypeRec *specifier);
void LayoutMembers(TypeRec *type);
TypeRec *ChooseEnumType(Symbol *members);
// Field code of a bit-field type: unit size - 1 in bits 12..15, position in 5..11, width 0..4.
inline uint16_t FieldCode(unsigned unitBytes, unsigned pos, unsigned width) {
    return static_cast<uint16_t>(((unitBytes - 1) << 12) | (pos << 5) | width);
}
inline unsigned FieldUnitBytes(uint16_t code) { return (code >> 12) + 1; }
inline unsigned FieldPos(uint16_t code) { return (code >> 5) & 0x7F; }
inline unsigned FieldWidth(uint16_t code) { return code & 0x1F; }

void ResetStructEnum();

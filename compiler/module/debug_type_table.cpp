/*
 * Finds a type's index in the debug table, trying the fixed scalar indexes first and then the
 * number stored in the type itself.
 */
#include "module/debug_type_table.h"

TypeNode *TypeNodes = nullptr;
int TypeNodeCount = 0;

int16_t ScalarTypeIndex(uint8_t kind) {
    static const int16_t fixed[12] = {11, 1, 2, 3, 4, 5, 4, 5, 6, 7, 12, 12};
    return kind < 12 ? fixed[kind] : 0;
}

uint16_t DebugTypeIndex(const TypeRec *t) {
    if (!t) return static_cast<uint16_t>(kVoidTypeIndex);
    if (int16_t fixed = ScalarTypeIndex(t->kind); fixed && t->kind < TK_PROC) return static_cast<uint16_t>(fixed);
    return static_cast<uint16_t>(t->typeIndex);
}

// The debug type table of the extended object format: the types of every symbol that reaches
// the object module, structurally equal ones merged, numbered from 128 (scalars keep fixed
// indexes), and turned into a list of type descriptors for the object writer.
#pragma once
#include <cstdint>

#include "base/records.h"
#include "module/debug_type_table.h"

constexpr int kMaxTypeNodes = 32600;
constexpr int kMaxStructMembers = 20000;
constexpr int kMaxIndexList = 32765;
bool StructurallyEqual(TypeRec *a, TypeRec *b);
TypeRec *RegisterTypeTree(TypeRec *type);
void EmitTypeNode(TypeRec *type);
void BuildDebugTypeTable();

void ResetDebugTypes();

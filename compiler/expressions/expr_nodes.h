// Expression nodes: the node store, builders, operand-type checks, conversions between type
// columns and the conversion of constants.
#pragma once
#include <cstdint>

#include "base/records.h"

constexpr int kMaxExprNodes = 16384;

extern bool ReadingInitialiser; // a static or automatic initialiser is being read
extern bool InitialisingTarget; // the assignment being built initialises its (maybe const) target

void AllocExprNodes();
void FreeExprNodes();
ExprNode *NewExprNode(uint8_t op);
void ResetExprPool();
int ExprNodesTaken();

// Operator name used in messages ("++", "=", "e?e:e" ...), or nullptr outside ops 11..50.
const char *ExprOpName(uint8_t op);
// Arity (0, 1 or 2) and commutativity by operator.
int NodeArity(const ExprNode *node);
bool IsCommutativeOp(uint8_t op);

ExprNode *MakeUnary(uint8_t op, ExprNode *operand);
ExprNode *MakeBinary(uint8_t op, ExprNode *left, ExprNode *right);
ExprNode *CopyTree(const ExprNode *node);
ExprNode *WrapBitFieldStore(ExprNode *assignment);
ExprNode *MakeConstNode(uint32_t value, TypeRec *type);

void OperandTypeError(uint8_t op, const char *text);

bool IsAddressNode(const ExprNode *n);
// Operator and node classes shared by the expression passes.
inline bool IsRelationOp(uint8_t op) { return op >= EO_EQ && op <= EO_LT; }
inline bool IsAssignmentOp(uint8_t op) { return op >= EO_ASSIGN && op <= EO_MODASN; }
inline bool IsValueNode(const ExprNode *n) {
    return n && (n->op == EO_VALUE || n->op == EO_VALUE1 || n->op == EO_VALUE2);
}
inline bool IsCallNode(const ExprNode *n) { return n->op == EO_CALL || n->op == EO_ICALL; }
// The type kind of a node: its type's, or the kind it carries without a type.
inline uint8_t KindOf(const ExprNode *n) { return n->type ? n->type->kind : n->vkind; }
inline bool IsLongKind(uint8_t kind) { return kind == TK_LONG || kind == TK_ULONG; }
bool BothConstants(const ExprNode *n);
// Size rank of a numeric kind for "wider" and "narrower" (signedness aside): bit 0, char kinds 1,
// int kinds 2, long kinds 3, float 4, anything else 5.
int KindRank(uint8_t kind);
// An arithmetic, bitwise or shift operation, a negation or a complement of a char type: the
// narrowing chooses the width it is computed in (a byte, or the int its consumer needs).
bool IsCharOperation(const ExprNode *n);
bool IsBitTyped(const ExprNode *n);
bool IsPointerConversionCode(uint16_t code);
bool HasSideEffects(const ExprNode *n);

// Operand-type families: true on failure (error 193 reported).
bool RequireArithmetic(uint8_t op, const ExprNode *n);
bool RequireInteger(uint8_t op, const ExprNode *n);
bool RequireBitOrInteger(uint8_t op, const ExprNode *n);
bool RequireScalarNumber(uint8_t op, const ExprNode *n);

bool CheckModifiable(const ExprNode *target);
bool IsLvalue(ExprNode *node, bool bitFlag);
void CheckPointerMspace(const TypeRec *type, uint8_t space, const char *name);
// The memory space a pointer value points into: its memory-specific type's, else its node's.
uint8_t ValueSpace(const ExprNode *value);
// Warning 259 for a pointer value of one space given to a memory-specific pointer of another.
void CheckAssignedMspace(const TypeRec *target, uint8_t valueSpace);
// The warnings that giving `value` to a pointer `target` draws, in an assignment or a static
// initialiser alike: its objects against the value's (182, and 259 for pointers to different
// spaces) and the space of its value (259, or 289 for a char or int variable).
void CheckPointerValue(const TypeRec *target, const ExprNode *value);
// Warning 182 when two pointer-like types (pointers, arrays, functions) reach incompatible objects.
void CheckPointerTargets(const TypeRec *a, const TypeRec *b);
// A constant given for an enumeration type that is neither of that type nor one of its enumerators.
bool IsForeignEnumConstant(const TypeRec *enumType, const ExprNode *value);
void MspaceMismatch(uint8_t space1, uint8_t space2, uint8_t op);

// Conversion codes are source column x 256 + target column.
bool ConversionNeeded(uint16_t code);
bool CheckPointerConversion(uint16_t code);
ExprNode *ConvertTo(ExprNode *node, TypeRec *type);
ExprNode *ConvertByColumns(ExprNode *node, TypeRec *type, uint8_t from, uint8_t to);
ExprNode *MergeConversions(ExprNode *node);

struct PointerClass {
    uint8_t column;
    uint8_t space;
};
PointerClass PointerClassOf(const ExprNode *node);
// The node converted to a pointer type by the target pointer's size (1 byte OFFS1, 2 bytes OFFS2,
// else PTR), from the node's own pointer class.
ExprNode *ToPointerOfSize(ExprNode *node, TypeRec *pointerType);
// As ToPointerOfSize, the source column taken from the expression's pointer class when that is
// a 1- or 2-byte pointer.
ExprNode *ToPointerLike(ExprNode *node, TypeRec *pointerType);
// As ToPointerOfSize; arrays and structures go to the generic pointer.
ExprNode *ToPointerType(ExprNode *node, TypeRec *pointerType);
// Leaves, constants, strings, call results and assignments stay; any other node becomes the
// address-of of its object, as a generic pointer in the object's space.
ExprNode *ToGenericPointer(ExprNode *node);
// A structure assignment: both operands in generic-pointer form, the node a structure copy (55).
ExprNode *MakeStructCopy(ExprNode *node);

void ConvertConstant(ExprNode *node, TypeRec *type);
void ConstantToPointer(ExprNode *node, TypeRec *pointerType);
TypeRec *SmallestTypeForConstant(const ExprNode *node);
TypeRec *FitConstantToType(const ExprNode *constant, const TypeRec *other);

// The constant's value as a signed or unsigned host number by its kind.
int64_t ConstValueOf(const ExprNode *n);
// A zero test of a constant by its kind.
bool ConstIsZero(const ExprNode *n);
// The predefined type of a kind (int for kinds without one).
TypeRec *PredefinedTypeOfKind(uint8_t kind);

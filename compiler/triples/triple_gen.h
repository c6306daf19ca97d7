// Triple generation from checked, folded and column-assigned expression trees: operand order,
// leaves and temporaries, loads and stores, conditions and return values.
#pragma once
#include <cstdint>

#include "base/records.h"

extern uint8_t CharReturnMarker; // RETV space byte of the open function
// Marks of the last ExprCost walk: the tree contains a call, or a runtime multiplication or
// division.
extern bool CostSawCall;
extern bool CostSawRuntimeMulDiv;

Triple *GenExpr(ExprNode *node, uint8_t flags);
// CONV of a value from one column to another, in the space given.
Triple *ConvertColumn(Triple *operand, uint8_t from, uint8_t to, uint8_t space);
Triple *GenExprStatement(ExprNode *node, int depth);
// An && or || whose value is not used: the right operand evaluated only where C says.
void GenLogicalStatement(ExprNode *node);
Triple *GenReturnValue(ExprNode *node, uint8_t returnColumn);
void GenJumpIfTrue(ExprNode *node, uint16_t label);
void GenJumpIfFalse(ExprNode *node, uint16_t label);
int ExprCost(const ExprNode *node, bool bitFlag);
Triple *LeafOf(const ExprNode *node);
// LOAD or STORE (RDBIT/WRBIT, RDSFR/WRSFR) of the object a value node reads; a store when
// storeValue is given. A computed address is made into *madeAddress when that is null and taken
// from there when not (see AddressMadeOnce).
Triple *GenLoadStore(ExprNode *valueNode, Triple *storeValue, Triple **madeAddress = nullptr);
// A read and a write of one object (compound assignment, a bit-field update): when the object's
// address has an effect (a call, a step or an assignment, a volatile read: f()->m |= v,
// *p++ |= v), C evaluates it once, so the LOAD and the STORE take one address: the slot to pass
// to both GenLoadStore calls, else null.
Triple **AddressMadeOnce(const ExprNode *valueNode, Triple **slot);
Triple *MakeSymbolLeaf(Symbol *sym, uint8_t leafClass, uint16_t extraOffset);
Triple *EmitValue(Triple *t);
void EmitFrameAdjust(uint8_t space, int16_t amount);

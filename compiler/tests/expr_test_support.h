// Helpers shared by the expression-layer tests: a clean compiler state, hand-built symbols,
// types and trees, and a scratch intermediate work file.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/arena.h"
#include "base/records.h"

// Resets diagnostics, options, the node store and the triple store; opens a scratch work file.
class ExprLayerTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    // Everything written to the intermediate work file so far.
    std::vector<uint8_t> WorkFileBytes();
    // Captured console output of the diagnostics.
    void StartCapture();
    std::string EndCapture();
};

Symbol *MakeTestSymbol(const char *name, TypeRec *type, uint8_t sclass, uint8_t space);
// A constant node of a type.
ExprNode *Const(uint32_t value, TypeRec *type);
// The value of a static variable (op 6 over op 5), as the semantics build it.
ExprNode *StaticVar(Symbol *s);
// A binary node of a type.
ExprNode *Bin(uint8_t op, ExprNode *l, ExprNode *r, TypeRec *type);
// A call of a function returning the type (an expression with a side effect).
ExprNode *CallOf(TypeRec *type);

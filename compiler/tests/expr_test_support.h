// Helpers shared by the expression-layer tests: a clean compiler state, hand-built symbols,
// types and trees, and a scratch intermediate work file.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tamsk.h"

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

// Puts the compiler's global driver state back to its start for each test.
#pragma once
#include <gtest/gtest.h>

#include "control_scanner.h"
#include "controls.h"
#include "diagnostics.h"
#include "listing.h"
#include "source_position.h"
#include "tamsk.h"

class DriverTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Opt = OptionSettings{};
        InFunctionBody = false;
        ResetDiagnostics();
        ResetListing();
        ResetControlScanner();
        ResetControls();
        CurLine = 7;
        CurFileName = "t.c";
    }
    void TearDown() override { ResetListing(); }

    // Applies a #pragma line and returns what it printed.
    std::string Pragma(const char *text) {
        ::testing::internal::CaptureStdout();
        PragmaControls(text);
        return ::testing::internal::GetCapturedStdout();
    }
};

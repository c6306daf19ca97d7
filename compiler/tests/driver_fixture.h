// Puts the compiler's global driver state back to its start for each test.
#pragma once
#include <gtest/gtest.h>

#include "base/diagnostics.h"
#include "base/listing.h"
#include "base/records.h"
#include "base/source_position.h"
#include "controls/control_scanner.h"
#include "controls/controls.h"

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

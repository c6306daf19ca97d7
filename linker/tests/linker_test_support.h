// Helpers for the linker's unit tests: a fresh run state, parsing a command text, the number of
// the fatal error a call ends in.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "controls.h"
#include "invocation.h"
#include "main_program.h"
#include "messages.h"

namespace lt {

// The fatal error number `f` stops with, or 0 when it returns.
inline int FatalOf(const std::function<void()> &f) {
    testing::internal::CaptureStdout();
    int number = 0;
    try {
        f();
    } catch (const FatalStop &stop) {
        number = stop.number;
    }
    testing::internal::GetCapturedStdout();
    return number;
}

// Parses a command text after a fresh start; returns the fatal error number or 0.
inline int Parse(const std::string &text) {
    ResetRun();
    Scan.echo = "FENNIC ";
    Scan.text = text + "\n";
    return FatalOf(ParseInvocation);
}

} // namespace lt

// Helpers for the linker's unit tests: a fresh run state, parsing a command text, the number of
// the fatal error a call ends in.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "base/controls.h"
#include "base/messages.h"
#include "driver/invocation.h"
#include "driver/main_program.h"
#include "tables/core_tables.h"

namespace lt {

// DefineModuleSegment's `base` of a relocatable segment.
constexpr int kRelocatable = -1;

// Short names of the spaces and relocation types for tables of segments.
namespace spaces {
constexpr uint8_t CODE = kSpaceCode, XDATA = kSpaceXdata, DATA = kSpaceData, IDATA = kSpaceIdata, BIT = kSpaceBit;
constexpr uint8_t ABS = kRelocAbsolute, UNIT = kRelocUnit, BITADDR = kRelocBitAddressable, INPAGE = kRelocInpage,
                  INBLOCK = kRelocInblock, PAGE = kRelocPage;
} // namespace spaces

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

// A segment defined by a module of its own: absolute at `base` when it is not negative, else
// relocatable; returns the fatal error number or 0.
inline int DefineModuleSegment(const char *name, uint8_t space, uint8_t relocation, uint16_t length, int base,
                               uint8_t bank = 0) {
    return FatalOf([&] {
        SegmentDefinition def{};
        def.type = space;
        def.relocation = relocation;
        def.length = length;
        def.base = static_cast<uint16_t>(base < 0 ? 0 : base);
        def.bank = bank;
        DefineSegment(base < 0 ? 1 : 0, def, name, std::strlen(name));
        EndModuleSegments();
    });
}

// The messages queued so far, as PrintMessages prints them.
inline std::string QueuedMessages() {
    testing::internal::CaptureStdout();
    PrintMessages();
    return testing::internal::GetCapturedStdout();
}

} // namespace lt

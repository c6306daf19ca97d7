// The named shared-memory blocks through which partner programs of the same user see which
// driver is loaded, for which host, and in which state. One layout, shared with the partners.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr const char *kQuellinStateBlock = "structQuellinState";
constexpr const char *kQuellinPathBlock = "m_structQuellinPath";
constexpr const char *kOrleskStateBlock = "structOrleskState";

// "structQuellinState"
constexpr size_t kQuellinStateSize = 2056;
constexpr size_t kStateByte = 0;        // the driver's state, below
constexpr size_t kShowUpdaterByte = 1;  // written by the debug settings page (1 or 0)
constexpr size_t kHoldByte = 4;         // written by the partner program, read by the run control
constexpr uint8_t kHoldOn = 1;          // the hold byte's value that keeps a go stopped at a breakpoint
constexpr size_t kDriverPathAt = 8;     // the driver library's path, NUL-terminated
constexpr size_t kHostPathAt = 1032;    // the host program's file path, NUL-terminated
constexpr size_t kStatePathSize = 1024; // room of each path, terminator included

enum QuellinState : uint8_t {
    QUELLIN_STOPPED = 0,
    QUELLIN_IDE_DEBUGGING = 1,
    QUELLIN_WRITER_OR_TOOL = 2,
    QUELLIN_SETTINGS_WINDOW = 3,
};

// The two blocks only the partner programs write.
constexpr size_t kQuellinPathSize = 520;
constexpr size_t kOrleskStateSize = 1124;

static_assert(kHostPathAt + kStatePathSize == kQuellinStateSize, "the host path ends the state block");
static_assert(kDriverPathAt + kStatePathSize == kHostPathAt, "the driver path is followed by the host path");

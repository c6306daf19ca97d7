// Serial output and history calls of the host interface, and the start of the touch-key monitor
// program Tapview for a block of touch-key values in the chip's memory.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "host/driver_session.h"

uint32_t AgSerialCall(DriverSession &s, uint16_t code, uint32_t a, uint32_t b, uint32_t c);
uint32_t AgHistFuncCall();

// The memory kinds of a touch monitor: 1 internal RAM, 2 external RAM, others by the address.
constexpr int kTouchKindIram = 1, kTouchKindXram = 2;
constexpr const char *kTouchMonitorProgram = "Tapview";
constexpr const char *kTouchMonitorCommandFile = "$$tt.bat";

// The monitor's arguments: model number, address, channel count, memory kind, width code, host
// window, message number and 5.
std::vector<std::string> TouchMonitorArguments(const CJorvInfo &ctx, const HOST_LINK &link, uint32_t address,
                                               int channels, int width, int kind);
std::vector<std::string> TouchMonitorArguments(const CJorvInfo &ctx, const void *window, uint32_t message,
                                               uint32_t address, int channels, int width, int kind);
// Sends the program and its arguments to the host, writes the command file and starts the
// program (nothing is reported when it cannot be started); the driver context's reaper waits for
// its end. The host window and message number are
// those the driver context's IDE link holds (the touch-key watch starts it from the dialogs).
void StartTouchMonitor(CJorvInfo &ctx, uint32_t address, int channels, int width, int kind);

// The acquisition worker: while the tuning page acquires, it reads the touch-key hardware's
// channel reports from the link device into the store, tells the main thread the byte mode,
// checks the values against their limit and keeps the tuning page's bar statistics and
// thresholds.
#pragma once
#include "core/link_device.h"
#include "core/touch_data_store.h"
#include "core/tuning_bars.h"

namespace touchtool {

class CMainFrame;

// Passes that may not acquire wait this long.
constexpr int kAcquisitionIdleMs = 200;
// The byte mode is told to the main thread for this many reports after each connection.
constexpr int kModeMessageReports = 5;
// The fixed text of a failed record allocation.
constexpr const char *kMemoryAllocateFailed = "Memory allocate failed.";

enum class PassOutcome { kIdle, kNext };

// One pass of the worker's loop; kIdle when it may not acquire now (the worker then waits).
PassOutcome AcquisitionPass(CTouchDataStore &store, CHidDevice &device, const AcquisitionLimits &limits);
// The worker: passes until the store's stop request; threadEnded is 0 while it runs.
void AcquisitionThread(CTouchDataStore &store, CHidDevice &device);

// A page that leads to the tuning page starts the link device's stream again when the worker is
// not acquiring (leaving the tuning page stopped it); nothing without a connected device.
void ResumeLinkStream(const CMainFrame &frame, CHidDevice *device);
// Leaving the tuning page: with a connected device, acquisition off and its stream stopped.
void PauseLinkStream(CMainFrame &frame, CHidDevice *device);

} // namespace touchtool

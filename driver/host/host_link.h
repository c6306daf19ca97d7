// The host link state of the loaded driver: what the host gave through AG_Init's items and the
// capability calls, the bytes that every AG_ export tests (busy, disconnected), the call trace,
// and the operations the AG_ exports share: the busy test, the common epilogue and SendIdeText.
#pragma once
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>

#include "context/ide_link.h"
#include "rq36_host_abi.h"

class CJorvInfo;

// The call trace "TargetDllMess.txt" in the project folder: opened by the first AG_Init call while
// the driver log is on, closed when the connection is lost.
constexpr const char *kCallTraceFile = "TargetDllMess.txt";

class CallTrace {
  public:
    ~CallTrace() { Close(); }
    void Open(const std::string &path);
    void Close();
    bool IsOpen() const { return file_ != nullptr; }
    void Printf(const char *format, ...) __attribute__((format(printf, 2, 3)));

  private:
    FILE *file_ = nullptr;
};

struct HOST_LINK {
    RQ36HostWindow *window = nullptr;         // item 10; null: no host window
    uint32_t message = 0;                     // item 17
    RQ36HostCallback callback = nullptr;      // item 18
    void *instance = nullptr;                 // item 11
    void *activeWindowSlot = nullptr;         // item 9
    RQ36Breakpoint **breakListHead = nullptr; // item 14
    uint32_t *pcSlot = nullptr;               // item 15
    uint8_t features = 0;                     // seven bits, never set
    uint8_t downloadText = 0;                 // 1 while a download's erase and program steps run
    uint8_t registerDirty = 0;
    uint8_t disconnected = 0;
    uint8_t inInitialisation = 0;
    // Set by a run and by a stop request that may come from another thread.
    std::atomic<uint8_t> running{0};
    std::atomic<uint8_t> stopRequest{0};
    bool lostPosted = false; // the connection-lost message went out for this disconnection
    bool traceStarted = false;
    RQ36IdeBlock *ideBlock = nullptr; // the host's project record (EnumLm351 2, DllLm3Cap 2/100/109)
    CallTrace trace;

    // The IDE link block over these fields and the driver context's target options.
    IDE_LINK Link(RQ36TargetOptions *options) { return {&callback, &window, &message, &downloadText, options}; }
};

// The busy test at the start of an AG_ export: a run in progress or a lost connection.
inline bool IsBusy(const HOST_LINK &link) { return link.running.load() != 0 || link.disconnected != 0; }

// A line of the call trace as text (the common epilogue writes it only after a lost connection).
std::string TraceLine(const char *format, ...) __attribute__((format(printf, 1, 2)));

// The end of every AG_ export: after a lost connection, stops the target, writes the export's
// trace line, closes the trace and posts the connection-lost message once.
void CommonEpilogue(CJorvInfo &ctx, HOST_LINK &link, const std::string &traceLine);

// A text line to the host window (wparam 6 while the download-text byte is 1, else 12).
void SendIdeText(CJorvInfo &ctx, const std::string &text);

// Messages from the worker threads to the main thread: the acquisition worker's byte-mode message
// and notices, and the update check's reply. The main thread takes them in order (the window
// program from its event loop, tkcore while it waits). Notices are shown one at a time: while one
// is waiting or shown, the worker's further notices are dropped (it raises them again while their
// cause lasts) and the worker goes on reading.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

#include "core/user_interface.h"

namespace touchtool {

struct WorkerNotice {
    std::string id;      // text id (or a fixed id for a fixed text)
    std::string text;    // what is shown
    std::string caption; // empty: no caption
    NoticeIcon icon = NoticeIcon::Information;
};

// What the update check found, with what the main thread needs to act on it.
struct UpdateReply {
    int32_t newest = 0; // 0: no valid entry
    int32_t lowest = 0;
    std::string text;        // the new version's description
    int32_t installed = 0;   // the installed version
    std::string updater;     // the updater program of the written kit
    std::string productKey;  // T_UPDATE_APURL
    std::string entryUrl;    // the address that was asked
    std::string programPath; // this program
};

struct FrameMessage {
    enum class Kind { ByteMode, Notice, Update };
    Kind kind = Kind::ByteMode;
    int byteModeParam = 0; // 1 single-byte, 0 double-byte
    WorkerNotice notice;
    UpdateReply update;
};

class FrameMessages {
  public:
    // Worker: posts the byte-mode message and goes on.
    void PostByteMode(int lParam);
    // Worker: hands a notice to the main thread and goes on; false (nothing queued) while another
    // notice waits or is shown.
    bool ShowNotice(const WorkerNotice &notice);
    // Main thread: drops the notices not yet taken (the worker is being stopped).
    void WithdrawNotices();
    // Update check worker: posts what it found and goes on.
    void PostUpdate(const UpdateReply &reply);
    // Main thread: the oldest message, waiting at most `waitMs` for one; false when none came.
    // After a notice the main thread calls NoticeShown once it has been shown.
    bool Take(FrameMessage &message, int waitMs);
    void NoticeShown();
    // Called on the posting thread after every message was queued, so that a window program can
    // wake its main thread's event loop; set before any worker starts.
    void SetPostedHook(std::function<void()> hook) { postedHook_ = std::move(hook); }

  private:
    // Queues the message and wakes the main thread; a notice while one is open is dropped (false).
    bool Queue(FrameMessage message);
    void Posted() const {
        if (postedHook_) postedHook_();
    }
    std::function<void()> postedHook_;
    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<FrameMessage> queue_;
    bool noticeOpen_ = false; // a notice was handed over and is not yet closed
};

} // namespace touchtool

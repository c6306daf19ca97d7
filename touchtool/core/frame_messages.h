// Messages from the acquisition worker to the main thread: the byte-mode message and the notices
// that the worker raises. The main thread takes them in order (the window program from its event
// loop, tkcore while it waits); a notice is shown one at a time and the worker waits until it was
// shown, as it would wait on a message box of its own.
#pragma once
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>

#include "user_interface.h"

namespace touchtool {

struct WorkerNotice {
    std::string id;      // text id (or a fixed id for a fixed text)
    std::string text;    // what is shown
    std::string caption; // empty: no caption
    NoticeIcon icon = NoticeIcon::Information;
};

struct FrameMessage {
    enum class Kind { ByteMode, Notice };
    Kind kind = Kind::ByteMode;
    int byteModeParam = 0; // 1 single-byte, 0 double-byte
    WorkerNotice notice;
};

class FrameMessages {
  public:
    // Worker: posts the byte-mode message and goes on.
    void PostByteMode(int lParam);
    // Worker: hands a notice to the main thread and waits until it was shown, or until `stop` is
    // set (a notice not yet taken is then withdrawn).
    void ShowNotice(const WorkerNotice &notice, const std::atomic<int> &stop);
    // Main thread: the oldest message, waiting at most `waitMs` for one; false when none came.
    // After a notice the main thread calls NoticeShown once it has been shown.
    bool Take(FrameMessage &message, int waitMs);
    void NoticeShown();

  private:
    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<FrameMessage> queue_;
    bool noticeOpen_ = false; // a notice was handed over and is not yet shown
};

} // namespace touchtool

/*
 * Passes messages from the worker threads to the main thread through one deque guarded by a mutex.
 * The posting methods fill a FrameMessage and give it to Queue, which wakes a waiting Take and
 * then runs the posted hook. The flag noticeOpen_ admits one notice at a time: Queue raises it,
 * and NoticeShown or WithdrawNotices lowers it.
 */
#include "core/frame_messages.h"

#include <chrono>

namespace touchtool {

bool FrameMessages::Queue(FrameMessage message) {
    {
        std::lock_guard<std::mutex> hold(lock_);
        const bool notice = message.kind == FrameMessage::Kind::Notice;
        if (notice && noticeOpen_) return false;
        queue_.push_back(std::move(message));
        noticeOpen_ = noticeOpen_ || notice;
        changed_.notify_all();
    }
    // Runs after the lock is released, so a hook that calls back into this object does not block
    // on a mutex its own thread holds.
    Posted();
    return true;
}

void FrameMessages::PostByteMode(int lParam) {
    FrameMessage m;
    m.kind = FrameMessage::Kind::ByteMode;
    m.byteModeParam = lParam;
    Queue(std::move(m));
}

void FrameMessages::PostUpdate(const UpdateReply &reply) {
    FrameMessage m;
    m.kind = FrameMessage::Kind::Update;
    m.update = reply;
    Queue(std::move(m));
}

bool FrameMessages::ShowNotice(const WorkerNotice &notice) {
    FrameMessage m;
    m.kind = FrameMessage::Kind::Notice;
    m.notice = notice;
    return Queue(std::move(m));
}

void FrameMessages::WithdrawNotices() {
    std::lock_guard<std::mutex> hold(lock_);
    for (auto it = queue_.begin(); it != queue_.end();)
        if (it->kind == FrameMessage::Kind::Notice) {
            it = queue_.erase(it);
            noticeOpen_ = false;
        } else {
            ++it;
        }
}

bool FrameMessages::Take(FrameMessage &message, int waitMs) {
    std::unique_lock<std::mutex> hold(lock_);
    if (!changed_.wait_for(hold, std::chrono::milliseconds(waitMs), [this] { return !queue_.empty(); })) return false;
    message = queue_.front();
    queue_.pop_front();
    return true;
}

void FrameMessages::NoticeShown() {
    std::lock_guard<std::mutex> hold(lock_);
    noticeOpen_ = false;
    changed_.notify_all();
}

} // namespace touchtool

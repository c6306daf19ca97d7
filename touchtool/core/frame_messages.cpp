#include "frame_messages.h"

#include <chrono>

namespace touchtool {

void FrameMessages::PostByteMode(int lParam) {
    {
        std::lock_guard<std::mutex> hold(lock_);
        FrameMessage m;
        m.kind = FrameMessage::Kind::ByteMode;
        m.byteModeParam = lParam;
        queue_.push_back(m);
        changed_.notify_all();
    }
    Posted();
}

void FrameMessages::PostUpdate(const UpdateReply &reply) {
    {
        std::lock_guard<std::mutex> hold(lock_);
        FrameMessage m;
        m.kind = FrameMessage::Kind::Update;
        m.update = reply;
        queue_.push_back(m);
        changed_.notify_all();
    }
    Posted();
}

bool FrameMessages::ShowNotice(const WorkerNotice &notice) {
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (noticeOpen_) return false;
        FrameMessage m;
        m.kind = FrameMessage::Kind::Notice;
        m.notice = notice;
        queue_.push_back(m);
        noticeOpen_ = true;
        changed_.notify_all();
    }
    Posted();
    return true;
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

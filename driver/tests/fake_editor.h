// A stand-in LCD editor window in the test's own process.
#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "context/lcd_link.h"
#include "window_message.h"

// A window titled "LCD Editor" in a session's folder of windows that records every message and
// answers sends (unless mute).
class FakeEditor {
    // A message number the link never uses: the test's own marker in the window's queue.
    static constexpr uint32_t kQueueMarker = 0x7FF0;
    static constexpr std::chrono::seconds kMarkerWait{20};

  public:
    explicit FakeEditor(const std::string &folder, bool answer = true) : answer_(answer), folder_(folder) {
        EXPECT_TRUE(window_.Open(folder_, kLcdEditorTitle));
        thread_ = std::thread([this] {
            while (!stop_) {
                platform::WindowMessage m;
                if (!window_.Receive(m, 20)) continue;
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    if (m.number == kQueueMarker) {
                        markerSeen_ = m.wParam;
                        markerArrived_.notify_all();
                        continue;
                    }
                    messages_.push_back({m.number, m.wParam});
                }
                if (answer_) window_.Reply();
            }
        });
    }
    ~FakeEditor() {
        stop_ = true;
        thread_.join();
    }
    // Every message sent or posted to the window before the call. The window's queue keeps their
    // order, so once a marker posted now has arrived, so has each of them.
    std::vector<std::pair<uint32_t, uint64_t>> Messages() {
        std::unique_lock<std::mutex> lock(mutex_);
        const uint64_t marker = ++markersPosted_;
        EXPECT_TRUE(platform::PostWindowMessage(folder_, kLcdEditorTitle, {kQueueMarker, 0, marker, 0}));
        EXPECT_TRUE(markerArrived_.wait_for(lock, kMarkerWait, [&] { return markerSeen_ >= marker; }));
        return messages_;
    }

  private:
    bool answer_;
    std::string folder_;
    platform::MessageWindow window_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::condition_variable markerArrived_;
    uint64_t markersPosted_ = 0, markerSeen_ = 0;
    std::vector<std::pair<uint32_t, uint64_t>> messages_;
};

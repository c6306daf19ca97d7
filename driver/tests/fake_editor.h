// A stand-in LCD editor window in the test's own process.
#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "dialogs/core/lcd_link.h"
#include "window_message.h"

// A window titled "LCD Editor" that records every message and answers sends (unless mute).
class FakeEditor {
  public:
    explicit FakeEditor(bool answer = true) : answer_(answer) {
        EXPECT_TRUE(window_.Open(kLcdEditorTitle));
        thread_ = std::thread([this] {
            while (!stop_) {
                platform::WindowMessage m;
                if (!window_.Receive(m, 20)) continue;
                {
                    std::lock_guard<std::mutex> lock(mutex_);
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
    std::vector<std::pair<uint32_t, uint64_t>> Messages() {
        // Posts arrive asynchronously: wait until the queue is quiet.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::lock_guard<std::mutex> lock(mutex_);
        return messages_;
    }

  private:
    bool answer_;
    platform::MessageWindow window_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<std::pair<uint32_t, uint64_t>> messages_;
};

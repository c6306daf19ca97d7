// Windows of other programs by their title: a program that owns a window titled T listens on the
// Unix datagram socket named T in the user's runtime folder ($XDG_RUNTIME_DIR/rq36, else
// /tmp/rq36-<uid>, mode 0700). A message is {number, wParam, lParam}; a blocking send waits for
// the owner's reply (the same record sent back), a post does not.
#pragma once
#include <cstdint>
#include <string>

namespace platform {

struct WindowMessage {
    uint32_t number;
    uint32_t reserved;
    uint64_t wParam;
    uint64_t lParam;
};
static_assert(sizeof(WindowMessage) == 24, "the message record has no padding");

// The runtime folder, created with mode 0700 when missing ("" when it cannot be made or is not
// the user's own private folder).
std::string WindowFolder();
// The socket path of the window with that title ("" without a runtime folder).
std::string WindowPath(const std::string &title);
// Whether a window of that title is open: its socket exists and its owner still reads it (the
// socket a killed program left behind is none).
bool WindowExists(const std::string &title);

// Posts the message; false when the window does not exist or does not take it.
bool PostWindowMessage(const std::string &title, const WindowMessage &message);
// Sends the message and waits up to `timeoutMs` for the reply; false on time-out or failure.
bool SendWindowMessage(const std::string &title, const WindowMessage &message, int timeoutMs);

// The owner's side: a window of that title that takes messages.
class MessageWindow {
  public:
    MessageWindow() = default;
    ~MessageWindow();
    MessageWindow(const MessageWindow &) = delete;
    MessageWindow &operator=(const MessageWindow &) = delete;
    // Creates the window's socket (a stale one of the same path is replaced).
    bool Open(const std::string &title);
    void Close();
    // Waits up to `timeoutMs` for the next message; true with it in `out`. A sent message is
    // answered by Reply.
    bool Receive(WindowMessage &out, int timeoutMs);
    // Answers the last received message when its sender waits.
    void Reply();

  private:
    int fd_ = -1;
    std::string path_;
    WindowMessage last_{};
    std::string lastSender_;
    unsigned lastSenderLength_ = 0;
};

} // namespace platform

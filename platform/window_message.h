// Windows of other programs by their title: a program that owns a window titled T listens on the
// Unix datagram socket named T in a folder of windows, a private folder of the user (mode 0700). A
// message is {number, wParam, lParam}; a blocking send waits for the owner's reply (the same
// record sent back), a post does not.
//
// The user's folder of windows is $XDG_RUNTIME_DIR/rq36, else /tmp/rq36-<uid>. A program that
// starts a partner for one session makes a folder of its own inside it (SessionWindows) and hands
// it to the partner in the environment variable RQ36_WINDOW_FOLDER: the windows of two sessions
// then never meet, though they carry the same title.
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

// The environment variable that names the folder of windows of the session a program belongs to.
constexpr const char *kWindowFolderVariable = "RQ36_WINDOW_FOLDER";

// The folder this program's windows go to: the one RQ36_WINDOW_FOLDER names, else the user's
// folder of windows, created with mode 0700 when missing ("" when it is not the user's own private
// folder or cannot be made).
std::string WindowFolder();
// The socket path of the window with that title in the folder ("" without a folder).
std::string WindowPath(const std::string &folder, const std::string &title);
// Whether a window of that title is open in the folder: its socket exists and its owner still reads
// it (the socket a killed program left behind is none).
bool WindowExists(const std::string &folder, const std::string &title);

// Posts the message; false when the window does not exist or does not take it.
bool PostWindowMessage(const std::string &folder, const std::string &title, const WindowMessage &message);
// Sends the message and waits up to `timeoutMs` for the reply; false on time-out or failure.
bool SendWindowMessage(const std::string &folder, const std::string &title, const WindowMessage &message,
                       int timeoutMs);

// A session's own folder of windows: made on first use, with a name no other session has
// (mkdtemp, mode 0700, "session-PID-XXXXXX" in the user's folder of windows), and removed with
// the sockets in it when the object goes. Folders that sessions of ended processes left behind
// are removed when a new one is made.
class SessionWindows {
  public:
    SessionWindows() = default;
    ~SessionWindows();
    SessionWindows(const SessionWindows &) = delete;
    SessionWindows &operator=(const SessionWindows &) = delete;
    // The folder, made when it does not exist yet ("" when it cannot be made).
    const std::string &Folder();
    // The folder when it was made, else "".
    const std::string &Made() const { return folder_; }

  private:
    std::string folder_;
};

// The owner's side: a window of that title that takes messages.
class MessageWindow {
  public:
    MessageWindow() = default;
    ~MessageWindow();
    MessageWindow(const MessageWindow &) = delete;
    MessageWindow &operator=(const MessageWindow &) = delete;
    // Creates the window's socket in the folder (a stale one of the same path is replaced).
    bool Open(const std::string &folder, const std::string &title);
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

#include "window_message.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

bool PrivateFolder(const std::string &path) {
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

bool Address(const std::string &path, sockaddr_un &addr) {
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path, path.c_str(), path.size());
    return true;
}

// Sends from a new socket, bound to an automatic abstract address when a reply is awaited.
bool SendFrom(const std::string &title, const WindowMessage &message, bool awaitReply, int timeoutMs) {
    sockaddr_un to;
    if (!Address(WindowPath(title), to)) return false;
    int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    bool ok = true;
    if (awaitReply) {
        sa_family_t family = AF_UNIX;
        ok = ::bind(fd, reinterpret_cast<const sockaddr *>(&family), sizeof family) == 0;
    }
    ok = ok && ::sendto(fd, &message, sizeof message, MSG_DONTWAIT, reinterpret_cast<const sockaddr *>(&to),
                        sizeof to) == static_cast<ssize_t>(sizeof message);
    if (ok && awaitReply) {
        pollfd p{fd, POLLIN, 0};
        WindowMessage reply;
        ok = ::poll(&p, 1, timeoutMs) == 1 && ::recv(fd, &reply, sizeof reply, 0) == static_cast<ssize_t>(sizeof reply);
    }
    ::close(fd);
    return ok;
}

} // namespace

std::string WindowFolder() {
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string folder = runtime && *runtime ? std::string(runtime) + "/rq36"
                                             : "/tmp/rq36-" + std::to_string(static_cast<unsigned long>(::getuid()));
    return PrivateFolder(folder) ? folder : "";
}

std::string WindowPath(const std::string &title) {
    std::string folder = WindowFolder();
    return folder.empty() || title.empty() || title.find('/') != std::string::npos ? "" : folder + "/" + title;
}

bool WindowExists(const std::string &title) {
    struct stat st;
    std::string path = WindowPath(title);
    if (path.empty() || ::lstat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) return false;
    // The socket of a program that ended without closing its window (killed, say) stays behind:
    // only a socket that its owner still reads is a window.
    sockaddr_un to;
    if (!Address(path, to)) return false;
    int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool open = ::connect(fd, reinterpret_cast<const sockaddr *>(&to), sizeof to) == 0;
    ::close(fd);
    return open;
}

bool PostWindowMessage(const std::string &title, const WindowMessage &message) {
    return SendFrom(title, message, false, 0);
}

bool SendWindowMessage(const std::string &title, const WindowMessage &message, int timeoutMs) {
    return SendFrom(title, message, true, timeoutMs);
}

MessageWindow::~MessageWindow() { Close(); }

bool MessageWindow::Open(const std::string &title) {
    Close();
    sockaddr_un addr;
    std::string path = WindowPath(title);
    if (!Address(path, addr)) return false;
    ::unlink(path.c_str());
    fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return false;
    if (::bind(fd_, reinterpret_cast<const sockaddr *>(&addr), sizeof addr) != 0) {
        Close();
        return false;
    }
    path_ = path;
    return true;
}

void MessageWindow::Close() {
    if (fd_ >= 0) ::close(fd_);
    if (!path_.empty()) ::unlink(path_.c_str());
    fd_ = -1;
    path_.clear();
}

bool MessageWindow::Receive(WindowMessage &out, int timeoutMs) {
    if (fd_ < 0) return false;
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) != 1) return false;
    sockaddr_un from;
    socklen_t length = sizeof from;
    if (::recvfrom(fd_, &last_, sizeof last_, 0, reinterpret_cast<sockaddr *>(&from), &length) !=
        static_cast<ssize_t>(sizeof last_))
        return false;
    lastSender_.assign(reinterpret_cast<const char *>(&from), length);
    lastSenderLength_ = length;
    out = last_;
    return true;
}

void MessageWindow::Reply() {
    // A post comes from an unnamed socket: nobody waits for it.
    if (fd_ < 0 || lastSenderLength_ <= sizeof(sa_family_t)) return;
    ::sendto(fd_, &last_, sizeof last_, MSG_DONTWAIT, reinterpret_cast<const sockaddr *>(lastSender_.data()),
             lastSenderLength_);
}

} // namespace platform

/*
 * Passes fixed-size messages between processes of one user through Unix datagram sockets, where a
 * window is a socket file named by its title in a private folder. A MessageWindow binds the
 * socket, Receive stores the message and its sender, and Reply sends that message back. Senders
 * use a fresh socket for each message and bind it only when they wait for an answer. An empty
 * string stands for a folder or path that cannot be used, and the later steps fail on it.
 */
#include "window_message.h"

#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace platform {

namespace {

constexpr const char *kSessionPrefix = "session-";

// True only for a real directory of this user that is closed to group and others. lstat does not
// follow a symbolic link, so a link in the folder's place is refused, and the check also covers a
// folder that existed before.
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

// The user's folder of windows, whatever the environment names for this program's session.
std::string UserWindowFolder() {
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string folder = runtime && *runtime ? std::string(runtime) + "/rq36"
                                             : "/tmp/rq36-" + std::to_string(static_cast<unsigned long>(::getuid()));
    return PrivateFolder(folder) ? folder : "";
}

// Removes a session's folder and the sockets in it.
void RemoveSessionFolder(const std::string &folder) {
    if (DIR *dir = ::opendir(folder.c_str())) {
        // Names are collected first, so the folder is not changed while it is being read.
        std::vector<std::string> names;
        while (const dirent *e = ::readdir(dir))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
        ::closedir(dir);
        for (const std::string &name : names) ::unlink((folder + "/" + name).c_str());
    }
    ::rmdir(folder.c_str());
}

// Removes the session folders of processes that no longer run ("session-PID-XXXXXX").
void RemoveLeftSessions(const std::string &base) {
    DIR *dir = ::opendir(base.c_str());
    if (!dir) return;
    std::vector<std::string> left;
    const size_t prefix = std::strlen(kSessionPrefix);
    while (const dirent *e = ::readdir(dir)) {
        if (std::strncmp(e->d_name, kSessionPrefix, prefix) != 0) continue;
        char *end = nullptr;
        const long pid = std::strtol(e->d_name + prefix, &end, 10);
        // Signal 0 only tests whether the process exists. Only ESRCH marks a folder as left over;
        // EPERM would mean that the process exists. "session-4711-Ab12Cd" is tested as 4711.
        if (pid > 0 && *end == '-' && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
            left.push_back(base + "/" + e->d_name);
    }
    ::closedir(dir);
    for (const std::string &folder : left) RemoveSessionFolder(folder);
}

// Sends from a new socket, bound to an automatic abstract address when a reply is awaited.
bool SendFrom(const std::string &folder, const std::string &title, const WindowMessage &message, bool awaitReply,
              int timeoutMs) {
    sockaddr_un to;
    if (!Address(WindowPath(folder, title), to)) return false;
    int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    bool ok = true;
    if (awaitReply) {
        // Binding with nothing but the family makes Linux choose the abstract address; without an
        // address the receiver could not answer.
        sa_family_t family = AF_UNIX;
        ok = ::bind(fd, reinterpret_cast<const sockaddr *>(&family), sizeof family) == 0;
    }
    // MSG_DONTWAIT makes a full receive queue a failure instead of a wait.
    ok = ok && ::sendto(fd, &message, sizeof message, MSG_DONTWAIT, reinterpret_cast<const sockaddr *>(&to),
                        sizeof to) == static_cast<ssize_t>(sizeof message);
    if (ok && awaitReply) {
        pollfd p{fd, POLLIN, 0};
        WindowMessage reply;
        // Only the size of the answer is checked; its content is not handed to the caller.
        ok = ::poll(&p, 1, timeoutMs) == 1 && ::recv(fd, &reply, sizeof reply, 0) == static_cast<ssize_t>(sizeof reply);
    }
    ::close(fd);
    return ok;
}

} // namespace

std::string WindowFolder() {
    const char *session = std::getenv(kWindowFolderVariable);
    // A session folder that is named but unusable gives "", with no fall-back to the user's
    // folder.
    if (session && *session) return PrivateFolder(session) ? session : "";
    return UserWindowFolder();
}

std::string WindowPath(const std::string &folder, const std::string &title) {
    // A '/' in the title could lead out of the folder.
    return folder.empty() || title.empty() || title.find('/') != std::string::npos ? "" : folder + "/" + title;
}

bool WindowExists(const std::string &folder, const std::string &title) {
    struct stat st;
    std::string path = WindowPath(folder, title);
    if (path.empty() || ::lstat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) return false;
    // The socket of a program that ended without closing its window (killed, say) stays behind:
    // only a socket that its owner still reads is a window.
    sockaddr_un to;
    if (!Address(path, to)) return false;
    int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    // Connecting a datagram socket sends no message, but it is refused when no process has the
    // socket open any more.
    const bool open = ::connect(fd, reinterpret_cast<const sockaddr *>(&to), sizeof to) == 0;
    ::close(fd);
    return open;
}

bool PostWindowMessage(const std::string &folder, const std::string &title, const WindowMessage &message) {
    return SendFrom(folder, title, message, false, 0);
}

bool SendWindowMessage(const std::string &folder, const std::string &title, const WindowMessage &message,
                       int timeoutMs) {
    return SendFrom(folder, title, message, true, timeoutMs);
}

SessionWindows::~SessionWindows() {
    if (!folder_.empty()) RemoveSessionFolder(folder_);
}

// The folder is made at the first call and kept until the destructor removes it; after a failure
// the next call tries again.
const std::string &SessionWindows::Folder() {
    if (!folder_.empty()) return folder_;
    const std::string base = UserWindowFolder();
    if (base.empty()) return folder_;
    RemoveLeftSessions(base);
    std::string pattern = base + "/" + kSessionPrefix + std::to_string(static_cast<long>(::getpid())) + "-XXXXXX";
    if (::mkdtemp(&pattern[0])) folder_ = pattern;
    return folder_;
}

MessageWindow::~MessageWindow() { Close(); }

// Takes over the title: a socket file already there is removed, since bind fails on an existing
// path.
bool MessageWindow::Open(const std::string &folder, const std::string &title) {
    Close();
    sockaddr_un addr;
    std::string path = WindowPath(folder, title);
    if (!Address(path, addr)) return false;
    ::unlink(path.c_str());
    fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return false;
    if (::bind(fd_, reinterpret_cast<const sockaddr *>(&addr), sizeof addr) != 0) {
        Close();
        return false;
    }
    // Set only after bind succeeded, so that Close does not remove a path this object never bound.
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
    // Kept with its length, because an abstract address starts with a zero byte and has no
    // terminator.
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

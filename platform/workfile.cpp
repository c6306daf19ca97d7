/*
 * Builds a unique name in the caller's buffer and creates the file while signals are blocked; the
 * second function joins folder and prefix unchanged and closes the descriptor.
 */
#include "workfile.h"

#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

int MakeUniqueFile(const std::string &prefix, char *dest, size_t room) {
    static const char kSuffix[] = "XXXXXX";
    if (room == 0) return -1;
    dest[0] = '\0';
    // sizeof kSuffix counts the terminating zero: a prefix of 3 characters needs 10 bytes.
    if (prefix.size() + sizeof kSuffix > room) return -1;

    sigset_t held, previous;
    sigemptyset(&held);
    sigaddset(&held, SIGINT);
    sigaddset(&held, SIGTERM);
    sigaddset(&held, SIGHUP);
    sigprocmask(SIG_BLOCK, &held, &previous);
    memcpy(dest, prefix.data(), prefix.size());
    memcpy(dest + prefix.size(), kSuffix, sizeof kSuffix);
    mode_t old = ::umask(077);
    int fd = ::mkstemp(dest);
    ::umask(old);
    // Cleared before the signals come back, so a pending handler never sees the unused template.
    if (fd < 0) dest[0] = '\0';
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    return fd;
}

bool CreateUniqueFile(const std::string &folder, const std::string &prefix, char *dest, size_t room) {
    int fd = MakeUniqueFile(folder + prefix, dest, room);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

} // namespace platform

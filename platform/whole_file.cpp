/*
 * Reads a file into a string up to a bound, and replaces a file through a temporary one beside it.
 * Both work on plain descriptors and report failure as text.
 */
#include "whole_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include "output_file.h"

namespace platform {

// The bytes one read asks for.
static constexpr size_t kReadChunkBytes = 65536;

bool ReadWholeFileUpTo(const std::string &path, size_t limit, std::string &out, std::string &reason) {
    out.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        reason = kNotOpened;
        return false;
    }
    char chunk[kReadChunkBytes];
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            reason = std::string("cannot be read: ") + std::strerror(errno);
            ok = false;
            break;
        }
        if (n == 0) break;
        // Checked before appending, so `out` never grows past the limit; a file of exactly `limit`
        // bytes is accepted.
        if (out.size() + static_cast<size_t>(n) > limit) {
            reason = "holds more than " + std::to_string(limit) + " bytes";
            ok = false;
            break;
        }
        out.append(chunk, static_cast<size_t>(n));
    }
    ::close(fd);
    if (!ok) out.clear();
    return ok;
}

bool WriteWholeFile(const std::string &path, std::string_view bytes, std::string *reason,
                    std::optional<unsigned> keepMode) {
    char temp[4096];
    int failure = 0;
    const int fd = CreateTemporaryBeside(path, temp, sizeof temp);
    if (fd < 0) {
        if (reason) *reason = std::strerror(errno);
        return false;
    }
    failure = WriteAll(fd, bytes);
    // fchmod is used because the umask does not apply to it.
    if (failure == 0 && keepMode && ::fchmod(fd, static_cast<mode_t>(*keepMode & 07777)) != 0) failure = errno;
    // A failed close counts as a failed write, but the first error is the one reported.
    if (::close(fd) != 0 && failure == 0) failure = errno;
    // With a kept mode the file is renamed directly, so the bits just set go with it.
    if (failure == 0 && !(keepMode ? ::rename(temp, path.c_str()) == 0 : CommitTemporary(temp, path))) failure = errno;
    if (failure == 0) return true;
    ::unlink(temp);
    if (reason) *reason = std::strerror(failure);
    return false;
}

} // namespace platform

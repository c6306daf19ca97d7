/*
 * Loads a file in blocks, and replaces a file by filling a temporary beside it, which is committed
 * only after every byte was written and the descriptor closed without error.
 */
#include "omf_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "paths.h"
#include "output_file.h"

namespace omf {
namespace {

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        // A signal before anything was written is no failure; a short write goes round again with
        // the rest.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(size_t(n));
    }
    return true;
}

} // namespace

bool ReadWholeFile(const std::string &path, std::vector<uint8_t> &bytes, std::string &error) {
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f) {
        error = std::strerror(errno);
        return false;
    }
    bytes.clear();
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        bytes.insert(bytes.end(), buf, buf + n);
    // fread returns 0 both at the end and on an error.
    bool failed = std::ferror(f);
    if (failed) error = std::strerror(errno);
    std::fclose(f);
    return !failed;
}

bool WriteFileReplacing(const std::string &path, std::string_view bytes, std::string &error) {
    char temp[4096];
    int fd = platform::CreateTemporaryBeside(path, temp, sizeof temp);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    bool ok = WriteAll(fd, bytes);
    // Closing can report a delayed write error, so it counts before the commit.
    if (::close(fd) != 0) ok = false;
    if (ok && platform::CommitTemporary(temp, path)) return true;
    error = std::strerror(errno);
    ::unlink(temp);
    return false;
}

} // namespace omf

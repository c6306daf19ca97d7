#include "omf_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "paths.h"
#include "workfile.h"

namespace omf {
namespace {

// Prefix of the temporary file written beside an output.
constexpr char kTempPrefix[] = ".omf_";

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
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
    bool failed = std::ferror(f);
    if (failed) error = std::strerror(errno);
    std::fclose(f);
    return !failed;
}

bool WriteFileReplacing(const std::string &path, std::string_view bytes, std::string &error) {
    std::string folder = platform::DirName(path);
    std::string temp = platform::CreateUniqueFile(folder.empty() ? "./" : folder, kTempPrefix);
    if (temp.empty()) {
        error = std::strerror(errno);
        return false;
    }
    int fd = ::open(temp.c_str(), O_WRONLY | O_TRUNC);
    // The work file was made private; the output gets the usual mode of a new file.
    mode_t mask = ::umask(0);
    ::umask(mask);
    bool ok = fd >= 0 && ::fchmod(fd, 0666 & ~mask) == 0 && WriteAll(fd, bytes);
    if (fd >= 0 && ::close(fd) != 0) ok = false;
    if (ok && ::rename(temp.c_str(), path.c_str()) == 0) return true;
    error = std::strerror(errno);
    ::unlink(temp.c_str());
    return false;
}

} // namespace omf

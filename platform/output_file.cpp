#include "output_file.h"

#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "paths.h"

namespace platform {

int CreateTemporaryBeside(const std::string &finalName, std::string &tempName) {
    std::string name = NormalizeSeparators(finalName);
    size_t slash = name.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    std::string templ = folder + "." + base + ".XXXXXX";
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    mode_t old = ::umask(077);
    int fd = ::mkstemp(buf.data());
    ::umask(old);
    if (fd >= 0) tempName = buf.data();
    return fd;
}

bool CommitTemporary(const std::string &tempName, const std::string &finalName) {
    mode_t mask = ::umask(0);
    ::umask(mask);
    if (::chmod(tempName.c_str(), 0666 & ~mask) != 0) return false;
    return ::rename(tempName.c_str(), NormalizeSeparators(finalName).c_str()) == 0;
}

bool SameFile(const std::string &a, const std::string &b) {
    std::string ra = ResolveCaseBlind(a), rb = ResolveCaseBlind(b);
    struct stat sa, sb;
    if (::stat(ra.c_str(), &sa) == 0 && ::stat(rb.c_str(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    return ra == rb;
}

} // namespace platform

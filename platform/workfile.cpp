#include "workfile.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace platform {

std::string CreateUniqueFile(const std::string &folder, const std::string &prefix) {
    std::string templ = folder + prefix + "XXXXXX";
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    mode_t old = ::umask(077);
    int fd = ::mkstemp(buf.data());
    ::umask(old);
    if (fd < 0) return std::string();
    ::close(fd);
    return std::string(buf.data());
}

} // namespace platform

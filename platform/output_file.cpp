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

FileIdentity IdentifyFile(const std::string &name) {
    FileIdentity id;
    id.path = ResolveCaseBlind(name);
    struct stat st;
    if (::stat(id.path.c_str(), &st) == 0) {
        id.exists = true;
        id.device = st.st_dev;
        id.inode = st.st_ino;
    }
    return id;
}

bool SameFile(const FileIdentity &a, const FileIdentity &b) {
    if (a.exists && b.exists) return a.device == b.device && a.inode == b.inode;
    return a.path == b.path;
}

bool SameFile(const std::string &a, const std::string &b) { return SameFile(IdentifyFile(a), IdentifyFile(b)); }

} // namespace platform

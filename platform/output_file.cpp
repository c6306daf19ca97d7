/*
 * Replaces an output in one step: a temporary is made in the target's folder, the caller fills it
 * (WriteAll serves for that), and the commit sets its mode and renames it. Creation and commit
 * both pass the final name through WritableName, so they settle on the folder by the same rule.
 * Separately, files are compared by identity after a case-blind lookup.
 */
#include "output_file.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "paths.h"
#include "workfile.h"

namespace platform {

// The name a file is written under: as given when its folder exists under the name given and
// its own name holds no '\' (a Linux folder's name may hold '\'), else with every '\' read as a
// separator.
static std::string WritableName(const std::string &finalName) {
    const size_t slash = finalName.rfind('/');
    // The search for '\' starts at the last '/': `out/a\b` fails here and becomes `out/a/b`, while
    // a '\' in an existing folder's name is kept.
    if (slash != std::string::npos && finalName.find('\\', slash) == std::string::npos &&
        PathExists(finalName.substr(0, slash + 1)))
        return finalName;
    return NormalizeSeparators(finalName);
}

int CreateTemporaryBeside(const std::string &finalName, char *dest, size_t room) {
    std::string name = WritableName(finalName);
    size_t slash = name.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    // `out/a.bin` gives the prefix `out/.a.bin.`; staying in one folder matters because rename
    // cannot cross file systems.
    return MakeUniqueFile(folder + "." + base + ".", dest, room);
}

bool CommitTemporary(const std::string &tempName, const std::string &finalName) {
    // umask can be read only by setting it, so it is put back at once; a mask of 022 gives mode
    // 0644.
    mode_t mask = ::umask(0);
    ::umask(mask);
    if (::chmod(tempName.c_str(), 0666 & ~mask) != 0) return false;
    return ::rename(tempName.c_str(), WritableName(finalName).c_str()) == 0;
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

int WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        // A count of 0 leaves `bytes` as it was, so going on could loop forever.
        if (n == 0) return ENOSPC;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return 0;
}

} // namespace platform

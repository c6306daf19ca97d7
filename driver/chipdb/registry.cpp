/*
 * Keeps a settings key as an ordinary file: KeyFile maps the key's name to a path, Create makes or
 * opens that file and holds its descriptor, and Close gives it up.
 */
#include "chipdb/registry.h"

#include <fcntl.h>
#include <unistd.h>

#include "paths.h"
#include "user_folders.h"

std::string CRegistry::KeyFile(const std::string &subkey) {
    std::string path = platform::NormalizeSeparators(subkey);
    const std::string software = "Software/";
    if (path.compare(0, software.size(), software) == 0) path.erase(0, software.size());
    return platform::UserConfigFolder() + "/" + path;
}

bool CRegistry::Create(const std::string &subkey) {
    std::string file = KeyFile(subkey);
    if (!platform::MakeFolders(platform::DirName(file).empty() ? "." : platform::DirName(file))) return false;
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // The old descriptor goes only after the new open has succeeded, so a failed Create leaves it
    // in place.
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
    return true;
}

void CRegistry::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

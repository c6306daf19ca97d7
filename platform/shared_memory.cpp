#include "shared_memory.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace platform {

namespace {

constexpr mode_t kBlockMode = 0600;
constexpr mode_t kPermissionBits = 0777;
// Opening an existing block again when its name went to another block while this one was being
// opened (its last user removed the name in between): a bounded number of times.
constexpr int kOpenAttempts = 3;

// An existing block of another user is never used: that user could read it, or shrink it under
// the view.
std::string ForeignOwner(const struct stat &st) {
    if (st.st_uid == ::getuid()) return std::string();
    return "it belongs to user " + std::to_string(static_cast<unsigned long>(st.st_uid));
}

// Nor one that others may open.
std::string WiderMode(const struct stat &st) {
    if ((st.st_mode & kPermissionBits) == kBlockMode) return std::string();
    char text[48];
    std::snprintf(text, sizeof text, "its mode is %03o, not %03o", static_cast<unsigned>(st.st_mode & kPermissionBits),
                  static_cast<unsigned>(kBlockMode));
    return text;
}

// Whether the block's name still leads to the block open on `fd`.
bool NameIsBlock(int fd, const std::string &sysName) {
    const int named = ::shm_open(sysName.c_str(), O_RDONLY, 0);
    if (named < 0) return false;
    struct stat a, b;
    const bool same = ::fstat(fd, &a) == 0 && ::fstat(named, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
    ::close(named);
    return same;
}

} // namespace

SharedBlock::~SharedBlock() { Close(); }

std::string SharedBlock::SystemName(const std::string &name) {
    return "/" + name + "." + std::to_string(static_cast<unsigned long>(::getuid()));
}

bool SharedBlock::Refuse(const std::string &sysName, const std::string &why) {
    refusal_ = "The shared block " + sysName + " cannot be used: " + why;
    return false;
}

bool SharedBlock::Create(const std::string &name, size_t size) {
    Close();
    refusal_.clear();
    nameTaken_ = false;
    if (size == 0) return false;
    return OpenExisting(SystemName(name), size, kOpenAttempts);
}

// Creates the block, or opens the existing one of that name.
bool SharedBlock::OpenExisting(const std::string &sysName, size_t size, int attempts) {
    int fd = ::shm_open(sysName.c_str(), O_RDWR | O_CREAT | O_EXCL, kBlockMode);
    if (fd >= 0) return MapNew(fd, sysName, size);
    if (errno == EEXIST) fd = ::shm_open(sysName.c_str(), O_RDWR, 0);
    if (fd < 0) return Refuse(sysName, std::strerror(errno));
    // Held from here on; the last holder to close it may have removed its name just before: then
    // the name is opened again (a new block, or the one another program made meanwhile).
    if (::flock(fd, LOCK_SH) != 0 || !NameIsBlock(fd, sysName)) {
        ::close(fd);
        return attempts > 1 ? OpenExisting(sysName, size, attempts - 1)
                            : Refuse(sysName, "it was removed and made again while it was being opened");
    }
    // The checks look at the opened block itself: no other block can take the name between them
    // and the mapping.
    struct stat st;
    std::string why = ::fstat(fd, &st) != 0 ? std::strerror(errno) : ForeignOwner(st);
    if (why.empty()) why = WiderMode(st);
    // A shorter block is grown to the size mapped: a view past a block's end faults when touched.
    if (why.empty() && static_cast<size_t>(st.st_size) < size && ::ftruncate(fd, static_cast<off_t>(size)) != 0)
        why = "it is shorter than " + std::to_string(size) + " bytes and cannot grow: " + std::strerror(errno);
    void *view = why.empty() ? ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0) : MAP_FAILED;
    if (why.empty() && view == MAP_FAILED) why = std::strerror(errno);
    if (!why.empty()) {
        ::close(fd);
        return Refuse(sysName, why);
    }
    fd_ = fd;
    view_ = static_cast<uint8_t *>(view);
    size_ = size;
    created_ = false;
    systemName_ = sysName;
    return true;
}

bool SharedBlock::CreateNew(const std::string &name, size_t size) {
    Close();
    refusal_.clear();
    nameTaken_ = false;
    if (size == 0) return false;
    const std::string sysName = SystemName(name);
    const int fd = ::shm_open(sysName.c_str(), O_RDWR | O_CREAT | O_EXCL, kBlockMode);
    if (fd < 0) {
        nameTaken_ = errno == EEXIST;
        return Refuse(sysName, nameTaken_ ? "its name is taken" : std::strerror(errno));
    }
    return MapNew(fd, sysName, size);
}

bool SharedBlock::MapNew(int fd, const std::string &sysName, size_t size) {
    // The mode is set again: the creation's mode passes through the process's umask.
    bool ok =
        ::fchmod(fd, kBlockMode) == 0 && ::ftruncate(fd, static_cast<off_t>(size)) == 0 && ::flock(fd, LOCK_SH) == 0;
    void *view = ok ? ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0) : MAP_FAILED;
    if (view == MAP_FAILED) {
        const std::string why = std::strerror(errno);
        ::close(fd);
        ::shm_unlink(sysName.c_str());
        return Refuse(sysName, why);
    }
    fd_ = fd;
    view_ = static_cast<uint8_t *>(view);
    size_ = size;
    created_ = true;
    systemName_ = sysName;
    return true;
}

void SharedBlock::Close() {
    if (view_) {
        ::munmap(view_, size_);
        // The exclusive lock is had only when no other holder has the block open.
        const bool last = ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
        if ((created_ || last) && NameIsBlock(fd_, systemName_)) ::shm_unlink(systemName_.c_str());
    }
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    view_ = nullptr;
    size_ = 0;
    created_ = false;
    systemName_.clear();
}

} // namespace platform

#include "shared_memory.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

SharedBlock::~SharedBlock() { Close(); }

std::string SharedBlock::SystemName(const std::string &name) {
    return "/" + name + "." + std::to_string(static_cast<unsigned long>(::getuid()));
}

bool SharedBlock::Create(const std::string &name, size_t size) {
    Close();
    if (size == 0) return false;
    std::string sysName = SystemName(name);
    bool created = true;
    int fd = ::shm_open(sysName.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    if (fd < 0 && errno == EEXIST) {
        created = false;
        fd = ::shm_open(sysName.c_str(), O_RDWR, 0600);
    }
    if (fd < 0) return false;
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0;
    if (ok && static_cast<size_t>(st.st_size) < size) ok = ::ftruncate(fd, static_cast<off_t>(size)) == 0;
    void *view = ok ? ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0) : MAP_FAILED;
    ::close(fd);
    if (view == MAP_FAILED) {
        if (created) ::shm_unlink(sysName.c_str());
        return false;
    }
    view_ = static_cast<uint8_t *>(view);
    size_ = size;
    created_ = created;
    systemName_ = sysName;
    return true;
}

bool SharedBlock::CreateFresh(const std::string &name, size_t size) {
    Close();
    if (size == 0) return false;
    std::string sysName = SystemName(name);
    int fd = ::shm_open(sysName.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    if (fd < 0 && errno == EEXIST) {
        int old = ::shm_open(sysName.c_str(), O_RDONLY, 0);
        struct stat st;
        bool mine = old >= 0 && ::fstat(old, &st) == 0 && st.st_uid == ::getuid();
        if (old >= 0) ::close(old);
        if (!mine) return false;
        ::shm_unlink(sysName.c_str());
        fd = ::shm_open(sysName.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    }
    if (fd < 0) return false;
    return MapNew(fd, sysName, size);
}

bool SharedBlock::MapNew(int fd, const std::string &sysName, size_t size) {
    bool ok = ::ftruncate(fd, static_cast<off_t>(size)) == 0;
    void *view = ok ? ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0) : MAP_FAILED;
    ::close(fd);
    if (view == MAP_FAILED) {
        ::shm_unlink(sysName.c_str());
        return false;
    }
    view_ = static_cast<uint8_t *>(view);
    size_ = size;
    created_ = true;
    systemName_ = sysName;
    return true;
}

void SharedBlock::Close() {
    if (view_) ::munmap(view_, size_);
    if (view_ && created_) ::shm_unlink(systemName_.c_str());
    view_ = nullptr;
    size_ = 0;
    created_ = false;
    systemName_.clear();
}

} // namespace platform

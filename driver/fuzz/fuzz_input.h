// The fuzz input as a file: the driver's readers take file names.
#pragma once
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "context/host_sink.h"

// A memory file (no file on disk) holding the input; its name is /proc/self/fd/N.
class FuzzFile {
  public:
    FuzzFile(const uint8_t *data, size_t size) : fd_(::memfd_create("rq36fuzz", 0)) {
        if (fd_ >= 0 && ::write(fd_, data, size) != static_cast<ssize_t>(size)) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~FuzzFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool ok() const { return fd_ >= 0; }
    std::string Name() const { return "/proc/self/fd/" + std::to_string(fd_); }

  private:
    int fd_;
};

// Notices are dropped.
class SilentSink : public HostSink {
  public:
    void ShowMessage(const std::string &) override {}
    bool AskOkCancel(const std::string &) override { return true; }
    void IdeText(const std::string &) override {}
    void Progress(ProgressEvent, int, const std::string &) override {}
};

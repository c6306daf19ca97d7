// The fuzz input as a file (the driver's readers take file names), and the round trip of the
// burn-file maker and loader that the option-file and burn-file targets run on what they accept.
#pragma once
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "chipdb/host_sink.h"
#include "context/jorv_info.h"
#include "emulink/burn_maker.h"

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

// A folder of the fuzz process's own for the files the burn-file maker writes; removed at exit.
class FuzzFolder {
  public:
    FuzzFolder() {
        char name[] = "/tmp/rq36fuzz-XXXXXX";
        if (::mkdtemp(name)) path_ = name;
    }
    ~FuzzFolder() {
        if (!path_.empty()) std::filesystem::remove_all(path_);
    }
    const std::string &Path() const { return path_; }

  private:
    std::string path_;
};

// Makes the chip's burn file (from the driver context's code image when `fromImage`, else a blank
// image) and loads what was written back as Load_JorvFile does: a chip file or an image that the
// readers accept must not take the maker or the loader outside their buffers.
inline void MakeAndReload(CJorvInfo &ctx, IC_INFO &chip, bool fromImage) {
    static FuzzFolder folder;
    if (folder.Path().empty()) return;
    const std::string base = folder.Path() + "/p";
    CBurnFileMaker &maker = ctx.BurnFileMaker();
    maker.suppressSideFiles = true;
    maker.useContextImage = fromImage;
    if (maker.MakeBurnFile(chip, base + ".jorv", base, fromImage ? 0 : kBurnBlankImage) != kBurnMade) return;
    CCodeImage &image = ctx.CodeImage();
    const uint32_t size = chip.unFlashSize + chip.unINFO_SIZE;
    image.Allocate(size);
    image.LoadBurnFile(base + ".jorv", chip.unAllocateEVMemorySize != 0 ? chip.unAllocateEVMemorySize : size, false,
                       false);
    image.CheckBurnFileId(base + ".jorv");
}

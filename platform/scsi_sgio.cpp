/*
 * Runs SCSI command blocks on Linux's generic SCSI nodes. The transport lists candidate nodes and
 * opens one by name; the device object it returns owns the descriptor and closes it when
 * destroyed. Each command is one SG_IO ioctl whose outcome is reduced to true or false, so the
 * sense bytes stay inside the call.
 */
#include <fcntl.h>
#include <glob.h>
#include <scsi/sg.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <climits>
#include <cstring>

#include "scsi_transport.h"

namespace platform {
namespace {

class SgioDevice : public ScsiDevice {
  public:
    explicit SgioDevice(int fd) : fd_(fd) {}
    ~SgioDevice() override { close(fd_); }

    bool Execute(const uint8_t cdb[kScsiCdbBytes], ScsiDataDirection direction, uint8_t *data, size_t length,
                 int timeoutMs) override {
        // dxfer_len is an unsigned int; the cast below would cut a longer length.
        if (length > UINT_MAX) return false;
        uint8_t command[kScsiCdbBytes];
        std::memcpy(command, cdb, kScsiCdbBytes);
        uint8_t sense[32] = {};
        sg_io_hdr_t io{};
        io.interface_id = 'S';
        io.cmdp = command;
        io.cmd_len = kScsiCdbBytes;
        io.sbp = sense;
        io.mx_sb_len = sizeof sense;
        io.dxferp = data;
        io.dxfer_len = static_cast<unsigned>(length);
        // A length of 0 wins over the direction asked for: In with no bytes becomes SG_DXFER_NONE.
        io.dxfer_direction = length == 0                           ? SG_DXFER_NONE
                             : direction == ScsiDataDirection::In  ? SG_DXFER_FROM_DEV
                             : direction == ScsiDataDirection::Out ? SG_DXFER_TO_DEV
                                                                   : SG_DXFER_NONE;
        io.timeout = static_cast<unsigned>(timeoutMs);
        if (ioctl(fd_, SG_IO, &io) < 0) return false;
        // The ioctl can succeed although the command failed, so the device's status and the host
        // and driver results must each be 0 too.
        return io.status == 0 && io.host_status == 0 && io.driver_status == 0;
    }

  private:
    int fd_;
};

class SgioTransport : public ScsiTransport {
  public:
    std::vector<std::string> ListDevices() override {
        std::vector<std::string> out;
        glob_t found{};
        // glob sorts by name, not by number: sg10 comes before sg2.
        if (glob("/dev/sg[0-9]*", 0, nullptr, &found) == 0)
            for (size_t i = 0; i < found.gl_pathc; ++i) out.push_back(found.gl_pathv[i]);
        globfree(&found);
        return out;
    }

    std::unique_ptr<ScsiDevice> Open(const std::string &name) override {
        int fd = open(name.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return nullptr;
        return std::make_unique<SgioDevice>(fd);
    }
};

} // namespace

std::unique_ptr<ScsiTransport> MakeSgioTransport() { return std::make_unique<SgioTransport>(); }

} // namespace platform

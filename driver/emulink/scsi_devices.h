// The device layer of the SCSI-class board: a table of the devices that answered the INQUIRY with
// the wanted name, and command blocks with an optional data phase run on them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "board_lock.h"
#include "scsi_transport.h"

constexpr int kScsiTableEntries = 32;
constexpr int kScsiAllEntries = 255; // ScsiCloseDevice: every entry
// Direction flags of ScsiExecute.
constexpr int kScsiDataIn = 2;
constexpr int kScsiDataOut = 4;
constexpr uint8_t kInquiryOpcode = 0x12;
constexpr size_t kInquiryLengthByte = 4;

struct SCSI_DEVICE_ENTRY {
    std::shared_ptr<platform::BoardLock> lock; // the session's hold of a device node
    std::unique_ptr<platform::ScsiDevice> handle;
    std::string name;
    bool inUse = false;
};

class CScsiDeviceTable {
  public:
    explicit CScsiDeviceTable(platform::ScsiTransport &transport);

    // Resets every entry; 1.
    int ScsiInit();
    // Closes every open device.
    void ScsiRelease() { ScsiCloseDevice(kScsiAllEntries); }
    // Closes the entry's device (kScsiAllEntries: every entry); 1.
    int ScsiCloseDevice(int index);
    platform::ScsiDevice *ScsiGetHandle(int index) const;
    // Fills the table with the devices whose INQUIRY bytes 36-43 equal the name's first 8 bytes
    // (in the system's order); the count of devices found.
    int ScsiFindDevices(const std::string &inquiryName);
    int Count() const { return count_; }
    // "board in use: PATH" when the last search met a device node that another session holds.
    const std::string &InUse() const { return inUse_; }

    // Runs the block with `length` data bytes (flags kScsiDataIn or kScsiDataOut); 1 done, 0 failed
    // or no device. A 1-byte data phase is carried as 2 bytes.
    static int ScsiExecute(platform::ScsiDevice *device, const uint8_t cdb[platform::kScsiCdbBytes], uint8_t *data,
                           size_t length, int flags);
    static int ScsiWrite(platform::ScsiDevice *device, const uint8_t cdb[platform::kScsiCdbBytes], size_t units,
                         const uint8_t *data);
    static int ScsiRead(platform::ScsiDevice *device, const uint8_t cdb[platform::kScsiCdbBytes], size_t units,
                        uint8_t *buffer);
    int ScsiWriteByIndex(int index, const uint8_t cdb[platform::kScsiCdbBytes], size_t units,
                         const uint8_t *data) const;

  private:
    bool OpenDevice(const std::string &name, SCSI_DEVICE_ENTRY &entry);

    platform::ScsiTransport &transport_;
    SCSI_DEVICE_ENTRY table_[kScsiTableEntries];
    int count_ = 0;
    std::string wantedName_;
    std::string inUse_;
};

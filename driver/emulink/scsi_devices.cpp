/*
 * Finds the SCSI devices whose INQUIRY reply carries a wanted name, keeps them open in a fixed
 * table, and runs command blocks on them. A search empties the table, then tries the listed names
 * in the next unused slot and advances only on a match, so found devices fill it from index 0 up.
 * An entry owns the handle and, for a device node, its lock; callers get plain pointers that are
 * invalid once the entry is closed or a new search starts.
 */
#include "emulink/scsi_devices.h"

#include <cstring>

#include "emulink/board_constants.h"

CScsiDeviceTable::CScsiDeviceTable(platform::ScsiTransport &transport) : transport_(transport) { ScsiInit(); }

int CScsiDeviceTable::ScsiInit() {
    for (auto &e : table_) e = SCSI_DEVICE_ENTRY();
    count_ = 0;
    return 1;
}

int CScsiDeviceTable::ScsiCloseDevice(int index) {
    if (index == kScsiAllEntries) {
        for (auto &e : table_) e = SCSI_DEVICE_ENTRY();
        count_ = 0;
    } else if (index >= 0 && index < kScsiTableEntries) {
        table_[index] = SCSI_DEVICE_ENTRY();
    }
    return 1;
}

platform::ScsiDevice *CScsiDeviceTable::ScsiGetHandle(int index) const {
    if (index < 0 || index >= kScsiTableEntries) return nullptr;
    return table_[index].handle.get();
}

bool CScsiDeviceTable::OpenDevice(const std::string &name, SCSI_DEVICE_ENTRY &entry) {
    // A device node another process holds (its session) is left alone, and named: not even the
    // INQUIRY goes to it.
    if (platform::IsDeviceNode(name)) {
        std::string error;
        // The lock comes before Open, so a node that cannot be locked is not opened. inUse_ keeps
        // the first in-use error of a search; a lock that fails for another reason skips the
        // device without a message.
        entry.lock = platform::BoardLock::Acquire(name, false, error);
        if (!entry.lock && platform::IsBoardInUse(error) && inUse_.empty()) inUse_ = error;
        if (!entry.lock) return false;
    }
    entry.handle = transport_.Open(name);
    if (!entry.handle) {
        // The slot is offered to the next name, so no lock may stay behind in it.
        entry.lock.reset();
        return false;
    }
    uint8_t cdb[platform::kScsiCdbBytes] = {};
    cdb[0] = kInquiryOpcode;
    cdb[kInquiryLengthByte] = kInquiryReplyBytes;
    uint8_t reply[kInquiryReplyBytes] = {};
    bool named = ScsiExecute(entry.handle.get(), cdb, reply, sizeof reply, kScsiDataIn) &&
                 std::memcmp(reply + kInquiryNameOffset, wantedName_.data(), kInquiryNameBytes) == 0;
    if (!named) {
        entry = SCSI_DEVICE_ENTRY();
        return false;
    }
    entry.name = name;
    entry.inUse = true;
    return true;
}

int CScsiDeviceTable::ScsiFindDevices(const std::string &inquiryName) {
    ScsiCloseDevice(kScsiAllEntries);
    inUse_.clear();
    wantedName_ = inquiryName;
    // A shorter name is padded with zero bytes and a longer one cut, so OpenDevice can compare a
    // fixed length: "ABC" matches only when five zero bytes follow it in the reply.
    wantedName_.resize(kInquiryNameBytes, '\0');
    for (const std::string &name : transport_.ListDevices()) {
        if (count_ == kScsiTableEntries) break;
        if (OpenDevice(name, table_[count_])) ++count_;
    }
    return count_;
}

int CScsiDeviceTable::ScsiExecute(platform::ScsiDevice *device, const uint8_t cdb[platform::kScsiCdbBytes],
                                  uint8_t *data, size_t length, int flags) {
    if (!device) return 0;
    platform::ScsiDataDirection direction = platform::ScsiDataDirection::None;
    if (length > 0)
        direction = (flags & kScsiDataIn) ? platform::ScsiDataDirection::In : platform::ScsiDataDirection::Out;
    if (length == 1) {
        // The byte goes out followed by a zero; on input only the first of the two is copied back,
        // as the caller's buffer has room for one.
        uint8_t two[2] = {data[0], 0};
        int ok = device->Execute(cdb, direction, two, sizeof two, kScsiTimeoutMs) ? 1 : 0;
        if (direction == platform::ScsiDataDirection::In) data[0] = two[0];
        return ok;
    }
    return device->Execute(cdb, direction, data, length, kScsiTimeoutMs) ? 1 : 0;
}

int CScsiDeviceTable::ScsiWrite(platform::ScsiDevice *device, const uint8_t cdb[platform::kScsiCdbBytes], size_t units,
                                const uint8_t *data) {
    // Zero units give length 0, which ScsiExecute runs without a data phase whatever the flags.
    return ScsiExecute(device, cdb, const_cast<uint8_t *>(data), units * kDataUnitBytes, kScsiDataOut);
}

int CScsiDeviceTable::ScsiRead(platform::ScsiDevice *device, const uint8_t cdb[platform::kScsiCdbBytes], size_t units,
                               uint8_t *buffer) {
    return ScsiExecute(device, cdb, buffer, units * kDataUnitBytes, kScsiDataIn);
}

int CScsiDeviceTable::ScsiWriteByIndex(int index, const uint8_t cdb[platform::kScsiCdbBytes], size_t units,
                                       const uint8_t *data) const {
    return ScsiWrite(ScsiGetHandle(index), cdb, units, data);
}

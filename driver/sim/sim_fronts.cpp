/*
 * Decodes USB and SCSI command blocks and carries them out on the shared SimBoard. A USB command
 * is spread over reports: the command block either runs at once or waits until data reports have
 * brought its full length, and the reply is queued for later reads. A SCSI command has its block,
 * data and status in a single call. For vendor commands both fronts ask the board whether it
 * answers before acting, and check afterwards whether it was lost on the way.
 */
#include "sim/sim_fronts.h"

#include <algorithm>
#include <cstring>

#include "emulink/scsi_control.h"
#include "emulink/scsi_devices.h"

namespace {

// Rounds up to a multiple of kUnitMask + 1, which must be a power of two for the masking to work;
// zero and exact multiples stay as they are.
size_t RoundUp(size_t n) { return (n + kUnitMask) & ~kUnitMask; }
// A length is sent as whole units plus odd bytes. With high 1, low 2 and rest 3 it is 258 units
// and 3 bytes. The two count bytes have separate indexes because they need not be neighbours in a
// block.
size_t Count16(const uint8_t *b, size_t high, size_t low, size_t rest) {
    return ((static_cast<size_t>(b[high]) << 8 | b[low]) << kUnitShift) + b[rest];
}
size_t Count8(const uint8_t *b, size_t low, size_t rest) {
    return (static_cast<size_t>(b[low]) << kUnitShift) + b[rest];
}
// High byte first: 0x12 followed by 0x34 gives 0x1234.
uint16_t Address(const uint8_t *b, size_t high) { return static_cast<uint16_t>(b[high] << 8 | b[high + 1]); }

// The data-out length of a USB command (0: none).
size_t UsbOutBytes(const UsbBlock &b) {
    // Decides whether OnWrite waits for a data phase. A write with a zero count also yields 0 and
    // so runs at once with empty data. The IRAM length is rounded up because its data phase is
    // counted in whole units; Execute then stores just the exact count.
    switch (b[kUsbCode]) {
    case kUsbSetBreakReturn: return kBreakContextBytes;
    case kUsbWriteCode: return Count16(b.data(), kUsbUnitsHigh, kUsbUnitsLow, kUsbRemainder);
    case kUsbWriteIram: return RoundUp(Count8(b.data(), kUsbUnitsLow, kUsbRemainder));
    case kUsbWriteXram: return Count8(b.data(), kUsbUnitsLow, kUsbRemainder);
    default: return 0;
    }
}

// Tells the two uses of the status command apart: with these two bytes as parameters it asks for
// the firmware reply, otherwise for the status byte.
bool CarriesCheckValue(const uint8_t *bytes) {
    return bytes[0] == kFirmwareCheckValue[0] && bytes[1] == kFirmwareCheckValue[1];
}

} // namespace

int HidFront::OnWrite(int collection, const uint8_t *report, size_t length) {
    // The report ID byte comes before the block, hence the extra 1; a short report is refused
    // before it is counted.
    if (length < 1 + kUsbBlockBytes) return EINVAL;
    ++board_.reports;
    const uint8_t *payload = report + 1;
    if (collection == kSimCommandCollection) {
        UsbBlock block;
        std::memcpy(block.data(), payload, kUsbBlockBytes);
        // This comes before the signature test, so a silent board gives no reply even to a foreign
        // block, and the queued reply and pending data stay untouched.
        if (!board_.Answers(block[kUsbCode] == kUsbResetNoBreak)) return kNoReply;
        // A block without the signature is accepted as a transfer but changes nothing in the
        // command state.
        if (std::memcmp(block.data(), kUsbSignature, sizeof kUsbSignature) != 0) return platform::kHidTransferDone;
        // A new command abandons the unread reply and unfinished data phase of the one before, so
        // bytes of two commands cannot mix.
        replies_.clear();
        pending_ = false;
        size_t out = UsbOutBytes(block);
        if (out == 0) {
            Execute(block, {});
        } else {
            pending_ = true;
            pendingBlock_ = block;
            pendingBytes_ = out;
            pendingData_.clear();
        }
        return Reply();
    }
    if (collection == kSimDataCollection && pending_) {
        // The last report may be partly padding. If kUsbBlockBytes + 6 bytes are due, the first
        // report gives a full block and the second gives 6 bytes, the rest being ignored.
        size_t take = std::min(pendingBytes_ - pendingData_.size(), kUsbBlockBytes);
        pendingData_.insert(pendingData_.end(), payload, payload + take);
        if (pendingData_.size() == pendingBytes_) {
            // Once the data is complete, further data reports are acknowledged without effect
            // until another command opens a data phase.
            pending_ = false;
            Execute(pendingBlock_, pendingData_);
        }
    }
    return Reply();
}

// Asked after the command has run, so a board lost during it stays silent although the command was
// passed on to it.
int HidFront::Reply() const { return board_.Lost() ? kNoReply : platform::kHidTransferDone; }

int HidFront::OnRead(int collection, uint8_t *report, size_t length) {
    if (board_.Lost()) return kNoReply;
    // A buffer too short for a report also counts as a time-out and leaves the queue intact for
    // the next read.
    if (collection != kSimDataCollection || replies_.empty() || length < 1 + kUsbBlockBytes)
        return platform::kHidTransferTimeout;
    ++board_.reports;
    std::memset(report, 0, length);
    // Takes a full block without testing for an empty queue, so Execute's padding must leave a
    // multiple of kUsbBlockBytes. Byte 0, the report ID, stays 0.
    for (size_t i = 0; i < kUsbBlockBytes; ++i) {
        report[1 + i] = replies_.front();
        replies_.pop_front();
    }
    return platform::kHidTransferDone;
}

// Runs a command whose data phase is complete and replaces the reply queue. Results such as that
// of WriteCode are not passed on here, while the SCSI front turns them into its status.
void HidFront::Execute(const UsbBlock &b, const std::vector<uint8_t> &data) {
    const uint16_t address = Address(b.data(), kUsbAddrHigh);
    std::vector<uint8_t> reply;
    switch (b[kUsbCode]) {
    case kUsbEnterWriterMode: board_.EnterWriterMode(b[kUsbParam0]); break;
    case kUsbEnterIceMode: board_.EnterIceMode(); break;
    case kUsbSetHwBreak: board_.SetHwBreak(); break;
    case kUsbSetBreakReturn: board_.BreakReturn(address, data.data()); break;
    case kUsbSetChipReset: board_.ChipReset(SimBoard::ResetKind::Chip); break;
    case kUsbPowerOnReset: board_.ChipReset(SimBoard::ResetKind::PowerOn); break;
    case kUsbResetNoBreak: board_.ChipReset(SimBoard::ResetKind::NoBreak); break;
    case kUsbWriteCode: board_.WriteCode(address, data.data(), data.size()); break;
    case kUsbClearHwBreak: board_.ClearHwBreak(); break;
    case kUsbSetClrBp: board_.SetClrBp(address, b[kUsbParam0]); break;
    case kUsbSetRetroCode: board_.SetRetroCode(b[kUsbParam0]); break;
    case kUsbWriteIram:
        // The data was collected in whole units, so its size may exceed the count; with 0 units
        // and 5 odd bytes just 5 are written.
        board_.WriteCpu(CpuSpace::Iram, b[kUsbAddrLow], data.data(), Count8(b.data(), kUsbUnitsLow, kUsbRemainder));
        break;
    case kUsbWriteXram: board_.WriteCpu(CpuSpace::Xram, address, data.data(), data.size()); break;
    // The single value travels in the command block itself, so no data phase is needed.
    case kUsbWriteSfr: board_.WriteCpu(CpuSpace::Sfr, b[kUsbAddrLow], &b[kUsbParam0], 1); break;
    case kUsbSetNvr: board_.SetNvr(b[kUsbParam0]); break;
    case kUsbSetIceType: board_.SetIceType(b[kUsbParam0], b[kUsbParam1], b[kUsbParam2]); break;
    case kUsbBlockErase: board_.BlockErase(b[kUsbAddrLow]); break;
    case kUsbE2promToXram: board_.CopyPageToXram(b[kUsbParam0]); break;
    case kUsbXramToE2prom: board_.CopyXramToPage(b[kUsbAddrLow]); break;
    case kUsbSetControl: board_.SetControl(b[kUsbParam0]); break;
    case kUsbErasePage: board_.ErasePage(b[kUsbAddrHigh]); break;
    case kUsbReadPc:
        reply.resize(kBreakContextBytes);
        board_.ReadPc(reply.data());
        break;
    case kUsbReadAllSfr:
        reply.resize(kAllSfrBytes);
        board_.ReadCpu(CpuSpace::Sfr, kSfrBase, reply.data(), reply.size());
        break;
    case kUsbErrorCode: reply.assign(kDataUnitBytes, 0), reply[0] = board_.ErrorCode(); break;
    case kUsbStatus:
        reply.assign(kDataUnitBytes, 0);
        if (CarriesCheckValue(&b[kUsbParam0]))
            board_.FirmwareReply(reply.data());
        else
            reply[0] = board_.Status();
        break;
    case kUsbReadIram:
        reply.resize(Count8(b.data(), kUsbUnitsLow, kUsbRemainder));
        board_.ReadCpu(CpuSpace::Iram, b[kUsbAddrLow], reply.data(), reply.size());
        break;
    case kUsbReadCode:
        // Rounded before reading, so the tail of the last unit holds code bytes, not the zeros
        // that pad the other replies.
        reply.resize(RoundUp(Count16(b.data(), kUsbUnitsHigh, kUsbUnitsLow, kUsbRemainder)));
        board_.ReadCode(address, reply.data(), reply.size());
        break;
    case kUsbReadXram:
        reply.resize(Count8(b.data(), kUsbUnitsLow, kUsbRemainder));
        board_.ReadCpu(CpuSpace::Xram, address, reply.data(), reply.size());
        break;
    case kUsbReadE2prom:
        reply.resize(Count8(b.data(), kUsbUnitsLow, kUsbRemainder));
        board_.ReadEmulatorCode(address, reply.data(), reply.size());
        break;
    default: break;
    }
    // A command without a reply leaves the queue empty, and a following read times out.
    reply.resize(RoundUp(reply.size()), 0);
    replies_.assign(reply.begin(), reply.end());
}

int ScsiFront::Execute(const uint8_t cdb[platform::kScsiCdbBytes], platform::ScsiDataDirection direction, uint8_t *data,
                       size_t length) {
    // A loss during the command overrides whatever status it earned.
    const int status = CarryOut(cdb, direction, data, length);
    return board_.Lost() ? kNoReply : status;
}

int ScsiFront::CarryOut(const uint8_t cdb[platform::kScsiCdbBytes], platform::ScsiDataDirection direction,
                        uint8_t *data, size_t length) {
    // INQUIRY carries no vendor signature, so it is handled before the checks below and is not
    // counted as a report.
    if (cdb[0] == kInquiryOpcode) {
        if (direction != platform::ScsiDataDirection::In || length < kInquiryReplyBytes) return 0;
        std::memset(data, 0, length);
        // The name field is filled with spaces first; a shorter name is padded by them, and a
        // longer one is cut without a terminator.
        std::memset(data + kInquiryNameOffset, ' ', kInquiryNameBytes);
        std::memcpy(data + kInquiryNameOffset, name_.data(), std::min(name_.size(), kInquiryNameBytes));
        return 1;
    }
    ++board_.reports;
    if (!board_.Answers(cdb[kCdbCode] == kScsiResetNoBreak)) return kNoReply;
    if (std::memcmp(cdb + kCdbSignature, kScsiVendorSignature, sizeof kScsiVendorSignature) != 0) return 0;
    // The fields are decoded before the command is known, and their bytes overlap: kCdbParam3 is
    // the high count byte of code16 but a plain parameter elsewhere. With 1 there and zeros in the
    // other two, code16 is 256 units while short8 is 0.
    const uint16_t address = Address(cdb, kCdbParam1);
    const size_t code16 = Count16(cdb, kCdbParam3, kCdbUnitsLow, kCdbRemainder);
    const size_t short8 = Count8(cdb, kCdbUnitsLow, kCdbRemainder);
    // Lengths in the block come from the host, so each is compared with the real buffer before
    // data is touched.
    auto enough = [&](size_t n) { return length >= n; };
    if (cdb[kCdbDirection] == kScsiOutBlock) {
        // The block's own direction must agree with the transfer's. Only In is refused, so
        // commands without data may come with another direction.
        if (direction == platform::ScsiDataDirection::In) return 0;
        switch (cdb[kCdbCode]) {
        case kScsiFirmwareProgram:
            if (!enough(kFirmwareImageBytes)) return 0;
            std::copy(data, data + kFirmwareImageBytes, board_.Firmware().begin());
            return 1;
        case kScsiEnterWriterMode: board_.EnterWriterMode(cdb[kCdbParam1]); return 1;
        case kScsiEnterIceMode: board_.EnterIceMode(); return 1;
        case kScsiSetHwBreak: board_.SetHwBreak(); return 1;
        case kScsiSetBreakReturn: return enough(kReturnRecordBytes) && board_.BreakReturn(address, data) ? 1 : 0;
        case kScsiSetChipReset: board_.ChipReset(SimBoard::ResetKind::Chip); return 1;
        case kScsiPowerOnReset: board_.ChipReset(SimBoard::ResetKind::PowerOn); return 1;
        case kScsiResetNoBreak: board_.ChipReset(SimBoard::ResetKind::NoBreak); return 1;
        case kScsiWriteCode: return enough(code16) && board_.WriteCode(address, data, code16) ? 1 : 0;
        case kScsiClearHwBreak: board_.ClearHwBreak(); return 1;
        case kScsiSetClrBp: return board_.SetClrBp(address, cdb[kCdbParam3]) ? 1 : 0;
        case kScsiSetRetroCode: board_.SetRetroCode(cdb[kCdbParam3]); return 1;
        // The bool converts to the status, 1 for good and 0 for failed.
        case kScsiWriteIram: return enough(short8) && board_.WriteCpu(CpuSpace::Iram, cdb[kCdbParam2], data, short8);
        case kScsiWriteXram: return enough(short8) && board_.WriteCpu(CpuSpace::Xram, address, data, short8);
        case kScsiSetNvr: board_.SetNvr(cdb[kCdbParam1]); return 1;
        case kScsiSetIceType: board_.SetIceType(cdb[kCdbParam1], cdb[kCdbParam2], cdb[kCdbParam3]); return 1;
        case kScsiBlockErase: board_.BlockErase(cdb[kCdbParam1]); return 1;
        case kScsiE2promToXram: return board_.CopyPageToXram(cdb[kCdbParam1]) ? 1 : 0;
        case kScsiXramToE2prom: return board_.CopyXramToPage(cdb[kCdbParam1]) ? 1 : 0;
        case kScsiWriteSfr: return board_.WriteCpu(CpuSpace::Sfr, cdb[kCdbParam1], &cdb[kCdbParam2], 1) ? 1 : 0;
        case kScsiSetControl: board_.SetControl(cdb[kCdbParam1]); return 1;
        case kScsiErasePage: board_.ErasePage(cdb[kCdbParam1]); return 1;
        default: return 0;
        }
    }
    if (cdb[kCdbDirection] != kScsiInBlock || direction != platform::ScsiDataDirection::In) return 0;
    // Clears the whole buffer, so bytes past a short reply reach the host as zeros.
    std::memset(data, 0, length);
    switch (cdb[kCdbCode]) {
    case kScsiFirmwareRead:
        if (!enough(kFirmwareImageBytes)) return 0;
        std::copy(board_.Firmware().begin(), board_.Firmware().end(), data);
        return 1;
    case kScsiReadPc:
        if (!enough(kBreakContextBytes)) return 0;
        board_.ReadPc(data);
        return 1;
    case kScsiReadAllSfr: return enough(kAllSfrBytes) && board_.ReadCpu(CpuSpace::Sfr, kSfrBase, data, kAllSfrBytes);
    case kScsiErrorByte:
        if (!enough(1)) return 0;
        data[0] = board_.ErrorCode();
        return 1;
    case kScsiStatus:
        if (!enough(kDataUnitBytes)) return 0;
        if (CarriesCheckValue(&cdb[kCdbParam1]))
            board_.FirmwareReply(data);
        else
            data[0] = board_.Status();
        return 1;
    case kScsiReadIram: return enough(short8) && board_.ReadCpu(CpuSpace::Iram, cdb[kCdbParam2], data, short8);
    // Unlike the USB front, this reads exactly the requested count with no rounding to units.
    case kScsiReadCode:
        if (!enough(code16)) return 0;
        board_.ReadCode(address, data, code16);
        return 1;
    case kScsiReadXram: return enough(short8) && board_.ReadCpu(CpuSpace::Xram, address, data, short8);
    case kScsiReadE2prom:
        if (!enough(short8)) return 0;
        board_.ReadEmulatorCode(address, data, short8);
        return 1;
    default: return 0;
    }
}

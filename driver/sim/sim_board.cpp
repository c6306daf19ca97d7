/*
 * Plays one chip on the board: main flash and information area are byte vectors, and a CPU core,
 * created when a command first needs it, executes a copy of the main flash. Writer-side erases and
 * writes change the vectors and clear cpuLoaded_, so that Cpu() reloads the core on its next use.
 * A running chip makes progress only inside calls: Advance, which Status and ReadPc call, executes
 * one chunk of instructions. Stop saves the registers into context_ and marks the chip stopped;
 * BreakReturn needs that state, restores the registers from its record and resumes. Commands leave
 * their outcome in error_, which is separate from the bool some of them return.
 */
#include "sim/sim_board.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace {

// "MASK" or "MASK@N" of a byte fault: the hexadecimal one-byte mask of byte N (decimal; 0 when left
// out) of the `count` bytes in `masks`.
bool ParseByteMask(const char *text, uint8_t *masks, size_t count) {
    // Without this test an empty mask would still be refused as 0, but "@2" is refused for the
    // same reason below: strtoul finds no digits and gives 0.
    if (*text == '\0') return false;
    char *end = nullptr;
    const unsigned long mask = std::strtoul(text, &end, 16);
    unsigned long index = 0;
    // "40@2" stores 0x40 in masks[2]. With no digit after the '@', end stays on it and the next
    // test refuses the text, so "40@" does not pass as byte 0.
    if (*end == '@' && std::isdigit(static_cast<unsigned char>(end[1]))) index = std::strtoul(end + 1, &end, 10);
    if (*end != '\0' || mask == 0 || mask > 0xFF || index >= count) return false;
    masks[index] = static_cast<uint8_t>(mask);
    return true;
}

} // namespace

bool ParseSimFault(const std::string &text, SimFaults &faults) {
    static const char kStuck[] = "stuck-bit:";
    static const char kFlaky[] = "flaky-read:";
    static const char kLostAt[] = "lost-at-request:";
    const struct {
        const char *name;
        uint8_t *masks;
        size_t count;
    } byteFaults[] = {{"config-clear:", faults.configClear, kConfigByteCount},
                      {"marker-clear:", faults.markerClear, kReservedMarkerBytes},
                      {"crc-clear:", faults.crcClear, kSimCrcBytes}};
    // A matching prefix decides the result at once: a bad mask returns false here and is not tried
    // against the other names.
    for (const auto &f : byteFaults) {
        const size_t n = std::strlen(f.name);
        if (text.compare(0, n, f.name) == 0) return ParseByteMask(text.c_str() + n, f.masks, f.count);
    }
    if (text == "busy-timeout") {
        faults.busyTimeout = true;
    } else if (text == "writer-fail") {
        faults.writerFail = true;
    } else if (text == "set-control-fail") {
        faults.setControlFail = true;
    } else if (text == "no-reply") {
        faults.noReply = true;
    } else if (text == "lost-at-reset") {
        faults.lostAtReset = true;
    } else if (text == "no-stop") {
        faults.noStop = true;
    } else if (text == "xram-write-fail") {
        // sizeof counts the terminating zero, hence the - 1. The size test demands at least one
        // character after the colon; strtoul would turn an empty rest into address 0 and the end
        // test would accept it.
        faults.xramWriteFail = true;
    } else if (text.compare(0, sizeof kStuck - 1, kStuck) == 0 && text.size() > sizeof kStuck - 1) {
        char *end = nullptr;
        unsigned long address = std::strtoul(text.c_str() + sizeof kStuck - 1, &end, 16);
        if (*end != '\0') return false;
        faults.stuckBits.push_back(static_cast<uint32_t>(address));
    } else if (text.compare(0, sizeof kFlaky - 1, kFlaky) == 0 && text.size() > sizeof kFlaky - 1) {
        char *end = nullptr;
        unsigned long count = std::strtoul(text.c_str() + sizeof kFlaky - 1, &end, 10);
        if (*end != '\0' || count > UINT32_MAX) return false;
        faults.flakyReads = static_cast<uint32_t>(count);
    } else if (text.compare(0, sizeof kLostAt - 1, kLostAt) == 0 && text.size() > sizeof kLostAt - 1) {
        char *end = nullptr;
        unsigned long n = std::strtoul(text.c_str() + sizeof kLostAt - 1, &end, 10);
        // The digit test is needed because strtoul itself skips leading blanks and takes a sign.
        // Zero is refused since lostAtRequest uses 0 for "no fault".
        if (*end != '\0' || n == 0 || n > UINT32_MAX ||
            !std::isdigit(static_cast<unsigned char>(text[sizeof kLostAt - 1])))
            return false;
        faults.lostAtRequest = static_cast<uint32_t>(n);
    } else {
        return false;
    }
    return true;
}

namespace {
// The request log's names of the CPU's spaces and of the reset kinds, in their enums' order.
constexpr const char *kSpaceNames[] = {"IRAM", "XRAM", "SFR"};
constexpr const char *kResetNames[] = {"Chip", "PowerOn", "NoBreak"};
} // namespace

void SimBoard::Log(const char *format, ...) const {
    // Counting comes before the test of log_, so the fault works without a log file. Only lost_ is
    // set here: the caller goes on and carries out the N-th request, and Answers() then refuses
    // the reply. The counter moves only while the fault is set; it is mutable because ReadCode is
    // const and logs too.
    if (faults_.lostAtRequest != 0 && ++requests_ == faults_.lostAtRequest) lost_ = true;
    if (!log_) return;
    va_list args;
    va_start(args, format);
    std::vfprintf(log_, format, args);
    va_end(args);
    std::fputc('\n', log_);
    // Flushing each line lets a reader of the file see a request as soon as it is logged, not when
    // the buffer fills.
    std::fflush(log_);
}

SimChip SimChip::FromRecord(const std::string &name, const IC_INFO &c) {
    SimChip s;
    s.name = name;
    s.chipId = c.unCHIP_ID;
    s.flashSize = c.unFlashSize;
    s.optAddress = c.unOPT_SADDR;
    // The clamp keeps optCount within optDefault and SimFaults::configClear, which both hold
    // kConfigByteCount bytes and are indexed by it.
    s.optCount = std::min<uint32_t>(c.unOptByteCount, kConfigByteCount);
    s.hasCrc = c.bHasCrc16Addr != 0;
    s.crcAddress[0] = c.unCrc16LoAddr;
    s.crcAddress[1] = c.unCrc16HiAddr;
    std::copy(c.byOPT_ICE, c.byOPT_ICE + kConfigByteCount, s.optDefault);
    s.blank = c.BlankByte();
    s.pageSelect = c.IsPageSelectChip();
    // The inversion counts only when all three record fields are 1; otherwise a set protect bit
    // means protected.
    s.protectBitInverted = c.nRomInfoEnable == 1 && c.nRomInfoType == 1 && c.unUnlockProtectBitInvert == 1;
    s.pageControlBase = static_cast<uint8_t>(c.setCtrl[c.bDelayMode == 1 ? 0 : 1].value);
    s.regionBits = static_cast<uint8_t>(c.unWRITE_ID_OR_VALUE);
    s.mainPageSize = c.unMainRomPageSize;
    s.breakpointSlots = c.nBreakPointLimitEnable != 0;
    s.pageRewrite = c.IsPageRewriteChip();
    s.workArea = static_cast<uint16_t>(c.unXRAM_SADDR);
    return s;
}

SimBoard::SimBoard(const SimChip &chip, SimKind kind, const SimFaults &faults, CpuFactory cpuFactory)
    : chip_(chip), kind_(kind), faults_(faults), flakyLeft_(faults.flakyReads), cpuFactory_(std::move(cpuFactory)) {
    main_.assign(chip_.flashSize, chip_.blank);
    info_.assign(kSimInfoBytes, chip_.blank);
    // The chip ID is stored high byte first: 0x123456 becomes 12, 34, 56. Erase keeps these three
    // bytes.
    info_[0] = static_cast<uint8_t>(chip_.chipId >> 16);
    info_[1] = static_cast<uint8_t>(chip_.chipId >> 8);
    info_[2] = static_cast<uint8_t>(chip_.chipId);
    // A new chip carries the default configuration and no read protection.
    if (uint8_t *cfg = ConfigBytes()) {
        std::copy(chip_.optDefault, chip_.optDefault + chip_.optCount, cfg);
        // The protect bit is bit 7 of the last configuration byte. Flipping it, rather than
        // clearing it, gives an unprotected chip with either polarity of the bit.
        if (Protected()) cfg[chip_.optCount - 1] ^= 0x80;
    }
    firmware_.resize(kFirmwareImageBytes);
    // The image is a fixed pattern, the same on every start: byte 0 is 0xA5, byte 1 is 0xA2. The
    // version bytes must be set after the loop, which would overwrite them.
    for (size_t i = 0; i < firmware_.size(); ++i) firmware_[i] = static_cast<uint8_t>((i * 7) ^ 0xA5);
    firmware_[kFirmwareMajorOffset] = kFirmwareMajor;
    firmware_[kFirmwareMinorOffset] = kFirmwareMinor;
}

uint8_t *SimBoard::ConfigBytes() { return const_cast<uint8_t *>(static_cast<const SimBoard *>(this)->ConfigBytes()); }

const uint8_t *SimBoard::ConfigBytes() const {
    // Null means the chip has no configuration bytes or their range lies in neither memory;
    // callers test for it.
    return chip_.optCount == 0 ? nullptr : ChipBytes(chip_.optAddress, chip_.optCount);
}

const uint8_t *SimBoard::ChipBytes(uint32_t address, uint32_t count) const {
    if (chip_.flashSize == 0) return nullptr;
    if (address + count <= main_.size()) return main_.data() + address;
    // Addresses from the flash size up are taken modulo that size: with 0x4000 bytes of flash,
    // 0x4010 is byte 0x10 of the information area. A range that starts in the flash and runs over
    // its end gives null.
    const uint32_t at = address % chip_.flashSize;
    if (address >= chip_.flashSize && at + count <= info_.size()) return info_.data() + at;
    return nullptr;
}

uint8_t SimBoard::LostBits(const uint8_t *byte) const {
    uint8_t lost = 0;
    // Bytes are recognised by their place in memory, not by a chip address, so the argument must
    // point into main_ or info_ itself; a pointer to a copy would match no fault. Masks that fall
    // on the same byte add up.
    if (const uint8_t *config = ConfigBytes(); config && byte >= config && byte < config + chip_.optCount)
        lost |= faults_.configClear[byte - config];
    const uint8_t *marker = ChipBytes(kReservedMarkerStart, kReservedMarkerBytes);
    if (marker && byte >= marker && byte < marker + kReservedMarkerBytes) lost |= faults_.markerClear[byte - marker];
    for (size_t i = 0; i < kSimCrcBytes && chip_.hasCrc; ++i)
        if (byte == ChipBytes(chip_.crcAddress[i], 1)) lost |= faults_.crcClear[i];
    return lost;
}

bool SimBoard::Protected() const {
    const uint8_t *cfg = ConfigBytes();
    if (!cfg) return false;
    bool set = (cfg[chip_.optCount - 1] & 0x80) != 0;
    // With the inverted polarity a last byte of 0x80 is unprotected and 0x00 is protected.
    return chip_.protectBitInverted ? !set : set;
}

void SimBoard::EnterWriterMode(uint8_t control) {
    Log("EnterWriterMode");
    error_ = kBoardErrNone;
    // This fault wins over writerFail when both are set. Either one returns before any state
    // changes, so the board stays in its former mode and a running chip keeps running.
    if (faults_.setControlFail) {
        error_ = kBoardErrSetControlFail;
        return;
    }
    if (faults_.writerFail) {
        error_ = kBoardErrEnterWriterFail;
        return;
    }
    writer_ = true;
    running_ = false; // the chip is held while the board programs it
    region_ = (control & 0x10) ? 1 : 0;
}

void SimBoard::SetNvr(uint8_t value) {
    error_ = kBoardErrNone;
    region_ = value ? 1 : 0;
}

// Page-select chips take the region (bit 4) and the page operation (low bits) from the control
// value's distance to their pair's base value.
void SimBoard::SetControl(uint8_t control) {
    error_ = kBoardErrNone;
    if (!chip_.pageSelect) return;
    // With a base of 0x20, control 0x33 is a distance of 0x13: region 1, page operation 3.
    // ErasePage acts on both values, so this call has to come before it.
    uint8_t offset = static_cast<uint8_t>(control - chip_.pageControlBase);
    region_ = (offset >> 4) & 1;
    pageOp_ = offset & 0x0F;
}

namespace {

// Erases a range of a region; the chip ID at the start of the information area stays.
void Erase(std::vector<uint8_t> &bytes, size_t from, size_t count, uint8_t blank, bool info) {
    // Only the start moves, not the count, so the end moves up by the same amount; the size test
    // in the loop stops it at the end of the area.
    if (info) from = std::max(from, kChipIdBytes);
    for (size_t i = from; i < from + count && i < bytes.size(); ++i) bytes[i] = blank;
}

} // namespace

void SimBoard::ErasePage(uint8_t page) {
    error_ = kBoardErrNone;
    if (!chip_.pageSelect) return;
    // Operation 3 erases the whole selected region, operation 2 one page of the main flash or all
    // of the information area. Other operations, and operation 2 on the main flash of a chip
    // without a page size, set an error and erase nothing.
    if (pageOp_ == 3) {
        Erase(RegionBytes(region_), 0, RegionBytes(region_).size(), chip_.blank, region_ == 1);
    } else if (pageOp_ == 2 && region_ == 1) {
        Erase(info_, 0, info_.size(), chip_.blank, true);
    } else if (pageOp_ == 2 && chip_.mainPageSize != 0) {
        uint32_t address = static_cast<uint32_t>(page) << 8;
        // The page number counts 256-byte units and is rounded down to the start of the flash
        // page: with 0x200-byte pages, page 5 is address 0x500 and erases 0x400 to 0x5FF.
        Erase(main_, address - address % chip_.mainPageSize, chip_.mainPageSize, chip_.blank, false);
    } else {
        error_ = kBoardErrCode;
        return;
    }
    cpuLoaded_ = false;
}

void SimBoard::BlockErase(uint8_t offset) {
    error_ = kBoardErrNone;
    // The offset counts 256-byte units, so 8 starts at 0x800 and erases up to 0xFFF. In the
    // information area only offset 0 erases, and then all of it; other offsets do nothing and
    // report no error.
    const size_t from = static_cast<size_t>(offset) * 256;
    if (region_ == 1) {
        if (from == 0) Erase(info_, 0, info_.size(), chip_.blank, true);
    } else {
        Erase(main_, from, kBlockEraseBytes, chip_.blank, false);
    }
    cpuLoaded_ = false;
}

bool SimBoard::WriteCode(uint16_t address, const uint8_t *data, size_t count) {
    Log("WriteCode 0x%04X %zu", address, count);
    error_ = kBoardErrNone;
    if (chip_.regionBits != 0) {
        // With region bits 0x80, address 0x8010 writes byte 0x0010 of the information area, and
        // 0x0010 writes the main flash. The selection stays in region_, so a later ReadCode reads
        // the region written last.
        const uint16_t bits = static_cast<uint16_t>(chip_.regionBits) << 8;
        region_ = (address & bits) ? 1 : 0;
        address &= static_cast<uint16_t>(~bits);
    }
    if (faults_.busyTimeout) {
        error_ = kBoardErrBusyTimeout;
        // The call returns true although nothing was written: this fault shows only in the error
        // code.
        return true;
    }
    std::vector<uint8_t> &bytes = RegionBytes(region_);
    // The sum is computed as size_t and cannot wrap at 64 KB. A write that does not fit is refused
    // whole, before any byte changes.
    if (address + count > bytes.size()) {
        error_ = kBoardErrCode;
        return false;
    }
    for (size_t i = 0; i < count; ++i) {
        // A page-select flash only clears bits until its page is erased.
        uint8_t &byte = bytes[address + i];
        // On a page-select chip, writing 0x3C over 0xF0 leaves 0x30.
        byte = chip_.pageSelect ? byte & data[i] : data[i];
        // The faulty bits are cleared after the write rule, in the stored byte, so every later
        // read shows the loss.
        byte &= static_cast<uint8_t>(~LostBits(&byte));
    }
    // The core is loaded from the main flash alone, so a write to the information area leaves its
    // copy valid.
    if (region_ == 0) cpuLoaded_ = false;
    return true;
}

void SimBoard::ReadCode(uint16_t address, uint8_t *out, size_t count) const {
    Log("ReadCode %s 0x%04X %zu", region_ == 0 ? "MAIN" : "INFO", address, count);
    const std::vector<uint8_t> &bytes = region_ == 0 ? main_ : info_;
    // Read protection shows the main flash as zeros, except the configuration bytes, which stay
    // readable.
    const bool hidden = region_ == 0 && Protected();
    const uint8_t *cfg = ConfigBytes();
    for (size_t i = 0; i < count; ++i) {
        const size_t a = address + i;
        if (a >= bytes.size()) {
            out[i] = 0xFF;
            continue;
        }
        const bool config = cfg && &bytes[a] >= cfg && &bytes[a] < cfg + chip_.optCount;
        out[i] = hidden && !config ? 0 : bytes[a];
        // Applied after the protection, so a stuck bit also shows in a hidden byte, which then
        // reads 1 instead of 0.
        if (region_ == 0 && std::find(faults_.stuckBits.begin(), faults_.stuckBits.end(), a) != faults_.stuckBits.end())
            out[i] |= 1;
    }
    // Short reads and a read of the whole flash do not use up a flaky read. The stored byte is
    // untouched, so reading again can give the right value.
    if (region_ == 0 && count >= kFlakyBlockBytes && count < bytes.size() && flakyLeft_ > 0) {
        --flakyLeft_;
        out[0] = static_cast<uint8_t>(~out[0]);
    }
}

void SimBoard::SetIceType(uint8_t, uint8_t, uint8_t) { error_ = kBoardErrNone; }

void SimBoard::FirmwareReply(uint8_t reply[kDataUnitBytes]) const {
    std::memset(reply, 0, kDataUnitBytes);
    // The version is taken from the image, so a change made through Firmware() shows in the reply.
    reply[0] = firmware_[kFirmwareMinorOffset];
    reply[1] = firmware_[kFirmwareMajorOffset];
    reply[2] = kFirmwareCheckValue[0];
    reply[3] = kFirmwareCheckValue[1];
}

bool SimBoard::Cpu() {
    // A core that could not be created is not tried again for the life of the board. A failed load
    // is different: cpuLoaded_ stays false and the next call loads again.
    if (cpuFailed_) return false;
    if (!cpu_) {
        std::string error;
        cpu_ = cpuFactory_ ? cpuFactory_(error) : nullptr;
        if (!cpu_) {
            cpuFailed_ = true;
            error_ = kBoardErrReadPc;
            return false;
        }
        for (uint16_t a : planted_) cpu_->SetBreakpoint(a);
    }
    if (!cpuLoaded_) {
        if (!cpu_->LoadCode(main_)) {
            error_ = kBoardErrReadPc;
            return false;
        }
        cpuLoaded_ = true;
        // The flash may have changed since the last load, so the breakpoints that follow from its
        // contents are brought up to date over its whole length.
        FollowFlashBreaks(0, main_.size());
    }
    return true;
}

void SimBoard::FollowFlashBreaks(size_t from, size_t count) {
    // The caller must have a core: below, cpu_ is used without a test.
    if (!chip_.pageRewrite) return;
    for (size_t a = from; a < from + count && a < main_.size(); ++a) {
        const uint16_t at = static_cast<uint16_t>(a);
        if (main_[a] == kPlantedBreakOpcode) {
            // flashBreaks_ remembers what was set for the flash contents. insert reports whether
            // the address is new, so the core gets each breakpoint once; when the opcode is gone,
            // the breakpoint stays if SetClrBp planted one at the same address.
            if (flashBreaks_.insert(at).second) cpu_->SetBreakpoint(at);
        } else if (flashBreaks_.erase(at) && !planted_.count(at)) {
            cpu_->ClearBreakpoint(at);
        }
    }
}

void SimBoard::EnterIceMode() {
    Log("EnterIceMode");
    error_ = kBoardErrNone;
    writer_ = false;
    cpuLoaded_ = false; // the flash goes to the CPU on its next use
    running_ = false;
    stopped_ = false;
    held_ = true;
}

void SimBoard::ChipReset(ResetKind kind) {
    Log("ChipReset %s", kResetNames[static_cast<int>(kind)]);
    error_ = kBoardErrNone;
    // The hold and the armed break are updated before the writer-mode test, so they change even
    // when the reset itself does nothing more.
    if (kind != ResetKind::Chip) held_ = false;
    if (kind == ResetKind::NoBreak) armed_ = false;
    // In writer mode the chip is held: a reset changes nothing the board shows.
    if (writer_ || !Cpu() || !cpu_->Reset()) return;
    stopped_ = false;
    plantedStop_ = false;
    // An armed break stops the chip straight after the reset, before it executes an instruction.
    // Otherwise it runs unless still held: after EnterIceMode a Chip reset leaves it waiting, a
    // PowerOn reset starts it.
    if (armed_)
        Stop(false);
    else
        running_ = !held_;
}

void SimBoard::SetHwBreak() {
    Log("SetHwBreak");
    error_ = kBoardErrNone;
    armed_ = true;
    if ((running_ || held_) && !faults_.noStop) Stop(false);
}

void SimBoard::ClearHwBreak() {
    Log("ClearHwBreak");
    error_ = kBoardErrNone;
    // This only disarms: a chip already stopped stays stopped until BreakReturn or a reset.
    armed_ = false;
}

// The monitor takes over: it saves the registers it uses into the break context, leaves the
// program counter (one beyond a planted breakpoint), PSW on the program's stack and uses R0, R1,
// 0x11, 0x12, PSW, ACC and the data pointer; the return record puts all of them back.
void SimBoard::Stop(bool planted) {
    running_ = false;
    held_ = false;
    stopped_ = true;
    plantedStop_ = planted;
    // A replacement opcode belongs to one stop, so SetRetroCode has to be called after the stop
    // and before BreakReturn.
    retroValid_ = false;
    uint16_t pc = 0;
    uint8_t iram[0x20], sfr[0x80];
    // All registers are read before the writes below change them. If a read fails, the chip still
    // counts as stopped, but context_ keeps the former stop's values.
    if (!cpu_->GetPc(pc) || !cpu_->Read(CpuSpace::Iram, 0, iram, sizeof iram) ||
        !cpu_->Read(CpuSpace::Sfr, kSfrBase, sfr, sizeof sfr)) {
        error_ = kBoardErrReadPc;
        return;
    }
    const uint8_t sp = sfr[kSfrSp - kSfrBase], psw = sfr[kSfrPsw - kSfrBase], acc = sfr[kSfrAcc - kSfrBase];
    const uint8_t dpl = sfr[kSfrDpl - kSfrBase], dph = sfr[kSfrDph - kSfrBase];
    // A planted breakpoint at 0x0123 is reported as 0x0124, stored high byte first in the context;
    // a hardware break reports the address itself.
    const uint16_t reported = static_cast<uint16_t>(planted ? pc + 1 : pc);
    std::memset(context_, 0, sizeof context_);
    context_[kContextPsw] = psw;
    context_[kContextR1] = iram[1];
    std::memcpy(context_ + kContextIram10, iram + 0x10, kContextIram10Bytes);
    context_[kContextSp] = static_cast<uint8_t>(sp + kContextSpOffset);
    context_[kContextR0] = iram[0];
    context_[kContextPc] = static_cast<uint8_t>(reported >> 8);
    context_[kContextPc + 1] = static_cast<uint8_t>(reported);
    context_[kContextAcc] = acc;
    // The data pointer select and the second data pointer live in the board, not in the core; they
    // hold what the last BreakReturn gave.
    context_[kContextDps] = dps_;
    context_[kContextDptr1] = dptr1_[0];
    context_[kContextDptr1 + 1] = dptr1_[1];
    context_[kContextDptr0] = dph;
    context_[kContextDptr0 + 1] = dpl;
    // The frame is PC low, PC high, PSW from SP + 1 upwards. When it would pass the end of the
    // internal RAM, neither the stack nor the core's SP is touched.
    if (sp + kContextSpOffset <= 0xFF) {
        const uint8_t frame[3] = {static_cast<uint8_t>(reported), static_cast<uint8_t>(reported >> 8), psw};
        cpu_->Write(CpuSpace::Iram, sp + 1u, frame, sizeof frame);
        uint8_t newSp = static_cast<uint8_t>(sp + kContextSpOffset);
        cpu_->Write(CpuSpace::Sfr, kSfrSp, &newSp, 1);
    }
    const uint8_t scratch = kMonitorScratch, zero = 0;
    const uint8_t scratchPair[2] = {scratch, scratch};
    cpu_->Write(CpuSpace::Iram, 0x00, scratchPair, 2);
    cpu_->Write(CpuSpace::Iram, 0x11, scratchPair, 2);
    cpu_->Write(CpuSpace::Sfr, kSfrPsw, &zero, 1);
    cpu_->Write(CpuSpace::Sfr, kSfrAcc, &scratch, 1);
    cpu_->Write(CpuSpace::Sfr, kSfrDpl, &zero, 1);
    cpu_->Write(CpuSpace::Sfr, kSfrDph, &zero, 1);
}

bool SimBoard::BreakReturn(uint16_t address, const uint8_t record[kReturnRecordBytes]) {
    Log("BreakReturn 0x%04X", address);
    error_ = kBoardErrNone;
    // A chip held for programming runs nothing until the board is back in emulator mode.
    if (writer_ || !stopped_ || !Cpu()) {
        error_ = kBoardErrResume;
        return false;
    }
    const uint8_t dptr0[2] = {record[kReturnDptr0 + 1], record[kReturnDptr0]}; // DPL, DPH
    cpu_->Write(CpuSpace::Sfr, kSfrDpl, dptr0, 2);
    dptr1_[0] = record[kReturnDptr1];
    dptr1_[1] = record[kReturnDptr1 + 1];
    cpu_->Write(CpuSpace::Iram, 0x11, record + kReturnIram11, 2);
    // The record carries SP one above the value the program gets back: 0x08 restores 0x07.
    const uint8_t sp = static_cast<uint8_t>(record[kReturnSp] - 1);
    cpu_->Write(CpuSpace::Sfr, kSfrSp, &sp, 1);
    dps_ = record[kReturnDps];
    cpu_->Write(CpuSpace::Iram, 0x00, record + kReturnR0, 2);
    cpu_->Write(CpuSpace::Sfr, kSfrPsw, record + kReturnPsw, 1);
    cpu_->Write(CpuSpace::Sfr, kSfrAcc, record + kReturnAcc, 1);
    cpu_->SetPc(address);
    stopped_ = false;
    plantedStop_ = false;
    bool stepped = false;
    if (IsBreakAt(address)) {
        // Without the replacement opcode the chip makes no progress: it stops at the same address
        // and reports it plus one again.
        if (!retroValid_) {
            // The planted opcode itself runs: the chip stops again at once.
            Stop(true);
            return true;
        }
        // The real opcode is in the core for just one instruction; then the flash byte goes back.
        // The replacement is used up, so the next return needs a new one.
        cpu_->WriteCode(address, &retro_, 1);
        cpu_->Run(1);
        cpu_->WriteCode(address, &main_[address], 1);
        retroValid_ = false;
        stepped = true;
    }
    // Resuming with the break armed is a single step. An instruction already executed past the
    // breakpoint counts as that step, otherwise two would run.
    if (armed_) {
        if (!stepped) cpu_->Run(1);
        Stop(false);
    } else {
        running_ = true;
    }
    return true;
}

void SimBoard::ReadPc(uint8_t context[kBreakContextBytes]) {
    Log("ReadPc");
    // Reading the PC also moves a running chip on, and may itself find the breakpoint; the stopped
    // test must come after it.
    Advance();
    if (stopped_) {
        std::memcpy(context, context_, kBreakContextBytes);
        return;
    }
    std::memset(context, 0, kBreakContextBytes);
    context[kContextPc] = static_cast<uint8_t>(kPcRunning >> 8);
    context[kContextPc + 1] = static_cast<uint8_t>(kPcRunning);
}

uint8_t SimBoard::Status() {
    Advance();
    // Zero means neither running nor stopped, for example held after EnterIceMode.
    if (!stopped_) return running_ ? kStatusRunning : 0;
    return static_cast<uint8_t>(kStatusStopped | (plantedStop_ ? kStatusPlantedBreak : 0));
}

bool SimBoard::SetClrBp(uint16_t address, uint8_t value) {
    Log("SetClrBp 0x%04X 0x%02X", address, value);
    error_ = kBoardErrNone;
    if (!Cpu()) return false;
    if (chip_.breakpointSlots) {
        // A slot holds one address: a set moves it, a clear at the clear address empties it.
        auto slot = slots_.find(value);
        if (slot != slots_.end()) {
            const uint16_t was = slot->second;
            slots_.erase(slot);
            const bool held =
                std::any_of(slots_.begin(), slots_.end(), [was](const auto &s) { return s.second == was; });
            if (!held && planted_.erase(was)) cpu_->ClearBreakpoint(was);
        }
        if (address == kClearSlotAddress) return true;
        slots_[value] = address;
        planted_.insert(address);
        return cpu_->SetBreakpoint(address);
    }
    // On chips without slots the value decides: the breakpoint opcode plants, any other value
    // clears and is the byte the address shall hold. Planting leaves main_ as it is.
    if (value == kPlantedBreakOpcode) {
        planted_.insert(address);
        return cpu_->SetBreakpoint(address);
    }
    // A breakpoint that also follows from an opcode in the flash stays set in the core.
    if (planted_.erase(address) && !flashBreaks_.count(address)) cpu_->ClearBreakpoint(address);
    if (address < main_.size() && main_[address] != value) {
        main_[address] = value;
        // Flash and core change together, so the core need not be reloaded.
        cpu_->WriteCode(address, &value, 1);
    }
    return true;
}

void SimBoard::SetRetroCode(uint8_t opcode) {
    error_ = kBoardErrNone;
    retro_ = opcode;
    // Stop and the stepping in BreakReturn clear this flag, so the opcode serves one return.
    retroValid_ = true;
}

bool SimBoard::ReadCpu(CpuSpace space, uint32_t address, uint8_t *out, size_t count) {
    Log("ReadCpu %s 0x%04X %zu", kSpaceNames[static_cast<int>(space)], address, count);
    error_ = kBoardErrNone;
    return Cpu() && cpu_->Read(space, address, out, count);
}

bool SimBoard::WriteCpu(CpuSpace space, uint32_t address, const uint8_t *bytes, size_t count) {
    Log("WriteCpu %s 0x%04X %zu", kSpaceNames[static_cast<int>(space)], address, count);
    error_ = kBoardErrNone;
    // The fault fails before the core is touched and leaves the other spaces writable.
    if (space == CpuSpace::Xram && faults_.xramWriteFail) {
        error_ = kBoardErrXram;
        return false;
    }
    return Cpu() && cpu_->Write(space, address, bytes, count);
}

void SimBoard::ReadEmulatorCode(uint16_t address, uint8_t *out, size_t count) const {
    for (size_t i = 0; i < count; ++i) {
        const size_t a = address + i;
        // Reads the stored flash directly: read protection and the read faults do not apply, and
        // the request log does not count it.
        out[i] = a >= main_.size() ? 0xFF : planted_.count(static_cast<uint16_t>(a)) ? kPlantedBreakOpcode : main_[a];
    }
}

bool SimBoard::Advance() {
    // Without a running chip this changes nothing.
    if (!running_ || !cpu_) return running_;
    CpuCore::Stop why = cpu_->Run(kRunChunk);
    if (why == CpuCore::Stop::Breakpoint) {
        Stop(true);
    } else if (why == CpuCore::Stop::Failed) {
        // A failed core stops running without a break context: stopped_ stays false, so
        // BreakReturn refuses until a later stop.
        running_ = false;
        error_ = kBoardErrReadPc;
    }
    return running_;
}

bool SimBoard::CopyPageToXram(uint8_t page) {
    const size_t from = static_cast<size_t>(page) * kE2promPageBytes;
    if (from + kE2promPageBytes > main_.size()) {
        error_ = kBoardErrCode;
        return false;
    }
    // Going through WriteCpu makes the copy count as a logged request and lets the xramWriteFail
    // fault reach it.
    return WriteCpu(CpuSpace::Xram, chip_.workArea, main_.data() + from, kE2promPageBytes);
}

bool SimBoard::CopyXramToPage(uint8_t page) {
    const size_t from = static_cast<size_t>(page) * kE2promPageBytes;
    if (from + kE2promPageBytes > main_.size()) {
        error_ = kBoardErrCode;
        return false;
    }
    uint8_t bytes[kE2promPageBytes];
    // This must succeed before cpu_ is used below: it creates and loads the core if needed.
    if (!ReadCpu(CpuSpace::Xram, chip_.workArea, bytes, sizeof bytes)) return false;
    std::copy(bytes, bytes + sizeof bytes, main_.begin() + static_cast<long>(from));
    // The running core takes the page as it is now, breakpoint opcodes included.
    if (!cpu_->WriteCode(static_cast<uint32_t>(from), bytes, sizeof bytes)) return false;
    // The new page may add or remove breakpoint opcodes. Only this page is scanned, as the rest of
    // the flash is unchanged.
    FollowFlashBreaks(from, kE2promPageBytes);
    return true;
}

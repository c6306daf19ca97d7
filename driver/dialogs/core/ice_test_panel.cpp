/*
 * Carries out the operations of an emulator test panel: they parse hexadecimal input from fields,
 * drive the board through board_ or context_, and mostly leave an outcome and the current mode as
 * text in fields. Press finds a button's method in the IceTestButtons table and checks for a board
 * first, while ReadCode and the file writes make that check themselves. Memory reads share
 * buffer_. ReadPc, Step and GoRun share status_, the context last read from the board, and
 * record_, the registers sent back to it, so their order matters. GoRun also sets rearmBreak_,
 * which makes the next Step set the hardware break again.
 */
#include "dialogs/core/ice_test_panel.h"

#include <chrono>
#include <cstdio>
#include <sstream>
#include <thread>

#include "chipdb/file_utils.h"
#include "context/jorv_info.h"
#include "dialogs/core/project_keys.h"
#include "emulink/break_context.h"

namespace {

constexpr uint32_t kMask8 = 0xFF, kMask16 = 0xFFFF, kMask24 = 0xFFFFFF;
// "15.Erase ROM": this page number erases every page.
constexpr int kEraseAllPages = 0xFF;
// "17.Write HexFile" loads the file into an image of this size and writes with it as flash size.
constexpr size_t kHexImageSize = 0x8000;
constexpr const char *kFlowReadId = "InitialTarget_ReadID";

// Gives upper-case digits with no prefix or leading zeros: 0x8000 becomes "8000" and 0 becomes
// "0". Messages add the "0x" themselves.
std::string HexDigits(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%X", value);
    return text;
}

std::string Outcome(const char *operation, bool ok) { return std::string(operation) + (ok ? " OK" : " Failed"); }

// A length that does not fit the read buffer is refused before the board is asked.
bool FitsBuffer(uint32_t length, std::string &result) {
    // A length equal to the buffer size still fits: 0x20000 passes and 0x20001 is refused. Callers
    // must skip the read on false; the result line is already filled in then.
    if (length <= kIceTestBufferSize) return true;
    result = "Length 0x" + HexDigits(length) + " refused: the read buffer holds 0x" +
             HexDigits(static_cast<uint32_t>(kIceTestBufferSize)) + " bytes";
    return false;
}

} // namespace

const std::vector<ICE_BUTTON> &IceTestButtons() {
    // Built once, on the first call, and then shared by reference. Press looks entries up by id,
    // so the order matters only for display. Numbers 9, 16 and 17 are absent because they have
    // button ids of their own and are called directly.
    static const std::vector<ICE_BUTTON> buttons = {
        {5163, "0.Init", &CIceTestPanel::Init},
        {5167, "Stop", &CIceTestPanel::Stop},
        {5161, "1.EnterICEMode", &CIceTestPanel::EnterIceMode},
        {5164, "2.SetChipReset", &CIceTestPanel::SetChipReset},
        {5165, "3.SetHWBreak", &CIceTestPanel::SetHwBreak},
        {5169, "4.ReadPC", &CIceTestPanel::ReadPc},
        {5171, "5.Step", &CIceTestPanel::Step},
        {5162, "6.ResetNoBreak", &CIceTestPanel::ResetNoBreak},
        {5168, "7.ReadEEProm", &CIceTestPanel::ReadEeprom},
        {5170, "8.WriteCode", &CIceTestPanel::WriteCode},
        {5176, "10.SetCtrlBP", &CIceTestPanel::SetCtrlBp},
        {5177, "11.SetRetroCode", &CIceTestPanel::SetRetroCode},
        {5179, "12.Go/Run", &CIceTestPanel::GoRun},
        {5180, "13.Read IRam", &CIceTestPanel::ReadIram},
        {5181, "14.Write IRam", &CIceTestPanel::WriteIram},
        {5182, "15.Erase ROM (5816)", &CIceTestPanel::EraseRom},
        {5188, "Read XRam", &CIceTestPanel::ReadXram},
        {5189, "Write XRam", &CIceTestPanel::WriteXram},
    };
    return buttons;
}

// The buffer gets its full size here and is never resized, so a read that passed FitsBuffer can
// write straight into it.
CIceTestPanel::CIceTestPanel(CJorvInfo &context) : context_(context), board_(context), buffer_(kIceTestBufferSize, 0) {}

bool CIceTestPanel::HasBoard() {
    // A missing board also overwrites the result line, so this is more than a query.
    if (board_.Present()) return true;
    fields.result = kIceNoBoard;
    return false;
}

// True means the id is in the table, not that the operation worked; it is also returned when the
// board is missing and nothing was run.
bool CIceTestPanel::Press(int id) {
    for (const ICE_BUTTON &button : IceTestButtons())
        if (button.id == id) {
            // "0.Init" goes through the driver context, which reports a missing board itself.
            if (button.run == &CIceTestPanel::Init || HasBoard()) (this->*button.run)();
            return true;
        }
    return false;
}

void CIceTestPanel::RefreshModeText() {
    // The tests are independent: emulator mode wins if both hold, and if neither does the previous
    // text stays.
    if (board_.InWriterMode()) fields.modeText = "Writer mode";
    if (board_.InEmulatorMode()) fields.modeText = "ICE mode";
}

// The status block and the return record have their own offsets, so registers are copied one by
// one rather than as a block. Without withStack the record's stack byte keeps its earlier value.
void CIceTestPanel::CopyStatus(bool withStack) {
    std::memcpy(record_ + kReturnDptr0, status_ + kContextDptr0, 2);
    std::memcpy(record_ + kReturnDptr1, status_ + kContextDptr1, 2);
    record_[kReturnIram11] = status_[kContextIram10];
    record_[kReturnIram12] = status_[kContextIram10 + 1];
    // The record gets a stack pointer 2 below the one read, wrapping within a byte: 0x09 gives
    // 0x07, and 0x01 gives 0xFF.
    if (withStack) record_[kReturnSp] = static_cast<uint8_t>(status_[kContextSp] - 2);
    record_[kReturnDps] = status_[kContextDps];
    record_[kReturnR0] = status_[kContextR0];
    record_[kReturnR1] = status_[kContextR1];
    record_[kReturnPsw] = status_[kContextPsw];
    record_[kReturnAcc] = status_[kContextAcc];
}

bool CIceTestPanel::ReadPcInto(std::string &text) {
    // Fails in two ways: the read itself fails, or it succeeds but the program counter holds the
    // value that marks a running chip. The order matters, as status_ is only looked at after a
    // good read.
    const bool ok = board_.ReadPc(status_) && ContextPc(status_) != kPcRunning;
    text = ok ? HexDigits(ContextPc(status_)) : "ReadPC Failed";
    return ok;
}

// Writer mode is left before the flow step is applied. Neither outcome is looked at here; the
// result line comes from the access that follows.
void CIceTestPanel::EnterIceAccess() {
    board_.LeaveWriterMode();
    context_.FlowControl().ApplyStep(kFlowReadId);
}

std::vector<uint8_t> CIceTestPanel::DataBytes() const {
    std::istringstream pieces(fields.codeData);
    std::vector<uint8_t> bytes;
    // The cast keeps the low byte of each piece, so "1 A5 1FF" gives 01, A5, FF. An empty field
    // gives an empty list, and the write then has a count of 0.
    for (std::string piece; pieces >> piece;) bytes.push_back(static_cast<uint8_t>(ParseHexField(piece)));
    return bytes;
}

// Bytes 0A and FF give "0A FF ", the same blank-separated form that DataBytes reads, so a result
// can be pasted into the data field. The count must not exceed the buffer, which callers ensure
// with FitsBuffer.
std::string CIceTestPanel::ReadResult(bool read, size_t count, const char *failed) const {
    if (!read) return failed;
    std::string list;
    // Room for two digits, the blank and the terminating zero.
    char text[4];
    for (size_t i = 0; i < count; ++i) {
        std::snprintf(text, sizeof text, "%02X ", buffer_[i]);
        list += text;
    }
    return list;
}

void CIceTestPanel::Init() {
    const bool ok = context_.InitTarget() == kTargetDone;
    // A start that did not finish is followed by a stop before the board is used further.
    if (!ok) context_.StopTarget();
    // The ICE type is taken from unICWriteByteDelayTime, cut to one byte, and is set after a
    // failed start too. A chip must be selected, as the pointer is not tested.
    board_.SetChipIceType(static_cast<uint8_t>(context_.Selection().chip->unICWriteByteDelayTime));
    fields.result = ok ? "Init OK" : "Init Failed";
    RefreshModeText();
}

// The result text is fixed and says only that a stop was sent, not how it ended.
void CIceTestPanel::Stop() {
    board_.Stop();
    fields.result = "StopTarget";
    RefreshModeText();
}

// The mode text is refreshed after the operation, not before, because the operation itself can
// change the mode. The simple buttons below follow the same pattern.
void CIceTestPanel::EnterIceMode() {
    fields.result = Outcome("EnterICEMode", board_.EnterIceMode());
    RefreshModeText();
}

void CIceTestPanel::SetChipReset() {
    fields.result = Outcome("SetChipReset", board_.SetChipReset());
    RefreshModeText();
}

// Leaves rearmBreak_ alone, so a Step after GoRun sets the break again even if this button was
// pressed in between.
void CIceTestPanel::SetHwBreak() {
    fields.result = Outcome("SetHWBreak", board_.SetHwBreak());
    RefreshModeText();
}

// Loads status_ and record_ from the chip. GoRun sends both back without reading first, so until
// this or Step has read the chip it would send the zeros they start with.
void CIceTestPanel::ReadPc() {
    ReadPcInto(fields.result);
    CopyStatus(false); // whatever the read's outcome
    RefreshModeText();
}

void CIceTestPanel::Step() {
    // Copies the registers of the previous read, stack byte included, before ReadPcInto overwrites
    // status_. SetBreakReturn below therefore gets the new program counter together with the
    // registers copied here.
    CopyStatus(true);
    // True only after GoRun, which clears the hardware break. If setting it fails, the flag stays
    // set and the next Step tries again.
    if (rearmBreak_) {
        if (!board_.SetHwBreak()) {
            fields.result = "SetHWBreak Failed";
            RefreshModeText();
            return;
        }
        fields.result = "SetHWBreak OK";
        rearmBreak_ = false;
    }
    // The address left in the result line is the one the chip is sent on from, as the program
    // counter is not read again afterwards.
    if (ReadPcInto(fields.result)) {
        // Once the chip has been sent on, record_ takes the registers just read, while its stack
        // byte stays as it was sent.
        if (board_.SetBreakReturn(ContextPc(status_), record_))
            CopyStatus(false);
        else
            fields.result = "SetBreakReturn Failed";
    }
    RefreshModeText();
}

void CIceTestPanel::ResetNoBreak() {
    fields.result = Outcome("ResetNoBreak", board_.ResetNoBreak());
    RefreshModeText();
}

// The board is asked for the low 16 bits of the length, and the same masked count is listed, so
// the result shows only bytes that were requested.
void CIceTestPanel::ReadEeprom() {
    const uint32_t length = ParseHexField(fields.e2Length);
    if (FitsBuffer(length, fields.result)) {
        const bool ok = board_.ReadE2prom(
            buffer_.data(), static_cast<uint16_t>(ParseHexField(fields.e2Address) & kMask24), length & kMask16);
        fields.result = ReadResult(ok, length & kMask16, "ReadE2PROM Failed");
    }
    RefreshModeText();
}

// The one place where the address field, flash size and area are put together for a typed or
// binary-file write; WriteCode passes unchecked as true, WriteBinFile as false. A chip must be
// selected.
bool CIceTestPanel::CodeWrite(const uint8_t *bytes, size_t count, bool unchecked) {
    const uint32_t address = ParseHexField(fields.codeAddress);
    const uint32_t flashSize = context_.Selection().chip->unFlashSize & kMask16;
    const int area = fields.infoArea ? kAreaSecond : kAreaMain;
    return unchecked ? board_.WriteCodeUnchecked(bytes, address, count, flashSize, area)
                     : board_.WriteCode(bytes, address, count, flashSize, area);
}

void CIceTestPanel::WriteCode() {
    const std::vector<uint8_t> bytes = DataBytes();
    EnterIceAccess();
    // The check is on again whatever the outcome: a bypass left set would let later downloads skip
    // the check of the protected bytes.
    const bool ok = CodeWrite(bytes.data(), bytes.size(), true);
    fields.result = Outcome("WriteCodeAnyLen", ok);
    RefreshModeText();
}

// True means the read was tried, even if the board then failed it; the result line tells the two
// apart. False also covers a missing board. The length is not cut to 16 bits here, so up to
// 0x20000 bytes can be asked for.
bool CIceTestPanel::ReadCode() {
    if (!HasBoard()) return false;
    const uint32_t length = ParseHexField(fields.codeLength);
    if (!FitsBuffer(length, fields.result)) {
        RefreshModeText();
        return false;
    }
    EnterIceAccess();
    const bool ok = board_.ReadCode(buffer_.data(), ParseHexField(fields.codeAddress) & kMask16, length,
                                    fields.infoArea ? kAreaSecond : kAreaMain);
    fields.result = ReadResult(ok, length, "ReadCodeAnyLen Failed");
    RefreshModeText();
    return true;
}

bool CIceTestPanel::SaveReadCode(const std::string &path, std::string &notice) const {
    // The length field is parsed again, so a change made since the read changes how much is saved.
    // The limit keeps the write inside the buffer whatever was typed.
    const size_t length = std::min<size_t>(ParseHexField(fields.codeLength), buffer_.size());
    std::string reason;
    if (WriteWholeFile(path, std::string_view(reinterpret_cast<const char *>(buffer_.data()), length), &reason))
        return true;
    notice = context_.Folder().FileNotWrittenText(path, reason);
    return false;
}

// Breakpoint address and data are cut to 16 and 8 bits, the widths the board call takes.
void CIceTestPanel::SetCtrlBp() {
    const bool ok = board_.SetClearBreakpoint(static_cast<uint16_t>(ParseHexField(fields.bpAddress) & kMask24),
                                              static_cast<uint8_t>(ParseHexField(fields.bpData) & kMask8));
    fields.result = Outcome("SetClrBP", ok);
    RefreshModeText();
}

// Takes its byte from the breakpoint data field, which it shares with SetCtrlBp.
void CIceTestPanel::SetRetroCode() {
    fields.result = Outcome("SetRetroCode", board_.SetRetroCode(static_cast<uint8_t>(ParseHexField(fields.bpData))));
    RefreshModeText();
}

void CIceTestPanel::GoRun() {
    // Set before anything can fail: the break may already be cleared when a later step goes wrong,
    // and the next Step must then set it again.
    rearmBreak_ = true;
    // A failure here is only announced; the run goes ahead anyway.
    if (!board_.ClearHwBreak()) context_.ShowMessage("Clear Hardware break Fail!");
    // Sends the chip on from the program counter and registers of the last read, not from freshly
    // read ones.
    if (!board_.SetBreakReturn(ContextPc(status_), record_)) {
        fields.result = "SetBreakReturn Failed!/Set HW Return FAIL!";
        return;
    }
    // Blocks the calling thread for the whole second. A chip still running afterwards reports the
    // running mark instead of an address, which ReadPcInto shows as "ReadPC Failed".
    std::this_thread::sleep_for(std::chrono::milliseconds(kIceTestRunMs));
    ReadPcInto(fields.result);
}

// Only leaves writer mode, without the flow step that code reads apply. The address is cut to one
// byte, so 1FF reads from FF.
void CIceTestPanel::ReadIram() {
    const uint32_t length = ParseHexField(fields.codeLength);
    if (FitsBuffer(length, fields.result)) {
        board_.LeaveWriterMode();
        const bool ok = board_.ReadIram(
            buffer_.data(), static_cast<uint8_t>(ParseHexField(fields.codeAddress) & kMask8), length & kMask16);
        fields.result = ReadResult(ok, length & kMask16, "ReadCodeAnyLen Failed");
    }
    RefreshModeText();
}

// Parses the data field before the board is touched; the start address is cut to one byte, as in
// ReadIram.
void CIceTestPanel::WriteIram() {
    const std::vector<uint8_t> bytes = DataBytes();
    const bool ok =
        board_.WriteIram(bytes.data(), static_cast<uint8_t>(ParseHexField(fields.codeAddress) & kMask8), bytes.size());
    fields.result = Outcome("API_ICE_WriteIRAM", ok);
    RefreshModeText();
}

void CIceTestPanel::EraseRom() {
    const IC_INFO &chip = *context_.Selection().chip;
    // On a chip without page selection nothing is sent and the result line stays as it was.
    if (!chip.IsPageSelectChip()) return;
    const int region = fields.infoArea ? kAreaSecond : kAreaMain;
    if (fields.erasePage == kEraseAllPages) {
        board_.EraseAllPages(region);
        return;
    }
    uint32_t page = static_cast<uint32_t>(fields.erasePage);
    // In the second area the chip's own bits are merged into the page number, then the sum is cut
    // to a byte: page 1 with an OR value of 0x80 gives 0x81.
    if (fields.infoArea) page |= chip.unInfoPageEraseOrValue;
    board_.ErasePage(region, static_cast<uint8_t>(page & kMask8));
}

// The file is read and the length checked before EnterIceAccess, so a refusal leaves the board's
// mode untouched.
void CIceTestPanel::WriteBinFile(const std::string &path) {
    if (!HasBoard()) return;
    // No write reaches past the program buffer: a larger file (or a device) is refused.
    std::string bytes, reason;
    if (!platform::ReadWholeFileUpTo(path, kProgramBufferBytes, bytes, reason)) {
        fields.result = path + " " + reason;
        RefreshModeText();
        return;
    }
    const std::vector<uint8_t> file(bytes.begin(), bytes.end());
    // The length field, not the file size, decides how much is written: with the field at its
    // default of 1, a file of 0x100 bytes has only its first byte sent.
    const uint32_t length = ParseHexField(fields.codeLength);
    // The write sends codeLength bytes of the file: more than the file holds is refused.
    if (length > file.size()) {
        fields.result = "Length 0x" + HexDigits(length) + " refused: the file holds 0x" +
                        HexDigits(static_cast<uint32_t>(file.size())) + " bytes";
        RefreshModeText();
        return;
    }
    EnterIceAccess();
    // Unlike the typed write, this one keeps the check of the protected bytes on.
    const bool ok = CodeWrite(file.data(), length, false);
    fields.result = Outcome("WriteCodeAnyLen", ok);
    if (ok) context_.ShowMessage("Download OK!");
    RefreshModeText();
}

void CIceTestPanel::WriteHexFile(const std::string &path) {
    if (!HasBoard()) return;
    // This is the context's shared code image, not a copy; the loop below reads its ranges and
    // data after the download image has been prepared.
    CCodeImage &image = context_.CodeImage();
    context_.FlashCtrl().PrepareDownloadImage(path, kHexImageSize, true);
    for (const AddressRange &range : image.ranges) {
        // Writer mode is left and its entry enabled again before each range, not just once before
        // the loop.
        board_.LeaveWriterMode();
        board_.EnableWriterModeEntry(true);
        // The bounds test comes first, so a range past the image is never passed on: in an image
        // of 0x8000 bytes, start 0x7FF0 with length 0x20 ends at 0x8010 and is refused.
        if (range.start + range.length > image.data.size() ||
            !board_.WriteCode(image.data.data() + range.start, range.start & kMask16, range.length & kMask16,
                              kHexImageSize, kAreaMain)) {
            // The first failure ends the download; ranges written before it stay on the chip.
            context_.ShowMessage("Download Failed!");
            return;
        }
    }
    context_.ShowMessage("Download OK!");
    RefreshModeText();
}

// Uses the same address and length fields and the same buffer as the code read, so saving after
// this stores external-RAM bytes. The count is cut to 16 bits for both the request and the
// listing.
void CIceTestPanel::ReadXram() {
    const uint32_t length = ParseHexField(fields.codeLength);
    if (FitsBuffer(length, fields.result)) {
        const bool ok = board_.ReadXram(
            buffer_.data(), static_cast<uint16_t>(ParseHexField(fields.codeAddress) & kMask16), length & kMask16);
        fields.result = ReadResult(ok, length & kMask16, "ReadXRAM Failed");
    }
}

// Address and byte count are each cut to 16 bits, so at most 0xFFFF of the typed bytes are sent.
void CIceTestPanel::WriteXram() {
    const std::vector<uint8_t> bytes = DataBytes();
    EnterIceAccess();
    const bool ok = board_.WriteXramUnchecked(
        bytes.data(), static_cast<uint16_t>(ParseHexField(fields.codeAddress) & kMask16), bytes.size() & kMask16);
    fields.result = Outcome("WriteCodeAnyLen", ok);
    RefreshModeText();
}

void CIceTestPanel::SetInfoArea(bool checked) {
    fields.infoArea = checked;
    // Clearing the box changes only the area; whatever is in the data field stays.
    if (!checked) return;
    const uint32_t id = context_.Selection().chip->unCHIP_ID;
    char text[16];
    // Lists the ID from its highest byte down: 0x123456 gives "12 34 56". DataBytes reads this
    // form, so pressing WriteCode next writes those three bytes to the second area.
    std::snprintf(text, sizeof text, "%02X %02X %02X", (id >> 16) & kMask8, (id >> 8) & kMask8, id & kMask8);
    fields.codeData = text;
}

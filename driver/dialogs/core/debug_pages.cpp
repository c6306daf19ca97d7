/*
 * Carries out the actions of the engineering pages on the driver context; the pages pass in values
 * and show the results. Switches go through one table that says where each is kept. Flow-step
 * clicks change an edit copy, which becomes active on a save. The ROM and download actions apply a
 * named flow step, drive a CBoardSession and answer with a success flag and a message. The
 * test-image generator writes a HEX file and hands it to the burn-file conversion, which, like the
 * burn-file reader, refills the context's shared code image and changes the chip's configuration
 * bytes.
 */
#include "dialogs/core/debug_pages.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <vector>

#include "chipdb/file_utils.h"
#include "chipdb/option_table.h"
#include "chipdb/shared_blocks.h"
#include "context/board_session.h"
#include "context/jorv_info.h"
#include "context/project_settings.h"
#include "dialogs/core/project_keys.h"
#include "emulink/burn_maker.h"

namespace {

// Ends the whole process, since abort does not return. It is meant for states that only a
// programming mistake can produce, not for bad input.
[[noreturn]] void InternalError(const char *where, int value) {
    std::fprintf(stderr, "RQ36Ui: internal error: %s %d\n", where, value);
    std::abort();
}

// Where a switch lives: its project settings key, written by the page at once or saved by the
// driver context with its project state.
struct SWITCH_INFO {
    DebugSwitch which;
    std::optional<ProjectKey> key; // none: the updater switch
    bool atOnce;                   // the page writes the key when the switch changes
};

// Every DebugSwitch value needs a row here, because a lookup that finds none aborts. A row with
// atOnce set must also have a key: the code that reads or writes the project file dereferences the
// key without testing it.
const SWITCH_INFO kSwitches[] = {
    {DebugSwitch::LogFile, ProjectKey::Log, true},
    {DebugSwitch::LogDriver, ProjectKey::LogDriver, true},
    {DebugSwitch::MakeAllJorv, ProjectKey::MakeAllJorv, true},
    {DebugSwitch::PageLockEnable, ProjectKey::PageLock, true},
    {DebugSwitch::ShowFrcf, ProjectKey::ShowIrcf, false},
    {DebugSwitch::MsgBeforeDownload, ProjectKey::MsgBeforeDownload, false},
    {DebugSwitch::MsgBeforeReadCode, ProjectKey::MsgBeforeReadCode, false},
    {DebugSwitch::UnlockPlusErase, ProjectKey::UnlockPlusErase, false},
    {DebugSwitch::ForceErase, ProjectKey::ForceErase, false},
    {DebugSwitch::WriteOneByte, ProjectKey::WriteOneByte, false},
    {DebugSwitch::SkipReadId, ProjectKey::SkipReadId, true},
    {DebugSwitch::ShowUpdater, std::nullopt, false},
    {DebugSwitch::SkipReadSfr, ProjectKey::SkipReadSfr, false},
    {DebugSwitch::SkipReadXram, ProjectKey::SkipReadXram, false},
    {DebugSwitch::SkipReadPc, ProjectKey::SkipReadPc, false},
    {DebugSwitch::Skip33To3ACheck, ProjectKey::Skip33To3ACheck, false},
    {DebugSwitch::SkipCodeEndCheck, ProjectKey::SkipCodeEndCheck, false},
    {DebugSwitch::PageLock12K, ProjectKey::PageLock12K, true},
};

const SWITCH_INFO &InfoOf(DebugSwitch which) {
    for (const SWITCH_INFO &info : kSwitches)
        if (info.which == which) return info;
    InternalError("debug switch", static_cast<int>(which));
}

// The driver-context member of a switch kept there (const or not, as the context): its key's
// on-off field of the project settings, or the make-all switch; null for the ones that have none.
template <typename Context> auto MemberOf(Context &context, DebugSwitch which)
    -> decltype(&context.Project().m_bMakeAllChips) {
    // The make-all flag sits in the project object itself, not in its settings, so no pointer to a
    // settings member can reach it and it is answered before the table is asked.
    if (which == DebugSwitch::MakeAllJorv) return &context.Project().m_bMakeAllChips;
    const SWITCH_INFO &info = InfoOf(which);
    if (!info.key) return nullptr;
    // The field of a key is a variant, and get_if gives null when it holds something other than a
    // bool member. A non-null result points to a pointer to member, hence the double dereference
    // below: one star to fetch it, one to apply it to the settings.
    const auto *field = std::get_if<bool PROJECT_SETTINGS::*>(&KeyOf(*info.key).field);
    return field ? &(context.Project().settings.**field) : nullptr;
}

// A project-file key read as a decimal number (a missing key or file gives 0).
int ReadDecimalKey(const CJorvInfo &context, ProjectKey key) {
    // The string starts empty and atoi turns empty or non-numeric text into 0, so the result of
    // the read needs no test of its own.
    std::string value;
    ReadSettingsKey(context.ProjectStateFile(), key, value);
    return std::atoi(value.c_str());
}

// Null when there is no shared state block; the caller must test it before writing.
uint8_t *ShowUpdaterByte(CJorvInfo &context) {
    uint8_t *block = context.SharedState().StateBlock();
    return block ? block + kShowUpdaterByte : nullptr;
}

// Only a regular file counts, so a directory fails here even though stat succeeds on it. On
// failure `size` keeps its old value.
bool FileSize(const std::string &path, uint64_t &size) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    size = static_cast<uint64_t>(st.st_size);
    return true;
}

bool ReadWholeFile(const std::string &path, std::string &out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// The generator's buffer: the largest image the page makes.
constexpr uint32_t kTestImageBufferBytes = 0x20000;
constexpr uint32_t kHexRecordBytes = 16;
constexpr size_t kIdDumpBytes = 32, kIdDumpLine = 16;
// The Intel HEX end record: no data bytes, address 0000, type 01. Its checksum FF brings the sum
// of the record's bytes to 0x100, which is zero in the low byte.
constexpr const char *kHexEndLine = ":00000001FF\n";
// The burn-file options of a conversion: the code-range checks with the side files.
constexpr unsigned kConvertBurnFlags = 6;

} // namespace

bool DebugSwitchOnOpen(const CJorvInfo &context, DebugSwitch which) {
    const SWITCH_INFO &info = InfoOf(which);
    if (which == DebugSwitch::ShowFrcf || which == DebugSwitch::ShowUpdater) return false;
    if (info.atOnce) {
        // This switch is taken from the context instead of the file, because the key's text holds
        // the inverse and the plain decimal reading below would show the box the wrong way round.
        if (which == DebugSwitch::PageLock12K) return context.Project().settings.pageLock12K;
        return ReadDecimalKey(context, *info.key) != 0;
    }
    // MemberOf must not give null here. The switches that reach this line are the ones saved with
    // the project state, and a new one needs a bool settings field behind its key.
    return *MemberOf(context, which);
}

// Stores the number as read, so a key of 2 stays 2 in the context, while a click on the switch
// stores only 1 or 0.
int TakeSkipReadId(CJorvInfo &context) {
    context.Project().settings.DBG_SKIP_READ_ID = ReadDecimalKey(context, ProjectKey::SkipReadId);
    return context.Project().settings.DBG_SKIP_READ_ID;
}

void SetDebugSwitch(CJorvInfo &context, DebugSwitch which, bool on) {
    const SWITCH_INFO &info = InfoOf(which);
    // Switches without a bool member are passed over here; the cases below handle those that act
    // on something else. The log switches take effect at once through their log objects.
    if (bool *member = MemberOf(context, which)) *member = on;
    switch (which) {
    case DebugSwitch::LogFile: context.Log(kMainLog).Enable(on); break;
    case DebugSwitch::LogDriver: context.Log(kDriverLog).Enable(on); break;
    case DebugSwitch::SkipReadId: context.Project().settings.DBG_SKIP_READ_ID = on ? 1 : 0; break;
    case DebugSwitch::ShowUpdater:
        if (uint8_t *byte = ShowUpdaterByte(context)) *byte = on ? 1 : 0;
        break;
    default: break;
    }
    if (!info.atOnce) return;
    // For an inverse key the file gets the opposite of the box: on writes "0" and off writes "1".
    // The context member set above keeps the box's own sense.
    const bool keyValue = KeyOf(*info.key).kind == KeyKind::InverseFlag ? !on : on;
    WriteProjectKey(context, *info.key, keyValue ? "1" : "0");
}

FLOW_BOX_STATE FlowBoxState(const FLOW_ITEM &step, FlowBox box) {
    FLOW_BOX_STATE s;
    // The Enable box stays usable on a disabled step, as otherwise the step could never be
    // switched on again.
    s.enabled = box == FlowBox::Enable || step.enable;
    switch (box) {
    case FlowBox::Enable: s.checked = step.enable; break;
    case FlowBox::SetIceType: s.checked = step.changeHardwareReset; break;
    case FlowBox::EnterWriterMode: s.checked = step.enterWriterMode; break;
    case FlowBox::HardwareReset: s.checked = step.hardwareReset; break;
    case FlowBox::SoftwareReset: s.checked = step.softwareReset; break;
    case FlowBox::ForceIceMode: s.checked = step.forceEmulatorMode; break;
    case FlowBox::DelayHardwareReset:
        s.checked = step.delayedHardwareReset;
        // Only the enabled state depends on the other box. With "Set ICE Type" cleared, a stored
        // delay flag still shows as checked but cannot be clicked.
        s.enabled = step.enable && step.changeHardwareReset;
        break;
    }
    return s;
}

// Works on a copy of the step and stores it back, touching flow.edit only; the active steps keep
// their values until SaveFlowSteps. Each box changes just its own field, so clearing Enable keeps
// the step's other choices for when it is enabled again.
bool EditFlowStep(CFlowControl &flow, size_t index, FlowBox box, bool on) {
    if (index >= flow.edit.size()) return false;
    FLOW_ITEM step = flow.edit[index];
    switch (box) {
    case FlowBox::Enable: step.enable = on; break;
    case FlowBox::SetIceType: step.changeHardwareReset = on; break;
    case FlowBox::EnterWriterMode: step.enterWriterMode = on; break;
    case FlowBox::HardwareReset: step.hardwareReset = on; break;
    case FlowBox::SoftwareReset: step.softwareReset = on; break;
    case FlowBox::ForceIceMode: step.forceEmulatorMode = on; break;
    case FlowBox::DelayHardwareReset: step.delayedHardwareReset = on; break;
    }
    flow.edit[index] = step;
    return true;
}

void ResetFlowSteps(CFlowControl &flow) {
    flow.edit = flow.defaults;
    flow.steps = flow.defaults;
}

bool SaveFlowSteps(CJorvInfo &context, std::string &path, std::string &failure) {
    CFlowControl &flow = context.FlowControl();
    // The edits become active before the file is written, so they stay in force for this session
    // even when the save fails and false is returned.
    flow.steps = flow.edit;
    // Named after the chip as the host gave it, whatever option file the chip list names.
    path = context.OptionFilePath(context.Selection().name);
    struct stat st;
    // The mask drops the file-type bits that st_mode also carries, then owner read and write are
    // added: 0444 becomes 0644. A file that does not exist yet is left to the save.
    if (::stat(path.c_str(), &st) == 0) ::chmod(path.c_str(), (st.st_mode & 07777) | S_IRUSR | S_IWUSR);
    return flow.SaveToChipXml(path, &failure);
}

// The chip ID is checked only after the target has started, as || stops at the first failure. On
// success the session stays open for ReadRomToFile, which stops it.
bool OpenRomSession(CJorvInfo &context) {
    if (context.InitTarget() != kTargetDone || !context.FlashCtrl().CheckChipId()) {
        context.StopTarget();
        return false;
    }
    return true;
}

// Expects the session that OpenRomSession left running, and a selected chip, whose record is
// dereferenced at once. Writer mode is left before the flow step and the read. The target is
// stopped before the result is looked at, so neither a failed read nor a failed file write leaves
// it running.
BOARD_ACTION_RESULT ReadRomToFile(CJorvInfo &context, const std::string &path) {
    const IC_INFO &chip = *context.Selection().chip;
    CBoardSession board(context);
    board.LeaveWriterMode();
    context.FlowControl().ApplyStep("Test_ReadRom");
    std::string bytes(chip.unFlashSize, static_cast<char>(0xFF));
    const bool read = board.ReadCode(reinterpret_cast<uint8_t *>(bytes.data()), 0, bytes.size(), kAreaMain);
    context.StopTarget();
    if (!read) return {false, "Read Rom Failed!"};
    std::string reason;
    if (!WriteWholeFile(path, bytes, &reason))
        return {false, "Read Rom Failed!\n" + context.Folder().FileNotWrittenText(path, reason)};
    return {true, "Read Rom OK"};
}

BOARD_ACTION_RESULT WriteRomFromFile(CJorvInfo &context, const std::string &path) {
    const IC_INFO &chip = *context.Selection().chip;
    uint64_t size = 0;
    std::string bytes;
    if (!FileSize(path, size) || !ReadWholeFile(path, bytes)) return {false, "Cannot read " + path};
    // Compared in 64 bits, so a file of 4 GB or more cannot wrap round to a size that seems to
    // fit.
    if (size > chip.unFlashSize) {
        char text[160];
        std::snprintf(text, sizeof text, "The file is larger than the flash (0x%llX > 0x%X bytes)",
                      static_cast<unsigned long long>(size), chip.unFlashSize);
        return {false, text};
    }
    if (context.InitTarget() != kTargetDone) {
        context.StopTarget();
        // The empty text means the page has no message to show for a failed start.
        return {false, ""};
    }
    CBoardSession board(context);
    context.FlowControl().ApplyStep("InitialTarget_ReadID");
    board.LeaveWriterMode();
    board.SetChipIceType(0);
    board.EnableWriterModeEntry(true);
    const uint8_t *data = reinterpret_cast<const uint8_t *>(bytes.data());
    BOARD_ACTION_RESULT result{true, "Write Rom OK"};
    // An empty file passes no data to the board: both branches are skipped and the session is only
    // opened and stopped.
    if (!bytes.empty() && !board.WriteCode(data, 0, bytes.size(), chip.unFlashSize, kAreaMain)) {
        result = {false, "Write Rom Failed!"};
    } else if (!bytes.empty()) {
        std::vector<uint8_t> back(bytes.size(), 0);
        // Writer mode is left again before the read-back, the same order as in ReadRomToFile. The
        // comparison covers just the file's length; flash beyond it is not looked at.
        board.LeaveWriterMode();
        if (!board.ReadCode(back.data(), 0, back.size(), kAreaMain) || !std::equal(back.begin(), back.end(), data))
            result = {false, "Verify Failed!"};
    }
    context.StopTarget();
    return result;
}

BOARD_ACTION_RESULT DownloadHexBare(CJorvInfo &context, const std::string &path, bool erase) {
    const IC_INFO &chip = *context.Selection().chip;
    CBoardSession board(context);
    // The image and the erase cover the chip's flash.
    const uint32_t imageSize = chip.unFlashSize;
    context.FlowControl().ApplyStep("Test_ReadRom");
    board.Connect();
    const bool loaded =
        path.empty() ? context.FlashCtrl().PrepareDownloadImage(context.Project().m_strProjectBase, imageSize, false)
                     : context.FlashCtrl().PrepareDownloadImage(path, imageSize, true);
    if (!loaded) return {false, ""};
    board.LeaveWriterMode();
    board.SetChipIceType(0);
    board.EnableWriterModeEntry(true);
    if (erase) {
        // The erase is done by programming zeros over the whole flash, from address 0 up to the
        // flash size, before any range of the image is written.
        const std::vector<uint8_t> zeros(imageSize, 0);
        if (!board.WriteCode(zeros.data(), 0, imageSize, chip.unFlashSize, kAreaMain)) return {false, "Erase Failed!"};
    }
    // Only the ranges recorded for the loaded image are programmed. Each start serves both as
    // offset into the image data and as flash address, so the two must stay aligned. For a range
    // starting at 0x100 with length 0x40, the bytes data[0x100] to data[0x13F] go to the same
    // addresses. Writer mode is left and its entry enabled afresh for each range.
    for (const AddressRange &range : context.CodeImage().ranges) {
        board.LeaveWriterMode();
        board.EnableWriterModeEntry(true);
        if (!board.WriteCode(context.CodeImage().data.data() + range.start, range.start, range.length, imageSize,
                             kAreaMain))
            return {false, "Download Failed!"};
    }
    // A board lost at the final reset left the program unstarted: no success.
    if (!board.End()) return {false, "Download Failed!"};
    return {true, "Download Successful!"};
}

std::string IdDumpText(const std::vector<uint8_t> &info) {
    std::string text;
    for (size_t i = 0; i < kIdDumpBytes && i < info.size(); ++i) {
        // Two digits, a space and the terminator fill the four bytes exactly. A full dump is 32 *
        // 3 + 2 = 98 characters; a shorter vector just ends the text early.
        char byte[4];
        std::snprintf(byte, sizeof byte, "%02X ", info[i]);
        text += byte;
        if (i + 1 == kIdDumpLine) text += "\r\n";
    }
    return text;
}

uint32_t TestImageLimit(const CJorvInfo &context) {
    const uint32_t flash = context.Selection().chip->unFlashSize;
    // A flash size of 0 counts as the full buffer, which also keeps the subtraction from wrapping.
    // A flash of 0x10000 bytes gives 0xFFFF, one of 0x40000 gives 0x1FFFF.
    return std::min(kTestImageBufferBytes, flash == 0 ? kTestImageBufferBytes : flash) - 1;
}

BOARD_ACTION_RESULT CreateTestImage(CJorvInfo &context, uint32_t codeEnd, TestFill fill, unsigned seed,
                                    const std::tm &now) {
    const uint32_t limit = TestImageLimit(context);
    if (codeEnd > limit) {
        char text[120];
        std::snprintf(text, sizeof text, "Code End 0x%X is past the last address 0x%X", codeEnd, limit);
        return {false, text};
    }
    // The limit check above keeps codeEnd + 1 from overflowing. The generator is seeded from the
    // argument, so the same seed and Code End give the same random image.
    std::string image(codeEnd + 1, '\0');
    std::minstd_rand random(seed);
    for (char &byte : image)
        byte = static_cast<char>(fill == TestFill::Full0xFF ? 0xFF : fill == TestFill::Full0 ? 0x00 : random() & 0xFF);
    const std::string folder = context.Project().m_strProjectBaseFolder;
    // The HEX file holds an even count of bytes: an even Code End leaves its last byte out.
    const uint32_t n = (codeEnd + 1) & ~1u;
    std::string hex;
    const auto *bytes = reinterpret_cast<const uint8_t *>(image.data());
    // The last record is shortened to what is left. Code End 0x13 gives n = 0x14, a record of 16
    // bytes and one of 4; Code End 0x10 gives 17 bytes in the binary file but n = 0x10, a single
    // full record.
    for (uint32_t at = 0; at < n; at += kHexRecordBytes)
        CBurnFileMaker::WriteHexRecord(hex, bytes + at, at, std::min(kHexRecordBytes, n - at));
    hex += kHexEndLine;
    const std::string randomHex = folder + "_random.hex";
    // Each file whole or the run stops: a HEX file left from an earlier run must never be
    // converted as this one.
    const std::pair<std::string, const std::string &> outputs[] = {
        {folder + "_random.bin", image}, {randomHex, hex}, {context.Project().m_strProjectBase + ".hex", hex}};
    for (const auto &[path, text] : outputs) {
        std::string reason;
        if (!WriteWholeFile(path, text, &reason)) return {false, context.Folder().FileNotWrittenText(path, reason)};
    }
    std::string made;
    // Default CONFIG_WORDS has `set` false, so the configuration bytes are taken from the
    // generated image itself.
    if (!ConvertHexToJorv(context, randomHex, CONFIG_WORDS(), now, made)) return {false, ""};
    return {true, ""};
}

std::string TimeStampedBase(const std::string &hexPath, const std::tm &now) {
    const size_t dot = hexPath.rfind('.');
    const size_t slash = hexPath.rfind('/');
    // A dot counts as an extension only after the last slash. "/p/demo.hex" loses ".hex" before
    // the stamp is added, while "/a.b/demo" is kept whole, since its dot belongs to a folder.
    const bool hasDot = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    char stamp[32];
    // std::tm counts years from 1900 and months from 0, hence the two additions.
    std::snprintf(stamp, sizeof stamp, "_%04d%02d%02d%02d%02d%02d", now.tm_year + 1900, now.tm_mon + 1, now.tm_mday,
                  now.tm_hour, now.tm_min, now.tm_sec);
    return (hasDot ? hexPath.substr(0, dot) : hexPath) + stamp;
}

bool ConvertHexToJorv(CJorvInfo &context, const std::string &hexPath, const CONFIG_WORDS &words, const std::tm &now,
                      std::string &made) {
    IC_INFO &chip = *context.Selection().chip;
    const std::string base = TimeStampedBase(hexPath, now);
    made = base + ".jorv";
    CBurnFileMaker &maker = context.BurnFileMaker();
    maker.useContextImage = true;
    // The size is stored in the chip record, so it outlasts this call. With flash 0x8000 and
    // information area 0x200, an option address of 0x8100 gives 0x8200, and one of 0x7FF0, inside
    // the flash, gives 0x8001.
    chip.unImageSize = chip.unOPT_SADDR > chip.unFlashSize ? chip.unFlashSize + chip.unINFO_SIZE : chip.unFlashSize + 1;
    CCodeImage &image = context.CodeImage();
    image.Allocate(chip.unImageSize != 0 ? chip.unImageSize : chip.unFlashSize);
    if (image.LoadBurnFile(hexPath, chip.unFlashSize, false, true) == IMAGE_NOT_READ) {
        context.ReportDriverMessage("Cannot read " + hexPath +
                                    (image.ErrorText().empty() ? "" : "\n" + image.ErrorText()));
        return false;
    }
    if (!words.set) {
        LoadConfigFromImage(image.data.data(), image.data.size(), chip, kConfigImageMode);
    } else if (chip.unIAPADDR == 1) {
        chip.byCfg[0] = static_cast<uint8_t>(words.a);
        chip.byCfg[1] = static_cast<uint8_t>(words.b);
        chip.byCfg[2] = static_cast<uint8_t>(words.b >> 8);
    } else {
        chip.byCfg[0] = static_cast<uint8_t>(words.a);
        chip.byCfg[1] = static_cast<uint8_t>(words.a >> 8);
        chip.byCfg[2] = static_cast<uint8_t>(words.b);
        chip.byCfg[3] = static_cast<uint8_t>(words.b >> 8);
    }
    // The maker derives its side files from the project base: the time-stamped one while it runs,
    // so the project's own settings and outputs stay where they are.
    const std::string projectBase = context.Project().m_strProjectBase;
    // Nothing may return between this line and the restoring one, or the project would go on under
    // the time-stamped name. The result is therefore kept and tested after the restore.
    context.Project().m_strProjectBase = base;
    const int result = maker.MakeBurnFile(chip, made, base, kConvertBurnFlags);
    context.Project().m_strProjectBase = projectBase;
    maker.useContextImage = false;
    return result == kBurnMade;
}

bool ReadBurnFile(CJorvInfo &context, const std::string &path, std::vector<uint8_t> &image) {
    IC_INFO &chip = *context.Selection().chip;
    CCodeImage &code = context.CodeImage();
    context.BurnFileMaker().useContextImage = true;
    code.Allocate(chip.unFlashSize + chip.unINFO_SIZE);
    if (code.LoadBurnFile(path, chip.unFlashSize, true, false) == IMAGE_NOT_READ) {
        context.ReportDriverMessage("Cannot read " + path + (code.ErrorText().empty() ? "" : "\n" + code.ErrorText()));
        // On this path the caller's `image` is unchanged, but the context's code image has already
        // been allocated anew for the load.
        return false;
    }
    image = code.data;
    LoadConfigFromImage(code.data.data(), code.data.size(), chip, kConfigImageMode);
    // Must follow the configuration load above: the option choices are decoded from the byCfg
    // bytes which that call has just taken from the image.
    chip.DecodeOptionSelections(chip.byCfg, chip.nOptSel);
    context.Project().settings.SKIP_33TO3A_CHECK = true;
    return true;
}

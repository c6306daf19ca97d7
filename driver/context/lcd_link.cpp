#include "context/lcd_link.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "chipdb/file_utils.h"
#include "chipdb/ini_file.h"
#include "chipdb/text_format.h"
#include "context/jorv_info.h"

namespace {

constexpr uint32_t kLcdAddressBase = 0xF000;
constexpr int kWindowPollMs = 10;
constexpr int kMsPerSecond = 1000;
// Random ticks tried for a set of block names that no other block has: a 31-bit number taken
// sixteen times in a row is beyond chance.
constexpr int kTickAttempts = 16;

// The editor's two failures, in the user's language; the English texts stand in for a message file
// that lacks them.
constexpr const char *kNotStartedKey = MessageKey("LcdEditorNotStarted");
constexpr const char *kNotStartedText = "The LCD editor %s cannot be started (%s), so debugging did not start. "
                                        "Install the editor there, or switch off \"show LCD in debug\" on the "
                                        "LCD page of the settings.";
constexpr const char *kNoAnswerKey = MessageKey("Timeout_Msg_SetFileMapDate");
constexpr const char *kNoAnswerText = "The LCD editor %s did not answer within %d seconds, so debugging did not "
                                      "start. Close the editor and start debugging again, or switch off \"show "
                                      "LCD in debug\" on the LCD page of the settings.";

// An editor that ends before its first answer: its end told, not a wait it never had.
constexpr const char *kEndedText = "The LCD editor %s ended (%s) before it answered, so debugging did not start. "
                                   "Check the editor, or switch off \"show LCD in debug\" on the LCD page of the "
                                   "settings.";

// How a child ended, from its wait status.
std::string EndOf(int status) {
    if (status != platform::ChildReaper::kStatusUnknown && WIFEXITED(status))
        return "exit status " + std::to_string(WEXITSTATUS(status));
    if (status != platform::ChildReaper::kStatusUnknown && WIFSIGNALED(status))
        return "signal " + std::to_string(WTERMSIG(status));
    return "its end unknown";
}

bool EndsWithLcd(const std::string &name) {
    const std::string upper = UpperCase(name);
    return upper.size() >= 4 && upper.compare(upper.size() - 4, 4, ".LCD") == 0;
}

} // namespace

CLcdEditorLink::CLcdEditorLink(CJorvInfo &context, LCD_LINK_TIMING timing) : context_(context), timing_(timing) {}

std::string CLcdEditorLink::ChipInfoText() const {
    const IC_INFO &chip = *context_.Selection().chip;
    char numbers[96];
    std::snprintf(numbers, sizeof numbers, ";%d;%d;%d;%d;", chip.byLCD_SEG, chip.byLCD_COM,
                  static_cast<int>(chip.unLCD_ADDR - kLcdAddressBase),
                  chip.unLCD_ADDR1 ? static_cast<int>(chip.unLCD_ADDR1 - kLcdAddressBase) : 0);
    return context_.Selection().name + numbers;
}

void CLcdEditorLink::Pause() const { std::this_thread::sleep_for(std::chrono::milliseconds(timing_.pauseMs)); }

void CLcdEditorLink::Post(LcdMessage number, uint64_t wParam) const {
    platform::PostWindowMessage(windows_.Made(), kLcdEditorTitle, {number, 0, wParam, 0});
}

bool CLcdEditorLink::EditorOpen() const { return platform::WindowExists(windows_.Made(), kLcdEditorTitle); }

bool CLcdEditorLink::PutText(LcdBlock block, const std::string &text, bool terminator) {
    if (text.size() > kLcdTextRoom) {
        context_.ShowMessage("The path does not fit the LCD editor's block (" + std::to_string(kLcdTextRoom) +
                             " bytes): " + text);
        return false;
    }
    uint8_t *view = blocks_[block].Data();
    if (!view) return true; // a block that could not be made stays empty; the exchange goes on
    const uint32_t length = static_cast<uint32_t>(text.size());
    std::memcpy(view, &length, sizeof length);
    std::memcpy(view + 4, text.data(), text.size());
    if (terminator) view[4 + text.size()] = 0;
    return true;
}

void CLcdEditorLink::EnsureLcdFile(const std::string &file) const {
    if (::access(file.c_str(), F_OK) == 0) return;
    // The editor is still told the name: it can make the file itself once there is room.
    std::string why;
    if (!WriteWholeFile(file, context_.Selection().name + "\n", &why))
        context_.ShowMessage(file + " cannot be written: " + why);
}

bool CLcdEditorLink::EditorRunning(int &pid) const {
    std::string saved;
    ReadSettingsKeyEx(context_.ProjectStateFile(), ProjectKey::LcdWindow, saved);
    pid = static_cast<int>(std::strtol(saved.c_str(), nullptr, 16));
    return pid > 0 && ::kill(pid, 0) == 0 && EditorOpen();
}

bool CLcdEditorLink::StartEditor(const std::string &lcdFile, int &pid) {
    const std::string program = context_.ChipDataPath() + kLcdEditorProgram;
    const std::string &folder = EditorFolder();
    const pid_t child = folder.empty() ? -1
                                       : editors_.Start(program, {program, lcdFile}, nullptr,
                                                        {std::string(platform::kWindowFolderVariable) + "=" + folder});
    if (child <= 0) {
        const std::string why = folder.empty() ? "no private folder for its window" : std::strerror(errno);
        context_.ShowMessage(FormatChecked(context_.MessageTextOr(kNotStartedKey, kNotStartedText), {program, why}));
        return false;
    }
    pid = child;
    // A program just started opens its window a moment later: the first exchange waits for it as
    // long as for the editor's first answer, unless the editor ends first.
    int status = 0;
    for (int waited = 0; !EditorOpen() && !editors_.Ended(child, status) && waited < timing_.firstReplyMs;
         waited += kWindowPollMs)
        std::this_thread::sleep_for(std::chrono::milliseconds(kWindowPollMs));
    return true;
}

bool CLcdEditorLink::GiveUpOnEditor(int pid, bool started) {
    const std::string program = context_.ChipDataPath() + kLcdEditorProgram;
    int status = 0;
    if (started && editors_.Ended(pid, status)) {
        context_.ShowMessage(FormatChecked(kEndedText, {program, EndOf(status)}));
        return false;
    }
    context_.ShowMessage(
        FormatChecked(context_.MessageTextOr(kNoAnswerKey, kNoAnswerText),
                      {program, static_cast<int64_t>((timing_.firstReplyMs + kMsPerSecond - 1) / kMsPerSecond)}));
    // The editor this session started waits for a session that did not start: it is ended.
    if (started) ::kill(pid, SIGTERM);
    return false;
}

int CLcdEditorLink::MakeBlocks(int savedTick) {
    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int> ticks(1, INT_MAX);
    for (int attempt = 0; attempt < kTickAttempts; ++attempt) {
        const int tick = attempt == 0 && savedTick > 0 ? savedTick : ticks(random);
        bool taken = false;
        std::vector<std::string> refusals;
        for (int b = 0; b < kLcdBlockCount && !taken; ++b) {
            if (blocks_[b].CreateNew(LcdBlockName(static_cast<LcdBlock>(b), tick), kLcdBlockSize)) continue;
            taken = blocks_[b].NameTaken();
            if (!taken) refusals.push_back(blocks_[b].Refusal());
        }
        if (taken) {
            // Another session's block (or one a killed run left) has the name: none of this tick's
            // blocks is used.
            for (platform::SharedBlock &block : blocks_) block.Close();
            continue;
        }
        // A block that cannot be made stays empty, with a notice; the exchange goes on.
        for (const std::string &refusal : refusals) context_.ShowMessage(refusal);
        return tick;
    }
    return 0;
}

bool CLcdEditorLink::OpenLcdEditor(const std::string &patPath, const std::string &lcdFile) {
    int pid = 0;
    const bool running = EditorRunning(pid);
    if (!running && !StartEditor(lcdFile, pid)) return false;
    int status = 0;
    if (!running && editors_.Ended(pid, status)) return GiveUpOnEditor(pid, true);
    if (firstExchange_ == 0) {
        std::string saved;
        ReadSettingsKeyEx(context_.ProjectStateFile(), ProjectKey::LcdTick, saved);
        char *end = nullptr;
        const long savedTick = std::strtol(saved.c_str(), &end, 10);
        const int tick = MakeBlocks(running && !saved.empty() && *end == '\0' && savedTick > 0 && savedTick <= INT_MAX
                                        ? static_cast<int>(savedTick)
                                        : 0);
        if (tick == 0) {
            context_.ShowMessage("The LCD editor's shared blocks cannot be made: the names of " +
                                 std::to_string(kTickAttempts) + " ticks tried were all taken");
            return false;
        }
        Pause();
        char text[32];
        std::snprintf(text, sizeof text, "%x", pid);
        WriteProjectKey(context_, ProjectKey::LcdWindow, text);
        WriteProjectKey(context_, ProjectKey::LcdTick, std::to_string(tick));
        if (!platform::SendWindowMessage(windows_.Made(), kLcdEditorTitle,
                                         {kLcdBlocksMade, 0, static_cast<uint64_t>(tick), 0}, timing_.firstReplyMs))
            return GiveUpOnEditor(pid, !running);
        Pause();
        std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(::getpid()));
        PutText(kLcdHandleBlock, text, true);
        Post(kLcdHandleWritten, std::strlen(text));
        Pause();
    }
    const std::string chip = ChipInfoText();
    PutText(kLcdChipBlock, chip, false);
    platform::SendWindowMessage(windows_.Made(), kLcdEditorTitle, {kLcdChipWritten, 0, chip.size(), 0},
                                timing_.firstReplyMs);
    if (PutText(kLcdProjectBlock, context_.Files().projectFolder, false))
        Post(kLcdProjectWritten, context_.Files().projectFolder.size() + 1);
    if (PutText(kLcdPatBlock, patPath, true)) Post(kLcdPatWritten, patPath.size() + 1);
    Pause();
    // The file is made only for a name the editor is told (one too long for its block is not).
    if (PutText(kLcdFileBlock, lcdFile, true)) {
        EnsureLcdFile(lcdFile);
        if (running) Post(kLcdFileWritten, lcdFile.size());
    }
    ++firstExchange_;
    return true;
}

void CLcdEditorLink::NotifyLcdEditorStart() { Post(kLcdTargetStarted, 0); }

void CLcdEditorLink::LCDUpdateRamNotice(const uint8_t *lcdRam, uint8_t lcdOnValue) {
    uint8_t *view = blocks_[kLcdRamBlock].Data();
    const uint32_t length = kLcdRamBytes;
    if (view) std::memcpy(view, &length, sizeof length);
    const uint32_t lcdSize = context_.Selection().chip->unLCD_SIZE;
    if (lcdSize >= kLcdRamBytes) return;
    uint8_t image[kLcdRamBytes];
    std::memcpy(image, lcdRam, kLcdRamBytes);
    image[lcdSize] = lcdOnValue;
    if (view) std::memcpy(view + 4, image, kLcdRamBytes);
    Post(kLcdRamWritten, kLcdRamBytes);
}

void CLcdEditorLink::NotifyLcdEditorStop() {
    Post(kLcdTargetStopped, 0);
    RefreshLcdFileName("");
}

bool CLcdEditorLink::RefreshLcdFileName(const std::string &name) {
    std::string file = name;
    // Without a project there is no settings file and no project LCD file: nothing is written (the
    // names would be relative, in whatever folder the host runs in).
    if (file.empty() && context_.Project().m_strProjectBase.empty()) return false;
    if (file.empty()) {
        ReadSettingsKeyEx(context_.ProjectStateFile(), ProjectKey::LcdFile, file);
        if (file.empty()) {
            file = context_.Project().m_strIdeProject + ".LCD";
            WriteProjectKey(context_, ProjectKey::LcdFile, file);
        }
    } else if (!EndsWithLcd(file)) {
        file += ".LCD";
    }
    if (PutText(kLcdFileBlock, file, true)) {
        EnsureLcdFile(file);
        Post(kLcdFileWritten, file.size());
    }
    return true;
}

/*
 * Handles the choice of a chip type, the saving of a modified solution and the lines of the output
 * log. Choosing a type passes the save prompt to the chip model as a callback and then sets the
 * chip-kind switches from the type that is current afterwards. The prompt relies on that type's
 * modified flag, which is cleared after a successful save and stays set otherwise. Log lines are
 * dropped while there is no output window.
 */
#include "core/main_frame.h"

#include "core/solution_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace touchtool {

// LogOutput formats into a buffer of this size.
constexpr size_t kLogBufferSize = 8192;

CMainFrame::CMainFrame(CChipInfo &chipInfo, const CTextTable &textTable, UserInterface &userInterface,
                       std::string programFolder)
    : chips(chipInfo), texts(textTable), ui(userInterface), appFolder(std::move(programFolder)) {}

void CMainFrame::TakeChipKind() {
    const CChipType *type = CurrentType();
    isStkChip = type && type->IsStk() ? 1 : 0;
    isFtkChip = type && type->IsFtk() ? 1 : 0;
}

int CMainFrame::ChooseType(int32_t family, int32_t type) {
    useIicModule = 0;
    // The callback discards the prompt's result, so a declined or failed save is not reported to
    // SelectType.
    int changed = chips.SelectType(family, type, [this] { PromptSaveSolution(); });
    TakeChipKind();
    return changed;
}

bool CMainFrame::PromptSaveSolution() {
    CChipType *type = CurrentType();
    if (!type || !type->modified) return true;
    if (!ui.AskYesNo("T_QSAVESLN", Text("T_QSAVESLN"), Text("ID_WIN_TITLE"))) return true;
    return SaveSolutionCommand();
}

bool CMainFrame::SaveSolutionCommand() {
    std::string path = ui.AskSavePath("SAVE_SOLUTION", "jvtkpro");
    if (path.empty()) return false;
    const int saved = SaveSolution(chips, path, std::time(nullptr));
    // errno is copied at once, because the calls that build and show the notice may change it.
    const int reason = errno;
    switch (saved) {
    case kSaveOk:
        CurrentType()->modified = 0;
        ui.Notify("T_SAVESLN_OK", Text("T_SAVESLN_OK"), Text("ID_WIN_TITLE"), NoticeIcon::Information);
        return true;
    case kSaveNoType:
        ui.Notify("T_NEEDCHIP", Text("T_NEEDCHIP"), Text("ID_WIN_TITLE"), NoticeIcon::Error);
        return false;
    default:
        // The old file stays as it was; the box says why the new one could not be written.
        ui.Notify("T_NOFILEFOUND", Text("T_NOFILEFOUND") + "\r\n" + path + ": " + std::strerror(reason),
                  Text("ID_WIN_TITLE"), NoticeIcon::Error);
        return false;
    }
}

// Tool banner lines carry one of these texts and are never shown.
static bool IsBannerText(const char *text) {
    return std::strstr(text, " - SN: ") != nullptr || std::strstr(text, "COPYRIGHT") != nullptr;
}

void CMainFrame::LogOutput(int level, const char *format, ...) {
    if (!format || !outputWindow || IsBannerText(format)) return;
    char buffer[kLogBufferSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    outputWindow->AppendLine(level, buffer);
}

void CMainFrame::LogText(int level, const std::string &text) {
    if (!outputWindow || IsBannerText(text.c_str())) return;
    // Cut to 8191 characters, the most LogOutput can pass on from its buffer beside the
    // terminating zero.
    outputWindow->AppendLine(level, text.size() < kLogBufferSize ? text : text.substr(0, kLogBufferSize - 1));
}

} // namespace touchtool

// Palmora's start-up: the language from the locale and the program folder's marker files, the
// single-instance lock, the program-wide objects, the main window, the update check and the
// acquisition worker.
#pragma once
#include <cstdint>
#include <string>

#include "core/text_table.h"

namespace palmora {

// The locale identifier a locale name ("zh_CN", "en_US") stands for: the Chinese locales by their
// identifiers, every other name the English one.
uint32_t LocaleIdOfName(const std::string &localeName);
// Sets the table's language from the locale, then from each marker file of the program folder
// ("langen.txt" 1, "langcn.txt" 2, "langtw.txt" 3, in this order; the last readable one wins).
void ChooseLanguage(touchtool::CTextTable &texts, const std::string &appFolder, const std::string &localeName);

// The lock file's name: one Palmora per user holds it.
constexpr const char *kInstanceLockName = "Palmora Standard Tool.";
// The user's runtime folder ($XDG_RUNTIME_DIR, else the temporary folder), with a trailing '/'.
std::string RuntimeFolder();

// The single-instance lock: an exclusive lock on the lock file, held until the object ends (or the
// process, which the system releases with it).
class SingleInstanceLock {
  public:
    SingleInstanceLock() = default;
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock &) = delete;
    SingleInstanceLock &operator=(const SingleInstanceLock &) = delete;
    // False when another holder has the lock of that folder.
    bool Acquire(const std::string &folder);

  private:
    int fd_ = -1;
};

// Whether Qt finds a platform to open the window on (QApplication aborts without one): the
// platforms that "-platform NAME" or else QT_QPA_PLATFORM names (a ';' list of NAME[:OPTIONS]), or
// else the session's display. X11 (xcb) needs DISPLAY and Wayland WAYLAND_DISPLAY; the other
// platforms (offscreen, vnc, linuxfb, ...) need neither.
bool HasWindowPlatform(int argc, char **argv);
// What Palmora says, on one line, when it has none, and its exit code then.
constexpr const char *kNoDisplayMessage =
    "Palmora: no display to open the window on: set DISPLAY or WAYLAND_DISPLAY, or QT_QPA_PLATFORM=offscreen";
constexpr int kExitNoDisplay = 1;

// The program: start-up (none without a window platform: kNoDisplayMessage), the window's event
// loop, and the UI settings written at the end.
int RunPalmora(int argc, char **argv);

} // namespace palmora

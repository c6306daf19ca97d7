/*
 * Builds the library's path once and makes at most one load attempt, whose outcome the members
 * keep. Table is the working entry: it checks the environment, loads, looks up the export, tests
 * the table's size and version, and afterwards answers from the stored result. A refused table
 * never reaches table_, so callers get either a fitting table or null.
 */
#include "context/ui_link.h"

#include <cstdlib>
#include <cstring>

static bool EnvironmentSet(const char *name) {
    const char *value = std::getenv(name);
    return value && *value;
}

CUiLink::CUiLink(std::string driverFolder) : path_(std::move(driverFolder)) {
    if (!path_.empty() && path_.back() != '/') path_ += '/';
    path_ += kUiLibraryName;
}

bool CUiLink::DialogsWanted() {
    const char *choice = std::getenv("RQ36_UI");
    if (choice && std::strcmp(choice, "none") == 0) return false;
    return EnvironmentSet("QT_QPA_PLATFORM") || EnvironmentSet("DISPLAY") || EnvironmentSet("WAYLAND_DISPLAY");
}

const RQ36_UI_TABLE *CUiLink::Table(std::string &notice) {
    notice.clear();
    // A headless answer leaves tried_ false, so a later call reads the environment again and may
    // still load. After the first attempt the environment no longer matters.
    if (!tried_ && !DialogsWanted()) {
        state_ = UiState::Headless;
        return nullptr;
    }
    if (!tried_) {
        tried_ = true;
        // Qt stays loaded once its application object exists, so the library is never unloaded.
        if (!library_.OpenResident(path_)) {
            failure_ = "Cannot load " + path_ + ": " + platform::DynamicLibrary::LastError();
        } else if (auto entry = reinterpret_cast<RQ36UiGetTableFn>(library_.Symbol(kUiEntryName)); !entry) {
            failure_ = "Cannot load " + path_ + ": it has no " + kUiEntryName;
        } else if (const RQ36_UI_TABLE *table = entry();
                   !table || table->size != sizeof(RQ36_UI_TABLE) || table->version != kUiTableVersion) {
            failure_ = "Cannot load " + path_ + ": its dialog table is of another version";
        } else {
            table_ = table;
        }
        state_ = table_ ? UiState::Loaded : UiState::Missing;
    }
    if (state_ == UiState::Missing) notice = failure_;
    return table_;
}

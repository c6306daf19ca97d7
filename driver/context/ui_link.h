// The driver's link to its dialogs: loads RQ36Ui.so from the driver folder on the first dialog and
// hands out its table (context/ui_abi.h). Without a window system the driver runs headless: no
// Qt platform (neither QT_QPA_PLATFORM, DISPLAY nor WAYLAND_DISPLAY set) or RQ36_UI=none.
#pragma once
#include <string>

#include "context/ui_abi.h"
#include "dynlib.h"

enum class UiState { Headless, Loaded, Missing };

class CUiLink {
  public:
    // `driverFolder` is the folder of the driver library, with or without a trailing '/'.
    explicit CUiLink(std::string driverFolder);

    // Whether this process wants dialogs (read from the environment on every call).
    static bool DialogsWanted();

    // Loads the library once and returns its table; null when headless (then `notice` is "") or
    // when the library is missing or unfit (then `notice` names it and the fault; the caller shows
    // it and fails the call). A failed load is not tried again.
    const RQ36_UI_TABLE *Table(std::string &notice);
    UiState State() const { return state_; }
    const std::string &LibraryPath() const { return path_; }

  private:
    std::string path_;
    platform::DynamicLibrary library_;
    const RQ36_UI_TABLE *table_ = nullptr;
    UiState state_ = UiState::Headless;
    bool tried_ = false;
    std::string failure_;
};

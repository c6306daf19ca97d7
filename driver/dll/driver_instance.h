// The one driver of the loaded library: the global chip record, the host sink, the driver context,
// the host link state and the emulator driver, built when the library is loaded and destroyed when
// it is unloaded. Every export works on it.
#pragma once
#include <memory>

#include "board_select.h"
#include "context/jorv_info.h"
#include "context/ui_link.h"
#include "emulink/driver_router.h"
#include "host/driver_session.h"
#include "host/library_sink.h"

struct DriverInstance {
    DriverInstance();
    // The board the variable RQ36_BOARD selects (the system's boards when it is unset), opened on
    // first use; null, after a notice, when that selection cannot be opened.
    CJvDriverRouter *Board();
    // Closes the board links (the board's lock goes with them) and opens them again: a board that
    // came back after it was lost answers on new links only. Null, without a second notice, when
    // the last opening failed and no connection was tried since (the binding just said why).
    CJvDriverRouter *ReopenBoard();

    std::string libraryPath; // the driver library's own file
    CUiLink ui;
    IC_INFO chip;
    LibraryHostSink sink;
    CJorvInfo ctx{chip, sink};
    HOST_LINK link;
    platform::BoardTransports transports;
    std::unique_ptr<CJvDriverRouter> router;
    bool openJustFailed = false; // the last opening of the links failed; no connection tried since
    DriverSession session{ctx, link, [this] { return Board(); }, {}, &ui};
};

DriverInstance &TheDriver();

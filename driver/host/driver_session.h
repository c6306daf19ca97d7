// One loaded driver as the exports see it: the driver context, the host link state, the board
// (opened on the first binding) and what the debugger's memory, register and run parts give the
// host link. The library holds one; tests build theirs over the in-process board.
#pragma once
#include <functional>

#include "context/jorv_info.h"
#include "host/host_link.h"

class CJvDriverRouter;
class CUiLink;

struct DEBUGGER_PARTS {
    RQ36MemoryBank *bankTable = nullptr;     // handed to the host with callback code 12
    std::function<void()> buildRegisterView; // callback code 3 after a good initialisation
    std::function<bool()> resetTarget;       // AG_RESET: false when the board did not take it
};

struct DriverSession {
    CJorvInfo &ctx;
    HOST_LINK &link;
    // The emulator driver, opened on first use (null when no board selection could be opened).
    std::function<CJvDriverRouter *()> board;
    DEBUGGER_PARTS parts;
    // The dialog library (null: always headless).
    CUiLink *ui = nullptr;

    // SetDriver, SetChipInfo and SetIdeLink before an Init.
    void Bind() {
        ctx.BindDriver(board ? board() : nullptr);
        ctx.SetIdeLink(link.Link(&ctx.Host().targetOptions));
    }
};

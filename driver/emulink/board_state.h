// The board state that every part of the driver's board code shares: which kind of board is in
// use, the board's mode, the break state, the SCSI-class board chosen at connect and the version
// text of its last firmware read. The driver context's session record (TARGET_WORK) owns it; the
// router and its command sets reach it through the context's records, and everything else through
// the router's operations. (The run state is the session's own.)
#pragma once
#include <cstdint>
#include <string>

namespace platform {
class ScsiDevice;
}

// _gDevType: the kind of board connected.
enum BoardKind { kDevScsi = 0, kDevUsb = 1, kDevThird = 2 };
// _gEVMode: 0 none, emulation, programming.
enum BoardMode { eNoMode = 0, eIceMode = 1, eWtriterMode = 2 };
// Code areas of routed code reads and writes.
enum CodeArea { kAreaMain = 0, kAreaSecond = 1 };

// A board link starts with these values each time it is bound to a session for the first time.
struct BOARD_STATE {
    BoardKind _gDevType = kDevScsi;
    BoardMode _gEVMode = eIceMode;
    int breakState = 0;   // 0 after connect, 1 armed on the SCSI-class board, 2 disarmed
    int lastCodeArea = 0; // the code area of the most recent routed code read or write (its entry)
    // The block erase of a ROM type 1 writer-mode entry wipes the whole flash: only the download's
    // erase step asks for it. Every other entry (the configuration writes, the code, the chip ID,
    // the debugger's writes) comes after code that must stay, often from emulator mode.
    bool blockEraseOnEntry = false;
    platform::ScsiDevice *g_hDev = nullptr; // the SCSI-class board chosen at connect
    std::string versionText;                // "V%x.%x\n" of the SCSI-class board's last version read
};

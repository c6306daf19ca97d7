// The board state that every part of the driver's board code shares: which kind of board is in
// use, the board's mode and the break state. (The run state is the driver context's.)
#pragma once
#include <cstdint>

// _gDevType: the kind of board connected.
enum BoardKind { kDevScsi = 0, kDevUsb = 1, kDevThird = 2 };
// _gEVMode: 0 none, emulation, programming.
enum BoardMode { eNoMode = 0, eIceMode = 1, eWtriterMode = 2 };
// Code areas of routed code reads and writes.
enum CodeArea { kAreaMain = 0, kAreaSecond = 1 };

struct BOARD_STATE {
    int _gDevType = kDevScsi;
    int _gEVMode = eIceMode;
    int breakState = 0;   // 0 after connect, 1 armed on the SCSI-class board, 2 disarmed
    int lastCodeArea = 0; // the code area of the most recent routed code read or write (its entry)
    // The block erase of a ROM type 1 writer-mode entry wipes the whole flash: only the download's
    // erase step asks for it. Every other entry (the configuration writes, the code, the chip ID,
    // the debugger's writes) comes after code that must stay, often from emulator mode.
    bool blockEraseOnEntry = false;
};

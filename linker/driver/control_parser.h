// The linker's controls: the keyword table and the parser of each control's argument, which
// fills the settings of base/controls.h.
#pragma once
#include <cstdint>

#include "base/controls.h"

// Control numbers (ControlTable rows); every number means one control.
enum ControlNumber : uint8_t {
    kCtlNone = 0, // the empty keyword
    kCtlPrint = 1,
    kCtlPageWidth = 2,
    kCtlIxref = 3,
    kCtlNoIxref = 4,
    kCtlName = 5,
    kCtlDebugLines = 6,
    kCtlNoDebugLines = 7,
    kCtlDebugPublics = 8,
    kCtlNoDebugPublics = 9,
    kCtlDebugSymbols = 10,
    kCtlNoDebugSymbols = 11,
    kCtlMap = 12,
    kCtlNoMap = 13,
    kCtlLines = 14,
    kCtlNoLines = 15,
    kCtlPublics = 16,
    kCtlNoPublics = 17,
    kCtlSymbols = 18,
    kCtlNoSymbols = 19,
    kCtlPrecede = 20,
    kCtlBit = 21,
    kCtlData = 22,
    kCtlIdata = 23,
    kCtlStack = 24,
    kCtlXdata = 25,
    kCtlCode = 26,
    kCtlRamSize = 27,
    kCtlPageLength = 28,
    kCtlOverlay = 29,
    kCtlNoOverlay = 30,
    kCtlNoDefaultLibrary = 31,
    kCtlPdata = 32,
    kCtlTo = 33,
    kCtlBank0 = 34, // BANK0 .. BANK31 are 34 .. 65
    kCtlBank31 = 65,
    kCtlBankArea = 66,
    kCtlRondo = 67,
    kCtlRondoTiny = 68,
    kCtlIbanking = 69,
    kCtlAmake = 70,
    kCtlNoAmake = 71,
    kCtlRegFile = 72,
    kCtlRdoIntBase = 73,
    kCtlRecursions = 74,
    kCtlNoIndirectCall = 75,
    kCtlNoJmpTab = 76,
    kCtlNoSortSize = 77,
    kCtlSpeedOvl = 78,
    kCtlNoAjmp = 79,
    kCtlDisableWarning = 80,
    kCtlNoPrint = 81,
    kCtlNoLibScan = 82,
    kCtlBrowse = 83,
    kCtlGdFile = 84,
    kCtlHexAdd = 85,
};
constexpr int kControlCount = 86; // numbers 0..85

struct ControlRow {
    uint8_t number;   // ControlNumber
    uint8_t conflict; // the control it may not be given with; 0 for none
    const char *keyword;
};
extern const ControlRow ControlTable[];
extern const int ControlTableRows;

// Looks a keyword up; returns its row, or none.
const ControlRow *FindControl(const char *keyword, int length);

// Applies one control whose keyword was just read (the scanner stands after the keyword).
void ParseControl(const ControlRow &row);

// Clears the used marks and restores the defaults (a new run).
void ResetControls();

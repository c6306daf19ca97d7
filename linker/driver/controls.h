// The linker's controls: the keyword table, the settings they change and the parser of each
// control's argument.
#pragma once
#include <cstdint>
#include <string>

#include "fennic.h"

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

constexpr int kMaxAddressRanges = 64;
constexpr int kWarningCount = 100; // warning numbers 0..99

struct AddressRange {
    uint16_t start;
    uint16_t end; // 0 when only a start was given
};

// The settings, with their defaults; set while the invocation is parsed, read afterwards.
struct LinkControls {
    uint16_t pageWidth = 120;
    uint16_t pageLength = 60;
    bool overlay = true;
    bool debugLines = true, debugPublics = true, debugSymbols = true;
    bool listLines = true, listPublics = true, listSymbols = true;
    bool map = true;
    bool defaultLibraries = true;
    uint16_t ramSize = 128;
    uint16_t bankAreaLow = 0, bankAreaHigh = 0xFFFF;
    uint8_t bankRegister = 0x94;
    bool indirectCalls = true;
    bool jumpTable = true;
    bool sortBySize = true;
    bool overlaySpeed = true;
    uint16_t recursionLimit = 10;
    bool xrefGenerated = true, xrefLibraries = true;
    bool ixref = false, banking = false, rondo = false, rondoTiny = false, ibanking = false;
    bool amake = false, noAmake = false, noAjmp = false, pdataGiven = false, noPrint = false;
    bool noLibScan = false, browse = false;
    uint16_t kernelIntBase = 0;
    uint16_t pdataPage = 0;
    std::string listingName, outputName, regFileName, gdFileName;
    std::string outputModuleName;
    bool warningDisabled[kWarningCount] = {};
    bool dataStartGiven = false, bitStartGiven = false, idataStartGiven = false;
    uint16_t dataStart = 0, bitStart = 0, idataStart = 0; // bit units
    int xdataRangeCount = 0, codeRangeCount = 0;
    AddressRange xdataRanges[kMaxAddressRanges] = {};
    AddressRange codeRanges[kMaxAddressRanges] = {};
    uint16_t bankStart[kBankIndexCount] = {};
    bool bankStartGiven[kBankIndexCount] = {};
};
extern LinkControls Ctl;

// Looks a keyword up; returns its row, or none.
const ControlRow *FindControl(const char *keyword, int length);

// Applies one control whose keyword was just read (the scanner stands after the keyword).
void ParseControl(const ControlRow &row);

// Clears the used marks and restores the defaults (a new run).
void ResetControls();

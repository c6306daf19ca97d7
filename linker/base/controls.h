// The linker's controls as the invocation set them: the settings every phase reads.
#pragma once
#include <cstdint>
#include <string>

#include "fennic.h"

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

// Pass 1: reads every input file in input order and decides which modules take part in the link.
// So far it reads the module framing (header, record types, module end) and selects the modules;
// the definition records are passed over unread.
#pragma once
#include <cstdint>

#include "fennic.h"

struct Pass1State {
    InputFileRec *currentFile = nullptr;
    ModuleRec *currentModule = nullptr;          // none while a module is being passed over
    uint8_t moduleName[kMaxNameLength + 2] = {}; // length byte, characters, zero; "-----" between modules
    uint32_t moduleOffset = 0;                   // file offset of the current module's first record
    bool libraryMode = false;
    uint8_t memoryModel = 0; // the first model a compiler module names
    uint8_t modelMismatch = 0;
    bool floatingPoint = false;
    bool cModule = false;   // a module came from the C compiler
    bool plmModule = false; // a module came from PL/M-51
    uint8_t registerBankMask = 0;
};
extern Pass1State P1;

void Pass1();
void ReadObjectFile();
void ReadModule();
void ReadModuleHeader();
void SelectModule();
void Pass1Record(uint8_t type);

// True when pass 1 included at least one module in the link.
bool AnyModuleIncluded();

void ResetPass1();

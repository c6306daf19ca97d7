// Pass 1: reads every input file in input order, decides which modules take part in the link and
// enters their segments, publics, externals and register masks into the core tables; libraries are
// searched (library_search.cpp) and the default libraries appended while the walk goes on.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "fennic.h"

// A kernel task that a module's task record declares.
constexpr int kTaskCount = 256;
struct TaskRecord {
    bool used = false;
    uint8_t registerBank = 0;
    uint8_t priority = 0;
    uint16_t entryOffset = 0;
    SegmentRec *segment = nullptr; // the task function's code segment
};

struct Pass1State {
    InputFileRec *currentFile = nullptr;
    ModuleRec *currentModule = nullptr;          // none while a module is being passed over
    uint8_t moduleName[kMaxNameLength + 2] = {}; // length byte, characters, zero; "-----" between modules
    uint32_t moduleOffset = 0;                   // file offset of the current module's first record
    bool libraryMode = false;
    uint8_t translator = 0;  // translator id of the module being read
    uint8_t modelByte = 0;   // its model byte (compiler modules; 0 otherwise)
    uint8_t memoryModel = 0; // the first model a compiler module names
    uint8_t modelMismatch = 0;
    bool floatingPoint = false;
    bool cModule = false;   // a module came from the C compiler
    bool plmModule = false; // a module came from PL/M-51
    uint8_t registerBankMask = 0;
    uint32_t vectorFlags = 0;             // interrupt vectors 0..31 owned by a program module
    bool taskFlag = false;                // a kernel task record was read
    TaskRecord tasks[kTaskCount] = {};    // by task number
    SymbolRec *startCodePublic = nullptr; // "?C_PSCO_ISR" once a module defines it
    uint16_t lastContentSegment = 0;      // segment id and offset of the last content record
    uint16_t lastContentOffset = 0;
    std::vector<uint8_t> lastContent;              // its bytes, kept while references are recorded
    SymbolRec *externalIds[kExternalIdCount] = {}; // the current module's externals by id
    uint32_t externalIdsUsed = 0;                  // entries from this id on are empty

    // Library search (library_search.cpp).
    bool libraryLoad = false;          // set before each library module is loaded
    bool rescanDone = false;           // no more rescans of the given libraries
    InputFileRec *rescanEnd = nullptr; // the last file of the list when the rescans began
    InputFileRec *rescanCursor = nullptr;
};
extern Pass1State P1;

void Pass1();
void ReadObjectFile();
void ReadModule();
void ReadModuleHeader();
// Between modules the current module name is "-----".
void ClearModuleName();
void SelectModule();
void Pass1Record(uint8_t type);

// Library files (library_search.cpp).
void SearchLibrary();
// Appends the next library to rescan or the default libraries to the input list.
void AddDefaultLibraries();
// Binds "?C_START" to "MAIN" when the program has no initialised data (false: the start-up module
// is not needed), else marks the start of the initialisation segment (true: load it).
bool ResolveStartSymbol();
// The library folder joined with a library's file name; false when the folder is too long.
bool JoinLibraryPath(const char *folder, const char *fileName, std::string &joined);

// A kernel module: its name has at least 5 characters and begins with "?RDO".
bool IsKernelModule();
// The interrupt vector (0..31) an absolute code address sits at, or -1.
int VectorAt(uint16_t base);
// Run-time routines that the real-time kernel replaces by its own ("?C_LPULL" -> "?X_LPULL"), with
// RONDO or RONDOTINY; `name` is a length byte and the characters.
void RenameForKernel(uint8_t *name);

void ResetPass1();

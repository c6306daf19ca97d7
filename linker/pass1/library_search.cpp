// Library files: the index (module locations, names, public-name dictionary) is read, the modules
// the invocation names are loaded, then every module whose dictionary entry names an open external,
// until a scan of the dictionary finds nothing more. After the last input file the libraries are
// read again and the default libraries appended while externals stay open.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/controls.h"
#include "base/messages.h"
#include "base/run_info.h"
#include "objio/record_reader.h"
#include "omf51_format.h"
#include "pass1/pass1.h"
#include "tables/core_tables.h"
#include "tables/symbol_dictionary.h"

namespace {

constexpr size_t kMaxFolderLength = 257;
constexpr size_t kMaxJoinedFolder = 248;

enum LocationState : uint8_t {
    kLocationNotNeeded = 0,
    kLocationNeeded = 1,
    kLocationLoaded = 2,
};

struct LibraryLocation {
    uint8_t state;
    uint32_t fileOffset;
};

struct LibrarySearch {
    std::vector<LibraryLocation> locations;
    uint16_t moduleCount = 0;
    uint32_t fileSize = 0;
    uint32_t dictionaryPosition = 0;
    uint32_t namesRead = 0; // module names read so far, across names records
};

[[noreturn]] void InvalidLibrary() { FatalError(kFatalInvalidModule); }

// A position of the index, checked to lie inside the file before it is used.
uint32_t CheckedPosition(const LibrarySearch &lib, uint16_t block, uint16_t byte) {
    uint32_t offset = block * omf51::kLibraryBlockSize + byte;
    if (offset + omf51::kFrameHeaderSize > lib.fileSize) InvalidLibrary();
    return offset;
}

void ReadLocations(LibrarySearch &lib) {
    while (Rdr.remaining > 0) {
        if (lib.locations.size() >= lib.moduleCount) InvalidLibrary();
        uint16_t block = ReadWord();
        uint16_t byte = ReadWord();
        lib.locations.push_back({kLocationNotNeeded, CheckedPosition(lib, block, byte)});
    }
}

// The n-th name of the library against the file's module list: the first equal request not yet
// seen is located at module n.
void MatchLibraryModuleNames(LibrarySearch &lib) {
    while (Rdr.remaining > 0) {
        uint8_t name[kMaxNameLength + 2];
        ReadName(name, kMaxNameLength);
        if (lib.namesRead >= lib.moduleCount) InvalidLibrary();
        for (ModuleRec *m = P1.currentFile->modules; m; m = m->next) {
            if (m->state == kModuleRequested && m->nameLength == name[0] &&
                std::memcmp(m->name, name + 1, name[0]) == 0) {
                m->state = kModuleLocated;
                m->libraryLocation = lib.namesRead;
                break;
            }
        }
        ++lib.namesRead;
    }
}

void LoadLibraryModule(uint32_t offset) {
    P1.libraryLoad = true;
    SeekInput(offset);
    Rdr.remaining = 0;
    P1.moduleOffset = offset;
    ReadHeaderPastMakeInformation(SkipRecord);
    if (Rdr.recordType != omf51::kModuleHeader) InvalidLibrary();
    ReadModule();
}

void SeekDictionary(const LibrarySearch &lib) {
    SeekInput(lib.dictionaryPosition);
    Rdr.remaining = 0;
    Rdr.unchecked = false;
    ReadRecordHeader();
}

bool NameIs(const uint8_t *name, const char *text) {
    return name[0] == std::strlen(text) && std::memcmp(name + 1, text, name[0]) == 0;
}

// One pass over the dictionary (the reader stands after its first record's header): marks every
// module not yet needed that defines an open external. A group beyond the module count is invalid.
bool ScanLibraryDictionary(LibrarySearch &lib) {
    size_t m = 0;
    bool any = false;
    for (;;) {
        while (Rdr.remaining > 0) {
            uint8_t name[kMaxNameLength + 2];
            ReadName(name, kMaxNameLength);
            if (m >= lib.moduleCount) InvalidLibrary();
            if (name[0] == 0) {
                ++m;
                continue;
            }
            LibraryLocation &loc = lib.locations[m];
            if (loc.state != kLocationNotNeeded ||
                !IsUnresolvedExternal(reinterpret_cast<const char *>(name + 1), name[0]))
                continue;
            loc.state = NameIs(name, "?C_START") && !ResolveStartSymbol() ? kLocationNotNeeded : kLocationNeeded;
            if (loc.state == kLocationNeeded) any = true;
        }
        EndInputRecord();
        if (m == lib.moduleCount) return any;
        Rdr.unchecked = false;
        ReadRecordHeader();
        if (Rdr.recordType != omf51::kLibDictionary) return any;
    }
}

// An empty part added to a code segment under a module context of its own, with one public in it
// at `offset` from the segment's start.
void DefineLinkerPublic(SegmentRec *seg, const char *publicName, uint16_t offset) {
    SegmentDefinition def{};
    def.type = static_cast<uint8_t>((seg->type & ~kTypeEmpty) | kTypeEmpty);
    def.relocation = kRelocUnit;
    ClearSegmentIndexTable();
    DefineSegment(1, def, seg->name, seg->nameLength);
    DefinePublic(1, PublicDefinition{kSpaceCode, static_cast<uint16_t>(offset - seg->length), 0}, publicName,
                 std::strlen(publicName));
    EndModuleSegments();
}

bool IsCodeClass(const SegmentRec *seg) {
    uint8_t c = seg->ClassNumber();
    return c == kClassAbsoluteCode || c == kClassCodeControl || c == kClassCode;
}

// Appends a library to the input list unless the join fails or a file of that name is listed.
bool AppendLibrary(const char *folder, const std::string &fileName) {
    std::string joined;
    if (!JoinLibraryPath(folder, fileName.c_str(), joined)) return false;
    if (FindInputFile(joined.c_str(), joined.size())) return false;
    AddInputFile(joined.c_str(), joined.size(), 0);
    return true;
}

// The next library of the input list to read again; true when one was appended.
bool AppendRescan() {
    if (P1.rescanDone) return false;
    if (!P1.rescanEnd) {
        P1.rescanEnd = Core.lastInputFile;
        P1.libraryLoad = true;
    }
    for (;;) {
        if (P1.rescanCursor && P1.rescanCursor != P1.rescanEnd) {
            P1.rescanCursor = P1.rescanCursor->next;
        } else {
            if (!P1.libraryLoad) {
                P1.rescanDone = true;
                return false;
            }
            P1.libraryLoad = false;
            P1.rescanCursor = Core.inputFiles;
        }
        InputFileRec *f = P1.rescanCursor;
        if (f->isLibrary) {
            AddInputFile(f->name, f->nameLength, f->bank);
            return true;
        }
    }
}

constexpr char kModelLetters[] = {'S', 'C', 'L'}; // models 1 SMALL, 2 COMPACT, 3 LARGE

void AppendDefaultLibraries() {
    if (!Ctl.defaultLibraries) return;
    const char *folder = std::getenv("TAMSKLIB");
    if (!folder) folder = DefaultLibraryFolder.c_str();
    if (Ctl.jumpTable && Ctl.banking && !Ctl.ibanking && !FindModule("?BANK?SWITCHING", 15))
        AppendLibrary(folder, "FEN_BANK.OBJ");
    if (P1.taskFlag) AppendLibrary(folder, !Ctl.rondoTiny ? "RONDO.LIB" : Ctl.banking ? "RONDOBT.LIB" : "RONDOTNY.LIB");
    if (P1.memoryModel >= 1 && P1.memoryModel <= 3) {
        std::string head = std::string("TAMSK") + (Ctl.ibanking ? "M" : "");
        std::string tail = std::string(1, kModelLetters[P1.memoryModel - 1]) + ".LIB";
        std::string name = head + (P1.floatingPoint ? "FP" : "") + tail;
        std::string joined;
        bool listed = JoinLibraryPath(folder, name.c_str(), joined) && FindInputFile(joined.c_str(), joined.size());
        AppendLibrary(folder, listed ? head + tail : name);
    }
    if (P1.plmModule) AppendLibrary(folder, "PLM51.LIB");
}

} // namespace

void SearchLibrary() {
    LibrarySearch lib;
    lib.fileSize = InputSize();
    lib.moduleCount = ReadWord();
    uint16_t indexBlock = ReadWord();
    uint16_t indexByte = ReadWord();
    P1.libraryMode = true;
    uint32_t indexPosition = CheckedPosition(lib, indexBlock, indexByte);
    lib.locations.reserve(lib.moduleCount);
    SeekInput(indexPosition);
    Rdr.remaining = 0;
    bool requested = P1.currentFile->modules != nullptr;
    for (;;) {
        uint32_t recordStart = InputOffset();
        Rdr.unchecked = false;
        ReadRecordHeader();
        uint8_t type = Rdr.recordType;
        if (type == omf51::kLibDictionary) {
            lib.dictionaryPosition = recordStart;
            break;
        }
        if (type == omf51::kLibModuleLocations)
            ReadLocations(lib);
        else if ((type == omf51::kLibModuleNames || type == omf51::kLibExtModuleNames) && requested)
            MatchLibraryModuleNames(lib);
        else if (type == omf51::kLibModuleNames || type == omf51::kLibExtModuleNames)
            SkipRecord();
        else
            InvalidLibrary();
        EndInputRecord();
    }
    if (lib.locations.size() < lib.moduleCount) InvalidLibrary();
    if (requested) {
        for (ModuleRec *m = P1.currentFile->modules; m; m = m->next)
            if (m->state == kModuleLocated) LoadLibraryModule(lib.locations[m->libraryLocation].fileOffset);
        SeekDictionary(lib);
    }
    while (ScanLibraryDictionary(lib)) {
        for (LibraryLocation &loc : lib.locations) {
            if (loc.state != kLocationNeeded) continue;
            loc.state = kLocationLoaded;
            LoadLibraryModule(loc.fileOffset);
        }
        SeekDictionary(lib);
    }
}

bool ResolveStartSymbol() {
    if (SegmentRec *init = FindSegment("?C_INITSEG", 10)) {
        DefineLinkerPublic(init, "?C_INITSEGSTART", 0);
        return true;
    }
    for (SegmentRec *seg = Core.segments; seg; seg = seg->next) {
        if (!IsCodeClass(seg)) continue;
        for (SymbolRec *p = seg->publics; p; p = p->next) {
            if (p->nameLength == 4 && std::memcmp(p->name, "MAIN", 4) == 0) {
                DefineLinkerPublic(seg, "?C_START", p->Value());
                return false;
            }
        }
    }
    return true;
}

void AddDefaultLibraries() {
    if (AppendRescan()) return;
    AppendDefaultLibraries();
}

bool JoinLibraryPath(const char *folder, const char *fileName, std::string &joined) {
    joined.clear();
    if (folder && *folder) {
        joined.assign(folder, strnlen(folder, kMaxFolderLength));
        char last = joined.back();
        if (joined.size() >= 2 && last != '\\' && last != '/' && last != ':') joined += '/';
        if (joined.size() > kMaxJoinedFolder) return false;
    }
    joined += fileName;
    return joined.size() <= kMaxNameLength;
}

#include "pass1.h"

#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "controls.h"
#include "core_tables.h"
#include "messages.h"
#include "omf_records.h"
#include "paths.h"
#include "record_reader.h"

Pass1State P1;

namespace {

constexpr uint8_t kModelMask = 0x07;
constexpr uint8_t kModelFloatingPoint = 0x10;
const char kNoModule[] = "-----";

void SetModuleName(const char *text) {
    size_t n = std::strlen(text);
    P1.moduleName[0] = static_cast<uint8_t>(n);
    std::memcpy(P1.moduleName + 1, text, n + 1);
}

const char *ModuleNameText() {
    return reinterpret_cast<const char *>(P1.moduleName + 1);
}
size_t ModuleNameLength() {
    return P1.moduleName[0];
}

void QueueModuleMessage(int number, const char *file, const char *module, uint32_t value = 0) {
    MessageTemplate = MessageRec{};
    MessageTemplate.number = static_cast<uint8_t>(number);
    MessageTemplate.a.text = file;
    MessageTemplate.b.text = module;
    MessageTemplate.c.number = value;
    QueueMessage();
}

// --- Record handlers, by record type ---

void InvalidRecord() {
    FatalError(kFatalInvalidModule);
}

void SkippedRecord() {
    SkipRecord();
}

void Pass1ModuleEnd() {
    uint8_t name[kMaxNameLength + 2];
    ReadName(name, kMaxNameLength);
    if (name[0] != P1.moduleName[0] || std::memcmp(name + 1, P1.moduleName + 1, name[0]) != 0)
        FatalError(kFatalInvalidModule);
    ReadWord();
    P1.registerBankMask |= ReadRecordByte();
    while (Rdr.remaining > 0)
        ReadZeroByte();
    EndModuleSegments();
    SetModuleName(kNoModule);
}

using RecordHandler = void (*)();

struct HandlerTable {
    RecordHandler handler[256];
    constexpr HandlerTable() : handler{} {
        for (RecordHandler &h : handler)
            h = InvalidRecord;
        handler[kRecModuleEnd] = Pass1ModuleEnd;
        for (uint8_t t : {kRecScope, kRecDebugItems, kRecDebugItemsWide, kRecTypeDefs, kRecExtDebugItems,
                          kRecExtDebugItemsWide, kRecSourceName})
            handler[t] = SkippedRecord;
        for (int t = kRecBrowseFirst; t <= kRecBrowseLast; ++t)
            handler[t] = SkippedRecord;
        // Definitions, content, fixups, register masks, tasks and make information are passed
        // over until the definition handlers read them.
        for (uint8_t t : {kRecContent, kRecContentWide, kRecFixups, kRecFixupsWide, kRecSegmentDefs,
                          kRecSegmentDefsWide, kRecPublicDefs, kRecPublicDefsWide, kRecExternalDefs,
                          kRecExternalDefsWide, kRecTask, kRecTaskWide, kRecMakeInfo, kRecRegisterMasks})
            handler[t] = SkippedRecord;
        // A module header inside a module and the library records stay invalid.
    }
};
constexpr HandlerTable Pass1Handlers;

} // namespace

void Pass1Record(uint8_t type) {
    Pass1Handlers.handler[type]();
}

void ReadModuleHeader() {
    ReadName(P1.moduleName, kMaxNameLength);
    uint8_t translator = ReadRecordByte();
    if (translator < kTranslatorFirst8051) FatalError(kFatalNot8051File);
    if (translator == kTranslatorCompiler) {
        uint8_t modelByte = ReadRecordByte();
        if (modelByte == 0)
            P1.plmModule = true;
        else
            P1.cModule = true;
        if (modelByte & kModelFloatingPoint) P1.floatingPoint = true;
        uint8_t model = modelByte & kModelMask;
        if (model != 0) {
            if (P1.memoryModel == 0)
                P1.memoryModel = model;
            else if (P1.memoryModel != model)
                P1.modelMismatch = model;
        }
    }
    while (Rdr.remaining > 0)
        ReadZeroByte();
    EndInputRecord();
}

void SelectModule() {
    InputFileRec *file = P1.currentFile;
    const char *name = ModuleNameText();
    size_t length = ModuleNameLength();
    ModuleRec *match = nullptr;
    for (ModuleRec *m = file->modules; m; m = m->next) {
        if (m->state == kModuleIncluded) continue;
        if (m->nameLength == length && std::memcmp(m->name, name, length) == 0) {
            m->state = kModuleIncluded;
            m->fileOffset = P1.moduleOffset;
            match = m;
        }
        if (m->state == kModuleRequested) {
            m->state = kModuleMissing;
            QueueModuleMessage(kErrCannotFindModule, file->name, m->name);
        }
        if (!P1.libraryMode || match) break;
    }
    P1.currentModule = nullptr;
    Core.currentModule = nullptr;
    if (!match) {
        if (ModuleRec *found = FindModule(name, length)) {
            QueueModuleMessage(found->state == kModuleRequested ? kWarnModuleFromOtherFile
                                                                : kWarnModuleNotUnique,
                               file->name, found->name);
            return;
        }
        Core.currentInputFile = file;
        match = AddModuleName(name, length);
        match->state = kModuleIncluded;
        match->fileOffset = P1.moduleOffset;
    }
    P1.currentModule = match;
    Core.currentModule = match;
    MsgContext.detailFile = file->name;
    MsgContext.detailModule = match->name;
    if (Ctl.outputModuleName.empty()) Ctl.outputModuleName.assign(name, length);
}

void ReadModule() {
    P1.modelMismatch = 0;
    ReadModuleHeader();
    SelectModule();
    if (!P1.currentModule) return;
    if (P1.modelMismatch)
        QueueModuleMessage(kWarnIncompatibleModel, P1.currentFile->name, P1.currentModule->name,
                           P1.modelMismatch);
    uint8_t type;
    do {
        Rdr.unchecked = false;
        ReadRecordHeader();
        type = Rdr.recordType;
        Pass1Record(type);
        EndInputRecord();
    } while (type != kRecModuleEnd);
}

void ReadObjectFile() {
    P1.libraryMode = false;
    P1.moduleOffset = 0;
    ReadRecordHeader();
    while (Rdr.recordType == kRecMakeInfo) {
        SkipRecord();
        EndInputRecord();
        Rdr.unchecked = false;
        ReadRecordHeader();
    }
    if (Rdr.recordType != kRecModuleHeader) FatalError(kFatalNotObjectFile);
    ReadModule();
}

void Pass1() {
    ClearSegmentIndexTable();
    SetModuleName(kNoModule);
    for (InputFileRec *f = Core.inputFiles; f; f = f->next) {
        P1.currentFile = f;
        MsgContext.currentName = f->name;
        int fd = ::open(platform::ResolveCaseBlind(f->name).c_str(), O_RDONLY);
        if (fd < 0) {
            MsgContext.ioError = kIoNotFound;
            FatalError(kFatalInputIo);
        }
        try {
            if (ResetReader(fd)) ReadObjectFile();
        } catch (...) {
            ::close(fd);
            throw;
        }
        if (::close(fd) != 0) {
            MsgContext.ioError = kIoWriteFailed;
            FatalError(kFatalInputIo);
        }
    }
}

bool AnyModuleIncluded() {
    for (const InputFileRec *f = Core.inputFiles; f; f = f->next)
        for (const ModuleRec *m = f->modules; m; m = m->next)
            if (m->state == kModuleIncluded) return true;
    return false;
}

void ResetPass1() {
    P1 = Pass1State{};
}

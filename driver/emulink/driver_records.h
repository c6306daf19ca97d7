// What the emulator link, the flash controller, the code image and the burn-file maker read and
// where they report: the driver context's records, by reference, and the few services of the
// context they call. The context (CJorvInfo) owns the records and implements the services; the
// layers below it see only this.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "chipdb/chip_selection.h"
#include "chipdb/driver_folder.h"
#include "chipdb/host_sink.h"
#include "chipdb/ic_info.h"
#include "chipdb/project_record.h"
#include "emulink/board_state.h"
#include "emulink/driver_log.h"

class CBurnFileMaker;
class CCodeImage;
class CFlowControl;
class CJvDriverRouter;

constexpr int kDriverLogCount = 2; // 0 flash controller and driver, 1 driver log
constexpr int kMainLog = 0;
constexpr int kDriverLog = 1;
// The emulator link's command traces (the router's and the USB command set's) go to the driver
// log, "<project>_Driver.log", and are written while its switch is on.
constexpr int kTraceLog = kDriverLog;

// Vector-area address, ISP vector, monitor start and end (filled by the maker and the flash
// controller).
struct MONITOR_VECTORS {
    uint32_t vectorAddress = 0, ispVector = 0, monitorStart = 0, monitorEnd = 0;
};

// The work of a download or a debug session: what the option file, the burn-file maker and the
// flash controller leave for the steps after them, and the program buffers.
struct TARGET_WORK {
    bool toolMode = false; // serving a tool host or the tool exports (not the IDE's debugger)
    // The download programs and verifies the code image's ranges, not the host's segments: set or
    // cleared by the option file's LoadFlashWithNewHexFile at each load, set by the hex load of
    // insert code or a word-write chip, by Download and for the touch-key tool host.
    bool wholeImageDownload = false;
    bool eraseRomBeforeDownload = false;
    bool wasProtected = false;       // the flash controller unlocked the chip
    bool optionFileSwitched = false; // the chip check loaded another chip's option file
    bool hexAgeCheck = false;
    bool skipSaveAll = false;      // the make package's SkipSaveAll
    int runState = 0;              // 0 stopped, kRunStateRunning while the user program runs
    BOARD_STATE board;             // started anew when another board link binds (CJvDriverRouter::Bind)
    uint8_t storedCfgWord[2] = {}; // the configuration word the flash controller read last
    bool targetReady = false, resetDone = false;
    bool chipChanged = false; // the chip check took another chip's record
    bool wdtReadBack = false; // the watchdog state of the configuration read back
    int makeResult = 0;       // the burn-file maker's last result (kBurnMade ...)
    std::vector<uint8_t> codeShadow;
    MONITOR_VECTORS monitorVectors;
    // The program buffers (code bytes, then one write flag per code byte) and the read-back buffer.
    std::vector<uint8_t> nmiBuf, romBuf, readBackBuf;
    void AllocateProgramBuffers() {
        for (auto *buffer : {&nmiBuf, &romBuf, &readBackBuf})
            if (buffer->size() != 2 * kProgramBufferBytes) buffer->assign(2 * kProgramBufferBytes, 0);
    }
    void FreeProgramBuffers() {
        for (auto *buffer : {&nmiBuf, &romBuf, &readBackBuf}) std::vector<uint8_t>().swap(*buffer);
    }
};

constexpr int kRunStateRunning = 4;

// The project's file names the burn-file maker and the make package write by.
struct PROJECT_FILES {
    std::string projectFileName, projectFolder, outFileName, outFolderName;
    std::string crc16BinBase;
};

// The driver context's services that the layers below it call.
class DriverServices {
  public:
    virtual ~DriverServices() = default;
    // A driver message: kept as the last one and shown unless message boxes are off.
    virtual void ReportDriverMessage(const std::string &text) = 0;
    // The one-time notes of a download.
    virtual void ShowApNote() = 0;
    virtual void ShowIceModeNote() = 0;
    virtual void ShowIDataNote() = 0;
    // The note text of a type (0 system-frequency suggestion, 1 voltage and option suggestion).
    virtual std::string BuildNoteText(int type, bool tabs = true) const = 0;
    // Whether the project was made by the touch-key tool, and its setting file's version.
    virtual bool CheckTouchProject(int &version) const = 0;
    // The download switches of the option file a record of the selected chip loaded last.
    virtual void TakeDownloadSwitches(const IC_INFO &chip) = 0;
};

struct DRIVER_RECORDS {
    DRIVER_FOLDER &folder;
    CHIP_SELECTION &selection;
    PROJECT_SETTINGS &project;
    PROJECT_FILES &files;
    TARGET_WORK &work;
    CDriverLog *logs; // kDriverLogCount logs
    HostSink &sink;
    CIdeReporter &reporter;
    CCodeImage &codeImage;
    CFlowControl &flow;
    CJvDriverRouter *&router; // the board's router, null while none is bound
    DriverServices &services;

    std::string MessageText(const std::string &key) const { return folder.MessageText(key); }
    // Shows each notice of a chip rule as a message box, in order.
    void ShowNotices(const Notices &notices) {
        for (const std::string &text : notices) sink.ShowMessage(text);
    }
};

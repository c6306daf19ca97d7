// CJorvInfo: the driver context. It owns the records of the driver's state by lifetime (driver
// folder, chip selection, host session, open project, target work), the logs and the parts (code
// image, burn-file maker, flash controller, ...), hands them out by accessor, and reports to the
// host through a HostSink.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "child_reaper.h"
#include "chipdb/chip_families.h"
#include "chipdb/chip_selection.h"
#include "chipdb/driver_folder.h"
#include "chipdb/host_sink.h"
#include "chipdb/ic_info.h"
#include "chipdb/shared_state.h"
#include "context/host_session.h"
#include "context/ide_link.h"
#include "context/lcd_link.h"
#include "context/link_map_info.h"
#include "context/project_settings.h"
#include "context/project_state.h"
#include "emulink/burn_maker.h"
#include "emulink/code_image.h"
#include "emulink/driver_log.h"
#include "emulink/driver_records.h"
#include "emulink/flash_ctrl.h"
#include "emulink/flow_control.h"

class CJvDriverRouter;

constexpr const char *kDriverSettingsSection = "SETTING";
constexpr const char *kNoSetting = "NULL";

enum class LoadStatus { Loaded, Failed, Malformed };

// Results of the target steps (0 done, like the host's AG_Init).
constexpr int kTargetDone = 0, kTargetFailed = 1;
// The target buffers of a session.
constexpr size_t kTargetBufferBytes = 2 * kProgramBufferBytes;

class CJorvInfo : public DriverServices {
  public:
    CJorvInfo(IC_INFO &globalChip, HostSink &sink);
    ~CJorvInfo();
    CJorvInfo(const CJorvInfo &) = delete;
    CJorvInfo &operator=(const CJorvInfo &) = delete;

    // The driver folder: its settings file "NAME.ini" ([SETTING] Path and VERSION), the message
    // table and the chip database of its chip-data folder, the Customization and Setting elements.
    // Malformed files give Malformed with "FILE:LINE: what" in `error`.
    LoadStatus LoadDriverFolder(const std::string &folder, std::string &error);
    // The driver folder of the library's own file (Host().driverPath), whose title names its files.
    LoadStatus LoadLibraryFolder(std::string &error);
    // Selects a chip: chip list, option file, default configuration bytes, the project's saved bytes
    // (Project().settings.SYSCFG) and the system-configuration rules, on the global and the own record.
    LoadStatus LoadChip(const std::string &name, std::string &error);

    // The chip selection: the chip record, option choices, configuration bytes and the switches of
    // the chip's rules.
    CHIP_SELECTION &Selection() { return selection_; }
    const CHIP_SELECTION &Selection() const { return selection_; }
    // The system-configuration rules on a record of the selected chip, with the project's ATK
    // setting; their notices shown, their switches into the selection.
    bool RunSystemConfig(IC_INFO &chip);
    // The download switches of the option file a record of the selected chip loaded last.
    void TakeDownloadSwitches(const IC_INFO &chip) override;
    // The frequency suggestion and the program-memory note of a record's choices, shown.
    void CheckChoiceNotes(const IC_INFO &chip);
    // Shows each notice of a chip rule as a message box, in order.
    void ShowNotices(const Notices &notices) { records_.ShowNotices(notices); }

    // The host's session (its link, texts and the entry's switches).
    HOST_SESSION &Host() { return host_; }
    const HOST_SESSION &Host() const { return host_; }

    // The work of a download or a debug session, the project's file names, and all the records as the
    // layers below the context see them.
    TARGET_WORK &Work() { return work_; }
    const TARGET_WORK &Work() const { return work_; }
    PROJECT_FILES &Files() { return files_; }
    const PROJECT_FILES &Files() const { return files_; }
    DRIVER_RECORDS &Records() { return records_; }

    // The driver folder's record and the paths of its files.
    DRIVER_FOLDER &Folder() { return folder_; }
    const DRIVER_FOLDER &Folder() const { return folder_; }
    std::string ChipDataPath() const { return folder_.ChipDataPath(); }
    std::string OptionFilePath(const std::string &baseName) const { return folder_.OptionFilePath(baseName); }
    std::string MonitorFilePath(const IC_INFO &chip) const { return folder_.MonitorFilePath(chip); }

    // The session's entry: the entry points set the driver path, project base and folder and the
    // chip name, bind the link block and run Init. Its outcome is Host().initFailed, which stays set
    // until the driver is unloaded.
    void SetIdeLink(const IDE_LINK &link) { host_.ideLink = link; }
    void Init();
    void SetTargetReady() { work_.targetReady = true; }
    void SetResetDone() { work_.resetDone = true; }

    // The project settings file and the project around it.
    bool ExchangeProjectState(bool load);
    bool LoadProjectState() { return ExchangeProjectState(true); }
    bool SaveProjectState() { return ExchangeProjectState(false); }
    void FlushProjectState() {
        if (host_.initialised) SaveProjectState();
    }
    // The notice of a configuration word the load set to the chip's defaults: a new project's, or
    // a project's made for another chip, named with the selected one.
    std::string ConfigResetText() const;
    void ResolveProjectPaths();
    bool FindProjectFiles(const std::string &path, std::string &out) const;
    int ReadProjectTargets(const std::string &file);
    bool AskProjectPath();
    void LoadDebugInfoXml();
    // Recognises a project the touch-key tool made (RQ36KA1100, RQ36KB1100) and sets the chip ID's
    // low byte by its version.
    void CheckTouchProjectFolder();

    // The one-time notes of a download (each with its "do not show next time" switch).
    void ShowApNote() override;
    void ShowIceModeNote() override;
    void ShowIDataNote() override;
    // Stores a note's check box: the show switch and its key in the project settings file.
    void SaveMessageFlag(int type, bool checked);

    // Host routines.
    void ReportDriverMessage(const std::string &text) override;
    void ShowMessage(const std::string &text) { sink_.ShowMessage(text); }
    bool AskOkCancel(const std::string &text) { return sink_.AskOkCancel(text); }
    void SendIdeText(const std::string &text) { sink_.IdeText(text); }
    // The note text of a type (0 system-frequency suggestion, 1 voltage and option suggestion,
    // 2 ICE-mode note); `tabs` fills the option suggestion's four places with tabs.
    std::string BuildNoteText(int type, bool tabs = true) const override;
    // The text of a message key ("" when the key does not exist).
    std::string MessageText(const std::string &key) const { return folder_.MessageText(key); }
    std::string MessageTextOr(const std::string &key, const char *fallback) const {
        return folder_.MessageTextOr(key, fallback);
    }

    // The open project: its paths and names, its settings and its switches.
    PROJECT_STATE &Project() { return project_; }
    const PROJECT_STATE &Project() const { return project_; }
    std::string ProjectStateFile() const { return project_.StateFile(); }

    // The logs (kMainLog, kDriverLog), opened beside the project by Init.
    CDriverLog &Log(int which) { return logs_[which]; }

    // Emulator link and flash programming: the driver object (owned by whoever opened the board
    // transports), the flow steps, the flash controller and the program buffers (code bytes,
    // then one write flag per code byte).
    void BindDriver(CJvDriverRouter *driver);
    // How the board links are opened again (the old ones closed first): the new router, or null
    // after a notice. Set by the owner of the links when it can open them again; unset, a board
    // that does not answer the connection stays unconnected.
    void SetBoardReopener(std::function<CJvDriverRouter *()> reopen) { reopenBoard_ = std::move(reopen); }
    // Whether the project was made by the touch-key tool, and its setting file's version.
    bool CheckTouchProject(int &version) const override;
    // The board's router, null while none is bound (BindDriver).
    CJvDriverRouter *Router() const { return router_; }

    // Target initialisation and download (target_init.cpp): 0 done, 1 refused or failed.
    int InitTarget();
    // Connects the bound board. When it does not answer and the links can be opened again, they
    // are, and the new links connect: a board that was lost (it died, was unplugged, its
    // simulator ended) and came back is found again. False, after a notice, when none connects.
    bool ConnectBoard();
    bool PrepareImage();
    int InitDevFlash();
    int FlashLoad();
    void StopTarget();
    bool Download();
    // The chip's ID and information area, and the ID's write into it: false when the target did
    // not open or the board did not carry the read or write out (the ID is then left as it was).
    bool ReadID(uint32_t &id, std::vector<uint8_t> &info);
    bool WriteID(uint32_t id);
    bool HasHostCallback() const { return host_.ideLink.Callback() != nullptr; }
    // The option flags of the target options (the host's text, else the defaults).
    uint32_t &OptionFlags() { return host_.targetOptions.flags; }

    // The context's parts: the code image, the burn-file maker, the flow steps, the flash controller,
    // the host reporter, the target state shared with other programs, the map listing, the LCD
    // editor link (its blocks live as long as the driver) and the Tapview programs the touch-key
    // watch started.
    CCodeImage &CodeImage() { return codeImage_; }
    CBurnFileMaker &BurnFileMaker() { return burnFileMaker_; }
    CFlowControl &FlowControl() { return flowControl_; }
    CFlashCtrl &FlashCtrl() { return flashCtrl_; }
    CIdeReporter &Reporter() { return reporter_; }
    CTargetSharedState &SharedState() { return sharedState_; }
    CLinkMapInfo &LinkMapInfo() { return linkMapInfo_; }
    CLcdEditorLink &LcdLink() { return lcdLink_; }
    platform::ChildReaper &TouchMonitors() { return touchMonitors_; }

  private:
    // The project and the logs come first, so that they outlive every part that writes to them.
    PROJECT_STATE project_;
    CDriverLog logs_[kDriverLogCount];
    CJvDriverRouter *router_ = nullptr;
    std::function<CJvDriverRouter *()> reopenBoard_;
    DRIVER_FOLDER folder_;
    CHIP_SELECTION selection_;
    TARGET_WORK work_;
    PROJECT_FILES files_;
    HOST_SESSION host_;
    HostSink &sink_;
    CIdeReporter reporter_;
    CCodeImage codeImage_;
    CBurnFileMaker burnFileMaker_;
    CFlowControl flowControl_;
    CFlashCtrl flashCtrl_;
    CTargetSharedState sharedState_;
    CLinkMapInfo linkMapInfo_;
    CLcdEditorLink lcdLink_{*this};
    platform::ChildReaper touchMonitors_;
    DRIVER_RECORDS records_;
};

// Writes one key of the project settings file, creating the file first when it is missing, so that
// a new project keeps the user's choices. False when the file cannot be created or written: the
// user is told the file and why, once while such writes keep failing (a field stores each
// keystroke).
bool WriteProjectKey(CJorvInfo &context, ProjectKey key, const std::string &value);

/*
 * Loads the driver's shared state and hands it to the parts that work on it. Loading has two
 * stages: LoadDriverFolder reads the settings file, message file and chip database into folder_,
 * and LoadChip then takes one chip from that database together with its option file. Both fill the
 * members as they go, so a refused load can leave some of them already changed; callers must go by
 * the returned status. The remaining methods show notices, keep driver messages and attach the
 * router.
 */
#include "context/jorv_info.h"

#include "chipdb/database_shape.h"
#include "chipdb/ini_file.h"
#include "chipdb/numbers.h"
#include "chipdb/text_format.h"
#include "emulink/driver_router.h"
#include "paths.h"

CJorvInfo::CJorvInfo(IC_INFO &globalChip, HostSink &sink)
    : selection_(globalChip), sink_(sink),
      reporter_(sink), records_{folder_, selection_, project_.settings, files_,       work_,   logs_,
                                sink_,   reporter_,  codeImage_,        flowControl_, router_, *this} {
    selection_.chip->SetFolder(&folder_);
    selection_.own.SetFolder(&folder_);
    // The parts receive the address of a member, which is good only while this object lives and
    // stays in place.
    codeImage_.Bind(&records_);
    burnFileMaker_.Bind(&records_);
    flowControl_.Bind(&records_);
    flashCtrl_.Bind(&records_);
}

LoadStatus CJorvInfo::LoadDriverFolder(const std::string &folder, std::string &error) {
    folder_.registry.Create(kDriverRegistryKey);
    folder_.folder = platform::NormalizeSeparators(folder);
    if (folder_.folder.empty() || folder_.folder.back() != '/') folder_.folder += '/';

    const std::string ini = folder_.folder + folder_.name + ".ini";
    std::string path = kNoSetting, version = kNoSetting;
    if (!platform::PathExists(platform::ResolveCaseBlind(ini))) {
        error = ini + ":0: cannot be read";
        ShowMessage(FormatChecked("File error.Please check!\n\n%s", {ini}));
        return LoadStatus::Failed;
    }
    std::string iniError;
    // Two kinds of failure are told apart: with an error text the settings file is malformed,
    // without one the load goes on and the test for a missing Path below decides.
    if (!ReadIniValue(ini, kDriverSettingsSection, "Path", path, &iniError) && !iniError.empty()) {
        error = iniError;
        return LoadStatus::Malformed;
    }
    // A missing VERSION does not stop the load, unlike a missing Path.
    if (!ReadIniValue(ini, kDriverSettingsSection, "VERSION", version)) version = kNoSetting;
    if (path.empty() || path == kNoSetting) {
        error = ini + ":1: no [SETTING] Path";
        ShowMessage(FormatChecked("File error.Please check!\n\n%s", {ini}));
        return LoadStatus::Failed;
    }
    folder_.chipDataFolder = platform::NormalizeSeparators(path);
    while (!folder_.chipDataFolder.empty() && folder_.chipDataFolder.back() == '/') folder_.chipDataFolder.pop_back();
    folder_.version = version;

    folder_.messages.SelectSystemLanguage();
    const std::string tic = platform::ResolveCaseBlind(ChipDataPath() + folder_.name + ".tic");
    if (!folder_.messages.Load(tic)) {
        error = folder_.messages.ErrorText();
        // A message file that exists but does not load is malformed; one that is not there counts
        // as failed. The database below follows the same rule.
        return platform::PathExists(tic) ? LoadStatus::Malformed : LoadStatus::Failed;
    }

    const std::string db = platform::ResolveCaseBlind(ChipDataPath() + folder_.name + ".xml");
    // A database that does not load, or holds a fault (named in `error`), gets one box naming it.
    auto refuse = [&](LoadStatus status) {
        ShowMessage("File error,please check :\n" + db + "\n");
        return status;
    };
    int loaded = folder_.chipDb.Load(db);
    if (loaded != XML_LOADED) {
        error = folder_.chipDb.ErrorText();
        return refuse(platform::PathExists(db) ? LoadStatus::Malformed : LoadStatus::Failed);
    }
    // An element or attribute no reader reads (a misspelling), or one that stands twice, would be
    // read as 0 or skipped unseen.
    error = ChipDatabaseShapeError(folder_.chipDb);
    if (!error.empty()) return refuse(LoadStatus::Malformed);
    folder_.customization = ReadCustomization(folder_.chipDb);
    // The numbers of Setting and FlowControl, each read whole: a malformed one refuses the folder.
    CNumberFields numbers;
    // One collector serves the three reads that follow and is checked once after them, so a bad
    // number in the settings does not stop the flow steps from being read.
    numbers.SetFile(folder_.chipDb.FileName());
    folder_.setting = ReadDriverSetting(folder_.chipDb, numbers);
    // Emptied first, so that no steps of a folder loaded earlier remain.
    folder_.flowSteps.clear();
    ReadFlowSteps(folder_.chipDb, folder_.flowSteps, numbers);
    folder_.flowAlignment = ReadFlowAlignment(folder_.chipDb, numbers);
    if (numbers.Failed()) {
        error = numbers.Error();
        return refuse(LoadStatus::Malformed);
    }
    // Has to come after folder_.setting is assigned as a whole above, because that assignment
    // would overwrite the families filled in here.
    if (!ReadChipFamilies(folder_.chipDb, folder_.setting.families, error)) return refuse(LoadStatus::Malformed);
    error = ChipListNumberError(folder_.chipDb);
    if (!error.empty()) return refuse(LoadStatus::Malformed);
    burnFileMaker_.makePackage = folder_.setting.CompileWithMakeJorv != 0;
    return LoadStatus::Loaded;
}

LoadStatus CJorvInfo::LoadChip(const std::string &name, std::string &error) {
    selection_.name = name;
    Notices notices;
    const bool listed = selection_.chip->LoadChipList(folder_.chipDb, name, notices);
    ShowNotices(notices);
    if (!listed) {
        // Not in the chip list (named where it would be listed), or listed as changed into another.
        CHIP_ENTRY entry;
        const CXmlReader &db = folder_.chipDb;
        // FindChip separates the two causes. A chip that is found was changed into another, and
        // the message points at its ChangeInto line; otherwise it points at the ChipList line, as
        // in "db.xml:12: no chip X".
        error = selection_.chip->FindChip(name, entry)
                    ? FormatChecked("%s:%d: %s is changed into %s (ChangeInto)",
                                    {db.FileName(), db.LineAt({"ChipList", name.c_str(), "ChangeInto"}), name,
                                     entry.strChangeInto})
                    : FormatChecked("%s:%d: no chip %s", {db.FileName(), db.LineAt({"ChipList"}), name});
        return LoadStatus::Failed;
    }
    notices.clear();
    // The second record reads the same chip from the same database. Its notices are collected but
    // not shown, since those of the first read have been shown above.
    selection_.own.LoadChipList(folder_.chipDb, name, notices);
    const std::string file = OptionFilePath(selection_.chip->curChip.OptionFileName());
    if (!selection_.chip->LoadOptionFile(file)) {
        error = selection_.chip->loadError.empty() ? file + ":0: cannot be read" : selection_.chip->loadError;
        ShowMessage("File error,please check the following files:\n" + file + "\n");
        // Malformed needs both a load error and an existing file; every other case is Failed.
        return selection_.chip->loadError.empty() || !platform::PathExists(file) ? LoadStatus::Failed
                                                                                 : LoadStatus::Malformed;
    }
    // A chip whose two statements of its chip ID differ would fail every download with "ID
    // mismatch", so it is refused here.
    error = ChipIdDisagreement(folder_.chipDb.FileName(), selection_.chip->curChip, file);
    if (!error.empty()) {
        ShowMessage(error);
        return LoadStatus::Malformed;
    }
    TakeDownloadSwitches(*selection_.chip);
    selection_.own.LoadOptionFile(file);
    selection_.chip->LoadDefaultConfig();
    if (!project_.settings.SYSCFG.empty()) {
        // The buffer starts as a copy of the defaults loaded just above, so a byte that
        // HexTextToBytes leaves alone keeps its default. It must be at least as long as byCfg,
        // because std::copy does not check the room.
        uint8_t bytes[kConfigByteCount];
        std::copy(std::begin(selection_.chip->byCfg), std::end(selection_.chip->byCfg), bytes);
        selection_.chip->HexTextToBytes(project_.settings.SYSCFG, bytes);
        selection_.chip->SetConfigBytes(bytes);
    }
    RunSystemConfig(*selection_.chip);
    flowControl_.LoadFromChipXml();
    return LoadStatus::Loaded;
}

// The notices are shown whether or not the parser succeeds. The switches passed are those of the
// current selection, whichever chip record is given.
bool CJorvInfo::RunSystemConfig(IC_INFO &chip) {
    Notices notices;
    const bool done = chip.SystemConfigParser(project_.settings.SYSCFG_ATK_ENABLE, selection_.switches, notices);
    ShowNotices(notices);
    return done;
}

// Both checks fill one list, so their notes are shown by a single call.
void CJorvInfo::CheckChoiceNotes(const IC_INFO &chip) {
    Notices notices;
    chip.CheckFrequencySuggestion(selection_.optionWarnShown, notices);
    chip.CheckPromsgNote(notices);
    ShowNotices(notices);
}

void CJorvInfo::TakeDownloadSwitches(const IC_INFO &chip) {
    work_.wholeImageDownload = chip.downloadSwitches.loadFlashWithNewHexFile;
    work_.eraseRomBeforeDownload = chip.downloadSwitches.eraseRomBeforeDownload;
}

void CJorvInfo::ReportDriverMessage(const std::string &text) {
    // Stored before the switch is tested, so the text is kept even when boxes are off. Each
    // message replaces the one before.
    host_.lastMessage = text;
    if (!host_.messageBoxesOff) ShowMessage(text);
}

void CJorvInfo::BindDriver(CJvDriverRouter *driver) {
    // Set before Bind, so the context already holds the new driver when Bind runs. Null detaches
    // the router and binds nothing.
    router_ = driver;
    if (driver) driver->Bind(&records_);
}

bool CJorvInfo::CheckTouchProject(int &version) const {
    // Filled even when the result is false, so a caller must look at the result before using the
    // version.
    version = project_.m_nTouchVersion;
    return project_.m_bTouchProject;
}

bool WriteProjectKey(CJorvInfo &context, ProjectKey key, const std::string &value) {
    const std::string file = context.ProjectStateFile();
    std::string error;
    const bool written = WriteSettingsKeyCreating(file, key, value, &error);
    // A reference to the project's flag, so it lasts between calls and a run of failures is
    // reported once. For writes that fail, fail, succeed and fail, the message appears at the
    // first and the fourth; the success in between clears the flag. The return value reports each
    // failure regardless.
    bool &told = context.Project().m_bKeyWriteFailed;
    if (!written && !told) context.ReportDriverMessage(SettingsNotWrittenText(file, error));
    told = !written;
    return written;
}

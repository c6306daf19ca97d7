// The project settings exchange of the driver context and the discovery of the host IDE's project
// around it: the IDE project file and its output folder, DebugInfo.xml, touch-key projects.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <sys/stat.h>

#include "chipdb/chip_families.h"
#include "chipdb/file_utils.h"
#include "chipdb/ini_file.h"
#include "chipdb/numbers.h"
#include "chipdb/text_format.h"
#include "chipdb/tin_text.h"
#include "context/jorv_info.h"
#include "paths.h"

namespace {

constexpr const char *kIdeOptionsExtension = ".lmopt";
constexpr const char *kDebugInfoFile = "DebugInfo.xml";
constexpr const char *kYes = "Y";
// Touch-key projects (of the touch-key chips, chipdb/chip_families.h): their files, the version marker and the version from which the
// chip ID's low byte is the newer one.
constexpr const char *kTouchSettingFile = "setting.h";
constexpr const char *kTouchJudgementFile = "tkjudgement.c";
constexpr const char *kVersionLineMarker = "VERSION_NO";
constexpr const char *kVersionMarker = "PALMORA_V";
constexpr int kTouchVersionNewId = 226;
constexpr uint32_t kTouchIdLowOld = 0x3F;
constexpr uint32_t kTouchIdLowNew = 0xBF;
constexpr uint32_t kIdUpperMask = 0xFFFF00;

std::string ExtensionOf(const std::string &path) {
    std::string name = platform::BaseName(path);
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string LowerCase(std::string text) {
    for (char &c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string XmlText(CXmlReader &xml, std::initializer_list<const char *> path) {
    xml.ClearPath();
    for (const char *name : path) xml.PushPath(name);
    std::string text;
    xml.GetText(text);
    xml.ClearPath();
    return text;
}

// Creates the file empty when it is missing; false when it cannot be opened.
bool TouchFile(const std::string &path, const char *mode) {
    FILE *f = std::fopen(path.c_str(), mode);
    if (!f) return false;
    std::fclose(f);
    return true;
}

std::string FlagText(bool on) { return on ? "1" : "0"; }

} // namespace

std::string CJorvInfo::ConfigResetText() const {
    if (!project_.m_bConfigReset) return MessageText("CFGWordReset");
    if (project_.m_strConfigMadeFor.empty())
        return FormatChecked(MessageText("CFGWordOtherChip"), {project_.m_strForeignConfig, selection_.name});
    return FormatChecked(MessageText("CFGWordChipChanged"), {project_.m_strConfigMadeFor, selection_.name});
}

bool CJorvInfo::ExchangeProjectState(bool load) {
    const std::string file = ProjectStateFile();
    const std::string backup = project_.StateBackupFile();
    RQ36TargetOptions *options = &host_.targetOptions;
    if (!FileExists(file)) {
        project_.m_bNoProjectFile = true;
        std::copy(std::begin(selection_.chip->byCfg), std::end(selection_.chip->byCfg), selection_.sysCfgBytes);
        std::copy(std::begin(selection_.chip->nOptSel), std::end(selection_.chip->nOptSel), selection_.optionChoices);
        if (load) {
            project_.m_bNewProject = true;
            return true;
        }
    }
    if (!TouchFile(file, "a+")) {
        ShowMessage(SettingsNotWrittenText(file, ""));
        return false;
    }
    // A malformed file is refused whole: read, the keys of a broken section would be missed
    // unseen; saved, every key's write would be refused one by one.
    std::string fault;
    if (!CheckIniFile(file, fault)) {
        ShowMessage(fault);
        return false;
    }
    auto read = [&file](ProjectKey id) {
        std::string value;
        ReadSettingsKey(file, id, value);
        return value;
    };

    // The numbers the driver context keeps itself, decimal, each read whole as the chip files'
    // are: a malformed one ("3x") refuses the file at its line, as a malformed line does, instead of
    // reading as its digits (and a save would write over it).
    CNumberFields numbers;
    numbers.SetFile(file);
    auto number = [&](ProjectKey id, uint32_t most) {
        return numbers.Unsigned(read(id), SettingsKeyLine(file, id), KeyOf(id).name, 10, most);
    };
    const std::string idata = read(ProjectKey::IdataNote);
    const bool idataNote = idata.empty() || number(ProjectKey::IdataNote, CNumberFields::kAny) != 0;
    const bool makeAllChips = number(ProjectKey::MakeAllJorv, CNumberFields::kAny) != 0;
    const int retryCount = static_cast<int>(number(ProjectKey::ReadIdRetryCount, CNumberFields::kInt32));
    const int retryDelay = static_cast<int>(number(ProjectKey::ReadIdDelayTime, CNumberFields::kInt32));
    const bool compileWithMakeJorv = number(ProjectKey::CompileWithMakeJorv, CNumberFields::kAny) != 0;
    if (numbers.Failed()) {
        ShowMessage(numbers.Error());
        return false;
    }
    if (load) {
        // A file without SYSCFG keeps the chip's default bytes, as a missing file does.
        uint8_t bytes[kConfigByteCount];
        std::string syscfg = read(ProjectKey::SysCfg);
        // Bytes made for another chip (named, or in a file without the name, of another count)
        // do not fit this one: the chip's defaults take their place, and the backup's bytes, of the
        // same other chip, are not compared.
        const std::string madeFor = read(ProjectKey::ConfigChip);
        project_.m_bConfigReset =
            !syscfg.empty() &&
            (madeFor.empty() ? SplitTokens(syscfg).size() != selection_.chip->unOPT_SIZE : madeFor != selection_.name);
        if (project_.m_bConfigReset) {
            project_.m_strConfigMadeFor = madeFor;
            project_.m_strForeignConfig = syscfg;
            logs_[kMainLog].Printf("SYSCFG %s of %s: the defaults of %s\n", syscfg.c_str(),
                                   madeFor.empty() ? "another chip" : madeFor.c_str(), selection_.name.c_str());
            selection_.chip->LoadDefaultConfig();
            syscfg.clear();
            project_.settings.SYSCFG.clear();
        }
        std::copy(std::begin(selection_.chip->byCfg), std::end(selection_.chip->byCfg), bytes);
        if (!syscfg.empty()) {
            project_.settings.SYSCFG = syscfg;
            selection_.chip->HexTextToBytes(syscfg, bytes);
            selection_.chip->SetConfigBytes(bytes);
        }
        selection_.chip->DecodeOptionSelections(bytes, selection_.chip->nOptSel);
        std::copy(std::begin(bytes), std::end(bytes), selection_.sysCfgBytes);
        std::copy(std::begin(selection_.chip->nOptSel), std::end(selection_.chip->nOptSel), selection_.optionChoices);
        logs_[kMainLog].Printf("_tin.bak path:%s\n", backup.c_str());

        std::string saved;
        if (FileExists(backup)) {
            if (!project_.m_bConfigReset && ReadSettingsKey(backup, ProjectKey::SysCfg, saved) && !saved.empty()) {
                uint8_t backupBytes[kConfigByteCount] = {};
                selection_.chip->HexTextToBytes(saved, backupBytes);
                selection_.chip->DecodeOptionSelections(backupBytes, selection_.chip->nOptSel);
                if (backupBytes[0] != selection_.sysCfgBytes[0] || backupBytes[1] != selection_.sysCfgBytes[1])
                    ShowMessage(MessageText("ConfigWordMismatch"));
            }
        } else {
            TouchFile(backup, "w+");
        }

        // Every other key of the project settings; a value that does not fit is a notice.
        for (const PROJECT_KEY &key : ProjectKeys()) {
            if (std::holds_alternative<std::monostate>(key.field) || key.id == ProjectKey::SysCfg) continue;
            std::string value = read(key.id);
            if (value.empty() && key.absent) value = key.absent;
            if (!value.empty() && !project_.settings.Set(key.name, value))
                ShowMessage(FormatChecked("%s: %s = %s is refused: the value does not fit",
                                          {file, std::string(key.name), value}));
        }
        project_.m_bIdataNote = idataNote;
        if (selection_.chip->sysCfg.nDisableOverwriteFIRC) project_.settings.IRCF_O = false;
        if (selection_.chip->sysCfg.nForceleOverwriteFIRC) project_.settings.IRCF_O = true;
        if (project_.m_bNoProjectFile) project_.settings.ICE_MESS = project_.m_bIdataNote = true;
        project_.m_bMakeAllChips = makeAllChips;
        logs_[kMainLog].Enable(project_.settings.DBG_LOG);
        logs_[kDriverLog].Enable(project_.settings.DBG_LOG_DRIVER);
        if (options) options->flags = (options->flags & ~RQ36_OPT_ERASE) | RQ36_OPT_PROGRAM | RQ36_OPT_VERIFY;
        folder_.setting.ReadIDRetryCount = retryCount;
        folder_.setting.ReadIDRetryDelayTime_ms = retryDelay;
        project_.m_bCompileWithMakeJorv = compileWithMakeJorv;
        return true;
    }

    std::copy(std::begin(selection_.chip->byCfg), std::end(selection_.chip->byCfg), selection_.sysCfgBytes);
    std::string syscfg;
    selection_.chip->BytesToHexText(syscfg, selection_.sysCfgBytes);
    if (options) options->flags |= RQ36_OPT_PROGRAM | RQ36_OPT_VERIFY;
    const bool program = !options || (options->flags & RQ36_OPT_PROGRAM);
    const bool verify = !options || (options->flags & RQ36_OPT_VERIFY);
    // The saved keys: the project settings' fields, and what the driver context keeps itself.
    auto text = [&](const PROJECT_KEY &key) {
        switch (key.id) {
        case ProjectKey::SysCfg: return syscfg;
        case ProjectKey::ConfigChip: return selection_.name;
        case ProjectKey::FlashProgram: return FlagText(program);
        case ProjectKey::FlashVerify: return FlagText(verify);
        case ProjectKey::ReadIdRetryCount: return std::to_string(folder_.setting.ReadIDRetryCount);
        case ProjectKey::ReadIdDelayTime: return std::to_string(folder_.setting.ReadIDRetryDelayTime_ms);
        case ProjectKey::CompileWithMakeJorv: return FlagText(project_.m_bCompileWithMakeJorv);
        default: return FieldText(project_.settings, key);
        }
    };
    // One rewrite of the file: a save that cannot be written (a full disk) leaves every key as it
    // was and ends with a notice naming the file and why.
    std::vector<INI_KEY_VALUE> saved;
    for (const PROJECT_KEY &key : ProjectKeys())
        if (key.saved) saved.push_back({key.section, key.name, text(key)});
    std::string error;
    if (!WriteIniValues(file, saved, &error)) {
        ShowMessage(SettingsNotWrittenText(file, error));
        return false;
    }
    // The backup's SYSCFG is compared with the file's at the next load: an older one left
    // unwritten would be taken for a configuration word changed behind the driver's back.
    if (!TouchFile(backup, "a+") || !WriteSettingsKey(backup, ProjectKey::SysCfg, syscfg, &error)) {
        ShowMessage(SettingsNotWrittenText(backup, error));
        return false;
    }
    return true;
}

void CJorvInfo::ResolveProjectPaths() {
    if (host_.driverPath.empty()) return;
    host_.driverIni = WithoutExtension(host_.driverPath) + ".ini";
    if (project_.m_strIdeProject.empty()) project_.m_strIdeProject = files_.projectFolder;
    std::string found;
    if (FindProjectFiles(project_.m_strIdeProject, found)) {
        project_.m_strIdeProject = WithoutExtension(found);
        project_.m_strIdeProjectName = platform::BaseName(found);
    } else {
        const std::string ext = LowerCase(ExtensionOf(project_.m_strIdeProject));
        if (ext == ".cfg" || ext == ".fnc") {
            files_.projectFolder = platform::DirName(project_.m_strIdeProject);
            size_t target = project_.m_strIdeProject.find("_Target 1");
            if (target != std::string::npos) {
                project_.m_strIdeProject.resize(target);
            } else {
                std::string last = platform::BaseName(project_.m_strIdeProject);
                project_.m_strIdeProject = files_.projectFolder + last.substr(0, last.find('_'));
            }
        }
        project_.m_strIdeProjectName = platform::BaseName(project_.m_strIdeProject) + kIdeProjectExtension;
    }
    project_.m_strIdeProjectFile = files_.projectFolder + project_.m_strIdeProjectName;
    project_.m_strProjectName = platform::BaseName(project_.m_strProjectBase);
    project_.m_strProjectBaseFolder = platform::DirName(project_.m_strProjectBase);
    // The make package's names: the IDE project file, and the output (the project base) with its
    // folder.
    files_.projectFileName = project_.m_strIdeProjectName;
    files_.outFileName = project_.m_strProjectName;
    files_.outFolderName = project_.m_strProjectBaseFolder;
    ReadProjectTargets(project_.m_strIdeProjectFile);
}

bool CJorvInfo::FindProjectFiles(const std::string &path, std::string &out) const {
    out.clear();
    const std::string folder = platform::DirName(path);
    const std::string title = WithoutExtension(platform::BaseName(path));
    DIR *dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return false;
    bool found = false;
    while (!found) {
        dirent *entry = readdir(dir);
        if (!entry) break;
        const std::string name = entry->d_name;
        if (name == "." || name == ".." || ExtensionOf(name) != kIdeOptionsExtension) continue;
        if (!FileExists(folder + name)) continue;
        CXmlReader xml;
        if (xml.Load(folder + name) != XML_LOADED) continue;
        const std::string stem = WithoutExtension(name);
        if (title != stem + "_" + XmlText(xml, {"Target", "TargetName"})) continue;
        out = folder + stem + kIdeProjectExtension;
        found = FileExists(out);
    }
    closedir(dir);
    return found;
}

int CJorvInfo::ReadProjectTargets(const std::string &file) {
    CXmlReader xml;
    if (xml.Load(file) != XML_LOADED) return 1;
    project_.m_strOutputDir =
        XmlText(xml, {"Targets", "Target", "TargetOption", "TargetCommonOption", "OutputDirectory"});
    return 0;
}

bool CJorvInfo::AskProjectPath() {
    bool usable = FileExists(project_.m_strIdeProjectFile);
    CXmlReader xml;
    if (xml.Load(project_.m_strIdeProjectFile) != XML_LOADED) {
        if (xml.Load(project_.m_strIdeProjectFile + "x") == XML_LOADED) {
            project_.m_strIdeProjectFile += "x";
            usable = true;
        } else {
            logs_[kMainLog].Enable(false);
            usable = false;
        }
    }
    if (usable) return true;
    if (host_.m_bToolHost) return true;
    ShowMessage(MessageText("SavePrjFileFirst"));
    project_.m_bAskedProjectPath = true;
    return false;
}

void CJorvInfo::LoadDebugInfoXml() {
    folder_.m_bDebugInfoLoaded = false;
    CXmlReader xml;
    if (xml.Load(platform::ResolveCaseBlind(folder_.folder + kDebugInfoFile)) != XML_LOADED) {
        logs_[kMainLog].Enable(false);
        return;
    }
    folder_.m_bShowDbgDlg = XmlText(xml, {"ShowDbgDlg"}) == kYes;
    folder_.m_bShowRiscvDlg = XmlText(xml, {"ShowRiscvDlg"}) == kYes;
    folder_.m_bDebugInfoLoaded = true;
}

void CJorvInfo::CheckTouchProjectFolder() {
    if (!IsTouchKeyChip(selection_.name)) return;
    const std::string folder = files_.projectFolder;
    if (FileExists(folder + kTouchSettingFile) && FileExists(folder + kTouchJudgementFile)) {
        project_.m_bTouchProject = true;
        std::ifstream in(folder + kTouchSettingFile);
        std::string line;
        while (std::getline(in, line)) {
            if (line.find(kVersionLineMarker) == std::string::npos) continue;
            size_t marker = line.find(kVersionMarker);
            std::string rest = marker == std::string::npos ? line : line.substr(marker + std::strlen(kVersionMarker));
            project_.m_nTouchVersion = std::atoi(rest.substr(0, rest.find('_')).c_str());
        }
    } else {
        project_.m_bTouchProject = false;
    }
    const uint32_t low =
        project_.m_bTouchProject && project_.m_nTouchVersion < kTouchVersionNewId ? kTouchIdLowOld : kTouchIdLowNew;
    selection_.chip->unCHIP_ID = (selection_.chip->unCHIP_ID & kIdUpperMask) | low;
}

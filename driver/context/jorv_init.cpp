// CJorvInfo::Init: the driver context's load sequence for a session, and its end at unload.
#include <cstdlib>
#include <vector>

#include "chipdb/file_utils.h"
#include "chipdb/text_format.h"
#include "context/jorv_info.h"
#include "paths.h"
#include "user_folders.h"

namespace {

constexpr const char *kMainLogName = "zelkor.log";
constexpr const char *kCacheFolderName = ".cache";

// Where the main log goes when the project folder takes none: the user's cache folder, then the
// temporary folder.
std::vector<std::string> MainLogFallbacks() {
    std::vector<std::string> out;
    const char *cache = std::getenv("XDG_CACHE_HOME");
    if (cache && *cache)
        out.push_back(std::string(cache) + "/" + kMainLogName);
    else if (!platform::HomeFolder().empty())
        out.push_back(platform::HomeFolder() + "/" + kCacheFolderName + "/" + kMainLogName);
    out.push_back(platform::SystemTempFolder() + kMainLogName);
    return out;
}

} // namespace

CJorvInfo::~CJorvInfo() {
    // At the unload no notice can be answered: a package that cannot be written goes to the log.
    if (burnFileMaker_.makePackage && project_.m_bCompileWithMakeJorv && host_.settingsEntry &&
        burnFileMaker_.WriteMakePackage() == kPackageNotWritten)
        logs_[kDriverLog].Write(burnFileMaker_.PackageFaultText() + "\n");
    sharedState_.SetState(QUELLIN_STOPPED);
    logs_[kMainLog].Write("~CJorvInfo()\n");
    if (!host_.tempFolder.empty()) DeleteFolderTree(host_.tempFolder, true);
}

LoadStatus CJorvInfo::LoadLibraryFolder(std::string &error) {
    host_.driverPath = platform::NormalizeSeparators(host_.driverPath);
    folder_.name = GetFileTitleOfPath(host_.driverPath, false);
    const std::string folder = platform::DirName(host_.driverPath);
    return LoadDriverFolder(folder.empty() ? "." : folder, error);
}

void CJorvInfo::Init() {
    // Steps 1-5 and 9-10: the driver folder's settings file, message table and chip database.
    std::string error;
    if (LoadLibraryFolder(error) != LoadStatus::Loaded) {
        if (!error.empty()) logs_[kDriverLog].Write(error + "\n");
        host_.initFailed = true;
        return;
    }

    // Step 6: the logs beside the project.
    logs_[kMainLog].Close();
    if (!logs_[kMainLog].Open(project_.m_strProjectBase + ".log", "w"))
        for (const std::string &fallback : MainLogFallbacks())
            if (logs_[kMainLog].Open(fallback, "w")) break;
    logs_[kDriverLog].Close();
    logs_[kDriverLog].Open(project_.m_strProjectBase + "_Driver.log", "w");

    // Step 7: a fresh temporary folder; the previous session's goes.
    if (!host_.tempFolder.empty()) DeleteFolderTree(host_.tempFolder, true);
    host_.tempFolder = MakeTempFolder();
    host_.initialised = true;

    // Steps 11-13: the project around the driver, the chip and the project's saved state.
    ResolveProjectPaths();
    if (LoadChip(selection_.name, error) != LoadStatus::Loaded) {
        if (!error.empty()) logs_[kDriverLog].Write(error + "\n");
        host_.initFailed = true;
        return;
    }
    if (!LoadProjectState()) {
        host_.initFailed = true;
        return;
    }

    // Step 14: the host's texts.
    CDriverLog &log = logs_[kMainLog];
    log.Printf("pQ->prjname = %s\n", host_.ideStrings.prjname.c_str());
    log.Printf("pQ->pathLm3 = %s\n", host_.ideStrings.pathLm3.c_str());
    log.Printf("pdbg->AppName = %s\n", host_.ideStrings.AppName.c_str());
    log.Printf("pdbg->pjPath = %s\n", host_.ideStrings.pjPath.c_str());
    log.Printf("pdbg->FncFile = %s\n", host_.ideStrings.FncFile.c_str());

    // Steps 15-17: the configuration rules, the members' bindings, the engineering switches.
    RunSystemConfig(*selection_.chip);
    BindDriver(router_);
    // A block that is refused (another user's, or one others may open) is left out, with a notice.
    sharedState_.CreateMappings(host_.driverPath, host_.ideStrings.pathLm3);
    if (!sharedState_.Refusals().empty()) {
        logs_[kDriverLog].Write(sharedState_.Refusals() + "\n");
        ShowMessage(sharedState_.Refusals());
    }
    LoadDebugInfoXml();
    project_.m_strMakeFromPath = project_.m_strProjectBase;

    // Steps 18-20.
    if (burnFileMaker_.makePackage && host_.settingsEntry && !AskProjectPath()) {
        host_.initFailed = true;
        return;
    }
    if ((project_.m_bNewProject || project_.m_bConfigReset) && !host_.m_bToolHost && !host_.quietInit)
        ShowMessage(ConfigResetText());
    CheckTouchProjectFolder();
}

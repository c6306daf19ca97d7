#include "download_road.h"

#include "files.h"
#include "main_frame.h"
#include "target_download.h"

namespace touchtool {

// The places the burn file is looked for after a download, in order.
static std::vector<std::string> BurnFilePlaces(const CMainFrame &frame, const std::string &project) {
    if (frame.objectsBesideSources) return {project, project + frame.objectFolder};
    return {project + frame.objectFolder};
}

static void OfferBurnFile(CMainFrame &frame, const std::string &project) {
    for (const std::string &place : BurnFilePlaces(frame, project)) {
        std::vector<FolderEntry> found = ListFolder(place, "*.jorv");
        if (found.empty()) continue;
        if (found.front().isFolder || found.front().isLink) return;
        if (!frame.ui.AskYesNo("T_DOWNLOAD_SUCCESS", frame.Text("T_DOWNLOAD_SUCCESS"), "")) return;
        std::string target = frame.ui.AskSavePath("SAVE_BURN_FILE", "hex");
        if (!target.empty() && !CopyFileReplacing(JoinPath(place, found.front().name), target))
            frame.ui.Notify("T_COPY_FAILED", frame.Text("T_COPY_FAILED"), "", NoticeIcon::Error);
        return;
    }
}

bool RunDownloadRoad(CMainFrame &frame, DownloadRoadPage page,
                     const std::function<void(const std::string &, const std::string &)> &afterDownload) {
    CChipType *type = frame.CurrentType();
    if (!type) return false;
    std::string caption = frame.Text("ID_WIN_TITLE");
    auto mediaError = [&] {
        frame.ui.Notify("T_MEDIA_ERROR", frame.Text("T_MEDIA_ERROR"), caption, NoticeIcon::Error);
    };
    TemporaryFolder project(MakePrivateFolder(GetTempFolder(), "_TC_"));
    TemporaryFolder tools(MakePrivateFolder(GetTempFolder(), "_TS_"));
    if (!project.ok() || !tools.ok()) {
        mediaError();
        return false;
    }
    frame.AskKeyOutput();
    if (!frame.PrepareProjectFolder(project.path()) || !frame.ExtractChipArchive(tools.path())) {
        mediaError();
        return false;
    }
    std::string name;
    if (!frame.Build(project.path(), tools.path(), &name)) {
        if (page == DownloadRoadPage::Tuning) {
            std::string shown = frame.outputWindow ? frame.outputWindow->Text() : std::string();
            frame.ui.Notify("T_COMPILE_ERROR", frame.Text("T_COMPILE_ERROR") + "\r\n" + shown, caption,
                            NoticeIcon::Error);
        }
        return false;
    }
    if (!frame.WriteBuildLog(JoinPath(project.path(), name))) {
        mediaError();
        return false;
    }
    if (!DownloadToTarget(frame, name, project.path())) {
        if (page == DownloadRoadPage::Tuning)
            frame.ui.Notify("T_DOWNLOAD_ERROR", frame.Text("T_DOWNLOAD_ERROR"), caption, NoticeIcon::Error);
        else
            frame.LogOutput(kLevelProgress, "download failed!");
        return false;
    }
    type->rebuildNeeded = 0;
    if (page == DownloadRoadPage::Finish) frame.LogOutput(kLevelProgress, "download successfully!");
    std::string tinFolder = frame.objectsBesideSources ? project.path() : project.path() + frame.objectFolder;
    std::vector<FolderEntry> tin = ListFolder(tinFolder, "*.tin");
    if (!tin.empty() && !tin.front().isFolder && !tin.front().isLink && !frame.workFolderPath.empty() &&
        !CopyFileReplacing(JoinPath(tinFolder, tin.front().name), JoinPath(frame.workFolderPath, tin.front().name)))
        frame.ui.Notify("T_COPY_FAILED", frame.Text("T_COPY_FAILED"), "", NoticeIcon::Error);
    if (afterDownload) afterDownload(project.path(), name);
    if (page == DownloadRoadPage::Finish) OfferBurnFile(frame, project.path());
    return true;
}

} // namespace touchtool

/*
 * Takes one project through two temporary folders to the chip, passing the output name from the
 * build to the build log and the download. Each step runs only when the one before it succeeded,
 * and a failure returns false at once. Both folders belong to local objects, so whatever must
 * outlast the run is copied out before the function returns. Once the download has succeeded, a
 * failed copy is only shown to the user and no longer changes the result.
 */
#include "core/download_road.h"

#include "core/files.h"
#include "core/main_frame.h"
#include "core/target_download.h"

namespace touchtool {

// The places the burn file is looked for after a download, in order.
static std::vector<std::string> BurnFilePlaces(const CMainFrame &frame, const std::string &project, bool assembler) {
    // The object folder is appended as it stands, and the path of a private folder ends without
    // '/', so objectFolder has to bring its own leading separator.
    if (assembler) return {project};
    if (frame.objectsBesideSources) return {project, project + frame.objectFolder};
    return {project + frame.objectFolder};
}

// A copy that failed: the notice, the file and why.
static void NotifyCopyFailed(CMainFrame &frame, const std::string &failure) {
    frame.ui.Notify("T_COPY_FAILED", frame.Text("T_COPY_FAILED") + "\r\n" + failure, "", NoticeIcon::Error);
}

// The first place with a match decides: a folder or link there, or a "no" from the user, ends the
// offer without a look at the next place.
static void OfferBurnFile(CMainFrame &frame, const std::string &project, bool assembler) {
    for (const std::string &place : BurnFilePlaces(frame, project, assembler)) {
        // The listing is sorted by name, so of b.jorv and a.jorv the front entry is a.jorv.
        std::vector<FolderEntry> found = ListFolder(place, "*.jorv");
        if (found.empty()) continue;
        if (found.front().isFolder || found.front().isLink) return;
        if (!frame.ui.AskYesNo("T_DOWNLOAD_SUCCESS", frame.Text("T_DOWNLOAD_SUCCESS"), "")) return;
        std::string target = frame.ui.AskSavePath("SAVE_BURN_FILE", "hex");
        std::string failure;
        if (!target.empty() && !CopyFileReplacing(JoinPath(place, found.front().name), target, &failure))
            NotifyCopyFailed(frame, failure);
        return;
    }
}

// Builds a C project with the chip archive's tools; false (with the page's message) on a failure.
static bool BuildCProject(CMainFrame &frame, DownloadRoadPage page, const std::string &project,
                          const std::string &tools, std::string &name) {
    const std::string caption = frame.Text("ID_WIN_TITLE");
    // The tools have to be unpacked first, because Build is given their folder.
    if (!frame.ExtractChipArchive(tools)) {
        frame.ui.Notify("T_MEDIA_ERROR", frame.Text("T_MEDIA_ERROR"), caption, NoticeIcon::Error);
        return false;
    }
    if (frame.Build(project, tools, &name)) return true;
    // The finish page gets no notice from here. The output window may be null, and the notice then
    // carries only its own text.
    if (page == DownloadRoadPage::Tuning) {
        std::string shown = frame.outputWindow ? frame.outputWindow->Text() : std::string();
        frame.ui.Notify("T_COMPILE_ERROR", frame.Text("T_COMPILE_ERROR") + "\r\n" + shown, caption, NoticeIcon::Error);
    }
    return false;
}

bool RunDownloadRoad(CMainFrame &frame, DownloadRoadPage page,
                     const std::function<void(const std::string &, const std::string &)> &afterDownload) {
    CChipType *type = frame.CurrentType();
    if (!type) return false;
    std::string caption = frame.Text("ID_WIN_TITLE");
    auto mediaError = [&] {
        frame.ui.Notify("T_MEDIA_ERROR", frame.Text("T_MEDIA_ERROR"), caption, NoticeIcon::Error);
    };
    // Declared before anything that can fail, so the destructors remove both folders on every
    // return below.
    TemporaryFolder project(GetTempFolder(), "_TC_");
    TemporaryFolder tools(GetTempFolder(), "_TS_");
    if (!project.ok() || !tools.ok()) {
        mediaError();
        return false;
    }
    frame.AskKeyOutput();
    if (!frame.PrepareProjectFolder(project.path())) {
        mediaError();
        return false;
    }
    const bool assembler = type->projectKind == kProjectAsm;
    std::string name; // an assembler project's stays empty
    if (assembler) {
        // This failure returns without a notice from here, unlike the media errors around it.
        if (!frame.CopyChipLibrary(project.path(), JoinPath(frame.appFolder, kChipLibraryFolder))) return false;
    } else if (type->projectKind == kProjectC) {
        if (!BuildCProject(frame, page, project.path(), tools.path(), name)) return false;
    } else {
        return false; // a type of no project kind has nothing to download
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
    // Cleared only once the chip holds the firmware; the failing returns above leave the mark as
    // it was.
    type->rebuildNeeded = 0;
    if (page == DownloadRoadPage::Finish) frame.LogOutput(kLevelProgress, "download successfully!");
    // The driver's project state of a C project is kept in the work folder.
    std::string tinFolder = frame.objectsBesideSources ? project.path() : project.path() + frame.objectFolder;
    std::vector<FolderEntry> tin = assembler ? std::vector<FolderEntry>{} : ListFolder(tinFolder, "*.tin");
    std::string failure;
    // The empty test has to come first, since front() needs an entry. Without a work folder
    // nothing is copied.
    if (!tin.empty() && !tin.front().isFolder && !tin.front().isLink && !frame.workFolderPath.empty() &&
        !CopyFileReplacing(JoinPath(tinFolder, tin.front().name), JoinPath(frame.workFolderPath, tin.front().name),
                           &failure))
        NotifyCopyFailed(frame, failure);
    if (afterDownload) afterDownload(project.path(), name);
    if (page == DownloadRoadPage::Finish) OfferBurnFile(frame, project.path(), assembler);
    return true;
}

} // namespace touchtool

// The road from the open project to firmware in the chip, as the finish page's download output and
// the tuning page's download button take it: project and tool folders made privately, project
// prepared, tool chain unpacked, build, build log, download, the driver's project state kept and
// the burn file offered.
#pragma once
#include <functional>
#include <string>

namespace touchtool {

class CMainFrame;

// The program's chip library, which an assembler project takes instead of a build.
constexpr const char *kChipLibraryFolder = "Library/CHIPLIB";

// Which page takes the road: they differ only in the messages of a failed build or download.
enum class DownloadRoadPage { Finish, Tuning };

// Runs the road by the chip type's project kind: a C project is built from the chip archive's
// tools, an assembler project only gets the chip library (its output name stays empty), any other
// kind ends once the project folder is prepared. True after a successful download.
// `afterDownload` (optional) runs with the project folder and the output name while the folders
// still exist.
bool RunDownloadRoad(
    CMainFrame &frame, DownloadRoadPage page,
    const std::function<void(const std::string &projectFolder, const std::string &name)> &afterDownload);

} // namespace touchtool

// The main frame's state and window-free operations: the object through which the step pages,
// the header generator, the build runner and the download reach one another. The window program's
// frame owns one; tkcore and the tests make their own.
#pragma once
#include <atomic>
#include <cstdarg>
#include <string>
#include <vector>

#include "core/chip_model.h"
#include "core/frame_messages.h"
#include "core/text_table.h"
#include "core/tuning_bars.h"
#include "core/update_check.h"
#include "core/user_interface.h"

namespace touchtool {

// Output levels of the build output window.
enum OutputLevel {
    kLevelProgress = 0,
    kLevelCommand = 1,
    kLevelDone = 2,
    kLevelWarning = 3,
    kLevelError = 4,
    kLevelFatal = 5,
    kLevelReserved = 6,
};

// The V_DEBUG value that switches on the build's debug output.
constexpr int32_t kDebugSwitchValue = 2020;
// A tool run longer than this is ended and counts as an error (seconds).
constexpr int kDefaultToolTimeLimitSeconds = 600;
// Characters the tools read as separators in their folder lists and command lines, with no
// quoting that would keep them in a name ('\' separates a path's folders).
constexpr const char *kCharactersToolsCannotRead = ";&\"\\";

// Results of WriteHeaderFiles.
enum HeaderResult {
    kHeadersWritten = 0,
    kHeadersNoFolder = 1,
    kHeadersCannotCreate = 2,
    kHeadersMarkerFailed = 3,    // a marker could not be expanded; nothing of that header was written
    kHeadersTemplateMissing = 4, // no template of the type was there; no header was written
};

// One stage of the build over a set of files.
struct BuildStep {
    std::string name;    // "assembling", "compiling"
    std::string program; // "jvAsm", "jvCmp"
    std::string args;    // controls behind the file name
};

// What the program is asked to do after an update check or the updater start.
enum class CloseRequest {
    kStay,        // nothing to do
    kClose,       // close as the user would (the close handler offers to save a modified project)
    kSaveOffered, // close; a modified project was offered for saving already
};

class CHidDevice;
class CTouchDataStore;

class CMainFrame {
  public:
    CMainFrame(CChipInfo &chips, const CTextTable &texts, UserInterface &ui, std::string appFolder);

    CChipInfo &chips;
    const CTextTable &texts;
    UserInterface &ui;
    std::string appFolder; // with a trailing '/'

    // Build output window (may be absent) and the error count of the running build.
    BuildOutput *outputWindow = nullptr;
    int errorCount = 0;
    // The acquisition worker reads the link device while this is set.
    std::atomic<int> acquire{0};
    // Header generator state.
    int keyOutputAnswer = 0;
    int commQuestion = 0;
    // The answer to "T_COMM" in the action AskKeyOutput began (1 yes, 0 no), kNone until asked:
    // every marker of the action that needs it takes the one answer.
    int commAnswer = kNone;
    int voltageLevel = -1;
    int keyCount = 0;
    // The private work folder that replaces "c:\JvTinTmp" (made by the program at start-up).
    std::string workFolderPath;
    int isStkChip = 0;
    int isFtkChip = 0;
    int useIicModule = 0;
    // Build folders read from the IDE project.
    int objectsBesideSources = 1;
    std::string objectFolder;  // "/Objects/" form, relative to the project folder
    std::string listingFolder; // same form
    // The project folder text of the project-folder dialog.
    std::string projectFolderText;
    // The count of mode messages of the acquisition worker since the last connection.
    std::atomic<int> modeMessageCount{0};
    // The tuning page's bars (null until the page exists).
    std::atomic<TuningBars *> tuningPage{nullptr};
    // Messages of the worker threads to the main thread.
    FrameMessages messages;
    // The updater kit written at start-up or by the update item.
    UpdaterKit updaterKit;
    CloseRequest closeRequest = CloseRequest::kStay;
    // The progress bar and label of the page that starts a download.
    DownloadProgress *downloadProgress = nullptr;
    // Tool runs longer than this end as errors.
    int toolTimeLimitSeconds = kDefaultToolTimeLimitSeconds;

    CChipType *CurrentType() const { return chips.currentType; }
    std::string Text(const std::string &id) const { return GetLangText(texts, id); }
    bool DebugMode() const { return GetLangValue(texts, "V_DEBUG") == kDebugSwitchValue; }

    // The start page's choice of a chip type: selects it and sets the chip-kind switches.
    int ChooseType(int32_t family, int32_t type);
    // Sets the chip-kind switches from the current type (after a solution file was opened).
    void TakeChipKind();
    // A modified project is offered for saving (T_QSAVESLN); true when it was saved or needed
    // nothing.
    bool PromptSaveSolution();
    // Save Solution of the finish page: asks for a path and saves.
    bool SaveSolutionCommand();

    // The byte-mode message of the acquisition worker: 0 double-byte, 1 single-byte.
    void OnByteMode(int lParam);
    // Takes one message of the acquisition worker (waiting at most `waitMs`) and handles it;
    // false when none came.
    bool PumpWorkerMessages(int waitMs);
    // The close handler's stop of acquisition: the stream is stopped, the worker asked to end,
    // and its messages handled until it has ended.
    void StopAcquisition(CTouchDataStore &store, CHidDevice &device);

    // The update check's reply: a newer version is offered; Yes offers a modified project for
    // saving and starts the updater, No to a version no longer supported closes the program.
    void OnUpdateReply(const UpdateReply &reply);
    // Starts the updater of the kit with the product key, the entry address and this program's
    // path, and asks the program to close; a failed start is a T_FILEERROR notice.
    bool StartUpdater(const std::string &updater, const std::string &productKey, const std::string &entryUrl,
                      const std::string &programPath);

    // Build output.
    void LogOutput(int level, const char *format, ...) __attribute__((format(printf, 3, 4)));
    // A text shown as it stands (tool lines, command lines).
    void LogText(int level, const std::string &text);

    // Configuration checks and header generator.
    bool CheckConfiguration();
    void AskKeyOutput();
    int WriteHeaderFiles(const std::string &folder);
    // True when the marker was recognised; `out` receives the replacement. A marker that can
    // never be expanded for this chip type sets `failure`.
    bool ExpandMarker(const std::string &marker, std::string &out, std::string &failure);

    // Project folder files.
    bool ExtractChipArchive(const std::string &folder);
    bool FindIdeProject(const std::string &folder, std::string &path);
    bool CopyModuleFiles(const std::string &source, const std::string &target);
    // Copies the files of the program's chip library folder `source` into an assembler project
    // `target`; true as well when the program has no chip library.
    bool CopyChipLibrary(const std::string &target, const std::string &source);
    bool WriteBuildLog(const std::string &project);

    // Build runner.
    bool Build(const std::string &projectFolder, const std::string &toolFolder, std::string *outputName);
    bool BuildProject(const std::string &projectFolder, const std::string &toolFolder, std::string *outputName);
    bool RunToolStep(const std::string &mask, const std::string &folder, const std::string &toolFolder,
                     const BuildStep &step);
    bool RunToolProcess(const std::string &toolFolder, const std::string &program, const std::string &file,
                        const std::string &args, const std::string &workFolder);
    // The tool folder as the tools running in `workFolder` get it (relative); empty, with an error
    // of the run, when it still holds a character they cannot read.
    std::string ToolFolderFrom(const std::string &workFolder, const std::string &toolFolder);
    bool ParseToolOutput(const std::string &line, const std::string &toolFolder, const std::string &workFolder);
    // Unpacks the type's sources into `folder` with the headers and, with the IIC pins in use, the
    // module, listed in the IDE project and (FTK types) in the link command file.
    bool PrepareProjectFolder(const std::string &folder);
    // Tells that `what` (a file, or a folder and what in it) could not be written, with the
    // system's reason (errno); false, for the step that failed.
    bool WriteFailed(const std::string &what);

    // Link command file.
    bool AppendLinkFile(const std::string &projectFolder, std::string &arguments, std::string *outputName);
    bool AppendLinkFileInObjectFolder(const std::string &projectFolder, std::string &arguments,
                                      std::string *outputName);
    bool AddIicModuleToLinkFile(const std::string &projectFolder);

    // Where the linked command file and the outputs of the object-folder form live.
    std::string ObjectFolderPath(const std::string &projectFolder) const;

  private:
    bool AppendLinkCommands(const std::string &lnpFolder, bool besideSources, std::string &arguments,
                            std::string *outputName);
    bool LinkStage(const std::string &projectFolder, const std::string &toolFolder, const std::string &outputNameTag,
                   const std::string &listingPath, std::string *outputName);
    void ReadProjectSettings(const std::string &projectFile, std::string &outputDirectory, std::string &listingPath,
                             std::string &outputNameTag, int &memoryModel, int &romSize);
};

} // namespace touchtool

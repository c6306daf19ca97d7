// The build runner: the tool chain run over a prepared project folder, one tool at a time, its
// console output read back and judged line by line and by exit status.
#include "core/main_frame.h"

#include "core/checked_format.h"
#include "core/files.h"
#include "core/project_files.h"
#include "core/tool_process.h"
#include "core/zip_archive.h"
#include "paths.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

namespace touchtool {

// Memory-model and ROM-size words by the IDE project's numbers.
static const char *const kMemoryModelWords[] = {"SMALL", "COMPACT", "LARGE"};
constexpr int kMemoryModelCount = 3;
// One output line holds at most this many characters.
constexpr size_t kOutputLineLimit = 8191;
// An exit status from this value on means the tool failed.
constexpr int kFailingExitStatus = 2;
// The IDE project's file type of a C source.
constexpr int kFileTypeC = 1;

bool CMainFrame::Build(const std::string &projectFolder, const std::string &toolFolder, std::string *outputName) {
    if (outputWindow) outputWindow->Clear();
    errorCount = 0;
    return BuildProject(projectFolder, toolFolder, outputName);
}

bool CMainFrame::BuildProject(const std::string &projectFolder, const std::string &toolFolder,
                              std::string *outputName) {
    std::string projectFile = FirstMatchingFile(projectFolder, "*.lmproj");
    if (projectFile.empty()) {
        LogOutput(kLevelProgress, "project file error ...");
        return false;
    }
    std::string outputDirectory, listingPath, outputNameTag;
    int memoryModel = 0, romSize = 0;
    ReadProjectSettings(projectFile, outputDirectory, listingPath, outputNameTag, memoryModel, romSize);
    for (int value : {memoryModel, romSize}) {
        if (value < 0 || value >= kMemoryModelCount) {
            LogOutput(kLevelProgress, "project file error ... memory model or ROM size %d of %s", value,
                      projectFile.c_str());
            return false;
        }
    }
    const char *model = kMemoryModelWords[memoryModel];
    bool assembled = RunToolStep("*.ombra", projectFolder, toolFolder,
                                 {"assembling", "jvAsm", StrFormat("SET (%s) DEBUG EP", model)});
    bool compiled = RunToolStep(
        "*.c", projectFolder, toolFolder,
        {"compiling", "jvCmp",
         StrFormat("%s ROM(%s) OPTIMIZE (6, SPEED) BROWSE DEBUG OBJECTEXTEND", model, kMemoryModelWords[romSize])});
    if (!assembled || !compiled || errorCount != 0) return false;
    std::string name;
    if (!LinkStage(projectFolder, toolFolder, outputNameTag, listingPath, &name)) return false;
    LogOutput(kLevelProgress, "generating hex file ...");
    std::string module = objectsBesideSources ? name : platform::NormalizeSeparators(outputDirectory) + name;
    if (!RunToolProcess(toolFolder, "jvHexo", platform::NormalizeSeparators(module), "", projectFolder) ||
        errorCount != 0)
        return false;
    if (outputName) *outputName = name;
    return true;
}

bool CMainFrame::RunToolStep(const std::string &mask, const std::string &folder, const std::string &toolFolder,
                             const BuildStep &step) {
    for (const FolderEntry &entry : ListFolder(folder, mask)) {
        std::string path = JoinPath(folder, entry.name);
        if (entry.isLink) continue;
        if (entry.isFolder) {
            if (!RunToolStep(mask, path, toolFolder, step)) return false;
            continue;
        }
        LogOutput(kLevelProgress, "%s %s ...", step.name.c_str(), entry.name.c_str());
        if (!RunToolProcess(toolFolder, step.program, entry.name, step.args, folder)) return false;
        if (!objectsBesideSources) {
            std::string base = entry.name.substr(0, entry.name.find('.'));
            for (const auto &[suffix, target] : {std::pair<const char *, const std::string &>{".OBJ", objectFolder},
                                                 std::pair<const char *, const std::string &>{".LST", listingFolder}}) {
                // The object and the listing live only in their folders: the original goes once
                // it is copied (a failed copy keeps it where the tool wrote it).
                std::string source = platform::ResolveCaseBlind(JoinPath(folder, base + suffix));
                if (CopyFileReplacing(source, JoinPath(folder + target, platform::BaseName(source))))
                    DeleteFileForced(source);
            }
        }
    }
    return true;
}

std::string CMainFrame::ToolFolderFrom(const std::string &workFolder, const std::string &toolFolder) {
    const std::string path = RelativePath(workFolder, toolFolder);
    const size_t bad = path.find_first_of(kCharactersToolsCannotRead);
    if (bad == std::string::npos) return path;
    ++errorCount;
    LogOutput(kLevelFatal, "the tools cannot read the character '%c' of the tool folder %s", path[bad], path.c_str());
    return std::string();
}

// The command line as the runner shows it: quoted program path, quoted file, the arguments.
static std::string CommandLineText(const std::string &program, const std::string &file, const std::string &args) {
    return file.empty() ? StrFormat("\"%s\" %s", program.c_str(), args.c_str())
                        : StrFormat("\"%s\" \"%s\" %s", program.c_str(), file.c_str(), args.c_str());
}

bool CMainFrame::RunToolProcess(const std::string &toolFolder, const std::string &program, const std::string &file,
                                const std::string &args, const std::string &workFolder) {
    std::string programPath = JoinPath(toolFolder, program);
    // The tools read their folder lists and command lines without quoting (';' separates folders,
    // '&' continues a line; the compiler reads its own path with its controls), so they get the
    // tool folder, and themselves, relative to where they run: the names of the folders the two
    // share never reach them.
    const std::string tools = ToolFolderFrom(workFolder, toolFolder);
    if (tools.empty()) return false;
    std::vector<std::string> argv = {JoinPath(tools, program)};
    if (!file.empty()) argv.push_back(file);
    if (!args.empty()) argv.push_back(args);
    std::string commandLine = CommandLineText(programPath, file, args);
    if (DebugMode()) LogText(kLevelCommand, commandLine);
    ToolRun run = RunTool(argv, workFolder, {{"ZADERORE", tools}, {"TAMSKLIB", tools}}, toolTimeLimitSeconds);
    if (!run.started) {
        LogOutput(kLevelError, "Launch application Failed with Error: %08X", static_cast<unsigned>(run.spawnError));
        LogText(kLevelError, commandLine);
        return false;
    }
    bool errorSeen = false;
    auto take = [&](const std::string &line) {
        if (line.empty()) return;
        if (errorSeen)
            LogText(kLevelError, line);
        else
            errorSeen = ParseToolOutput(line, toolFolder, workFolder);
    };
    std::string line;
    for (char c : run.output) {
        if (c == '\0') break;
        if (c == '\r' || c == '\n') {
            take(line);
            line.clear();
        } else {
            line += c;
            if (line.size() == kOutputLineLimit) {
                take(line);
                line.clear();
            }
        }
    }
    take(line);
    if (run.timedOut) {
        ++errorCount;
        LogOutput(kLevelFatal, "%s was stopped after the time limit of %d seconds", program.c_str(),
                  toolTimeLimitSeconds);
    } else if (run.signal != 0) {
        ++errorCount;
        LogOutput(kLevelFatal, "%s was ended by signal %d", program.c_str(), run.signal);
    } else if (run.exitCode >= kFailingExitStatus) {
        ++errorCount;
        LogOutput(kLevelFatal, "%s ended with exit status %d", program.c_str(), run.exitCode);
    }
    return true;
}

static std::string Upper(std::string text) {
    for (char &c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

static void RemoveAll(std::string &text, const std::string &part) {
    if (part.empty()) return;
    for (size_t pos = text.find(part); pos != std::string::npos; pos = text.find(part, pos))
        text.erase(pos, part.size());
}

bool CMainFrame::ParseToolOutput(const std::string &line, const std::string &toolFolder,
                                 const std::string &workFolder) {
    if (line.empty()) return false;
    bool debug = DebugMode();
    std::string copy = Upper(line);
    RemoveAll(copy, Upper(toolFolder));
    RemoveAll(copy, Upper(workFolder));
    if (copy.find("0 ERROR(S)") != std::string::npos && !debug) {
        LogText(kLevelDone, "Done.");
        return false;
    }
    if (copy.find("*** WARNING") != std::string::npos) {
        if (debug) LogText(kLevelWarning, copy);
        return false;
    }
    if (copy.find("*** ERROR") != std::string::npos) {
        ++errorCount;
        LogText(kLevelError, copy);
        return true;
    }
    if (copy.find("*** FATAL ERROR") != std::string::npos) {
        ++errorCount;
        LogText(kLevelFatal, copy);
        return true;
    }
    if (debug) LogText(kLevelDone, copy);
    return false;
}

bool CMainFrame::WriteFailed(const std::string &what) {
    const int reason = errno;
    ui.Notify("WRITE_FAILED", what + ": cannot be written: " + std::strerror(reason), Text("ID_WIN_TITLE"),
              NoticeIcon::Error);
    return false;
}

bool CMainFrame::PrepareProjectFolder(const std::string &folder) {
    CChipType *type = CurrentType();
    if (folder.empty() || !type) return false;
    std::string error;
    int unpacked = ExtractZipArchive(JoinPath(appFolder, type->srcMedia), folder, nullptr, error);
    if (unpacked != kZipDone) {
        const char *id = unpacked == kZipCannotOpen ? "T_MEDIA_ERROR"
                         : unpacked == kZipDiskFull ? "T_DISK_FULL"
                                                    : "T_INUSE_ERROR";
        if (!error.empty()) LogText(kLevelError, error);
        // The box names the entry and the system's reason too.
        ui.Notify(id, error.empty() ? Text(id) : Text(id) + "\r\n" + error, Text("ID_WIN_TITLE"), NoticeIcon::Error);
        return false;
    }
    if (WriteHeaderFiles(folder) != kHeadersWritten) return false;
    if (useIicModule) {
        std::string project;
        const bool found = FindIdeProject(folder, project);
        const ProjectFileAdd added =
            found ? AddProjectFile(project, "Files", "File", "iic.c", kFileTypeC) : ProjectFileAdd::Added;
        if (added == ProjectFileAdd::RootNotProject)
            ui.Notify("LMPROJ_ERROR", "*.lmproj file error!", Text("ID_WIN_TITLE"), NoticeIcon::Warning);
        // A project that names no IIC module after a failed save would build without it.
        if (added == ProjectFileAdd::NotWritten) return WriteFailed(project);
        const std::string module = JoinPath(appFolder, "data/Module/IIC/" + type->deviceName);
        if (!ListFolder(module, "*").empty() && !CopyModuleFiles(module, folder))
            return WriteFailed(folder + ": the IIC module's files");
        // The link command file names the module's object as the folder is prepared, not only
        // when this tool links it, so that an exported project links the same image.
        if (found && isFtkChip) {
            std::string outputDirectory, listingPath, outputNameTag;
            int memoryModel = 0, romSize = 0;
            ReadProjectSettings(project, outputDirectory, listingPath, outputNameTag, memoryModel, romSize);
            if (!AddIicModuleToLinkFile(folder)) return WriteFailed(folder + ": the link command file");
        }
    }
    std::string tin;
    if (!WriteStateToTin(*type, folder, tin)) return WriteFailed(tin);
    return true;
}

} // namespace touchtool

// File and folder services of the touch-key tool: the program and temporary folders, private work
// folders, text files with CR LF line ends, outputs written beside their final name and renamed
// into place, folder listings and deletion that never follows links.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace touchtool {

// The program folder with a trailing '/': PALMORA_HOME when set, else the folder of the running
// program.
std::string GetAppFolder();
// The system temporary folder ($TMPDIR, else /tmp) with a trailing '/'.
std::string GetTempFolder();
// A formatted line to the debugger output (standard error while PALMORA_TRACE is set), cut at
// 512 characters.
void DebugTrace(const char *format, ...) __attribute__((format(printf, 1, 2)));

// Appends '/' when the folder text does not end in a separator (a '\' that ends the name of an
// existing folder is part of that name).
std::string WithSlash(const std::string &folder);
// Joins a folder and a name read from a file or a user ('\' or '/' separators). A folder that
// exists under its name as given keeps it (a Linux folder's name may hold '\').
std::string JoinPath(const std::string &folder, const std::string &name);

// A new private folder (mode 0700) named `prefix` + a unique suffix inside `parent`; empty when it
// cannot be made.
std::string MakePrivateFolder(const std::string &parent, const std::string &prefix);
// Removes a folder with everything in it; links are removed, never followed. An empty path, "/"
// and the home folder are refused. False when something stayed.
bool DeleteFolder(const std::string &folder);
// Clears the read-only state of a file and deletes it; true when it is gone.
bool DeleteFileForced(const std::string &path);

// Reads a whole file; false when it cannot be read.
bool ReadWholeFile(const std::string &path, std::string &out);
// Reads a text file: CR before LF belongs to the line end and is dropped.
bool ReadTextFile(const std::string &path, std::string &out);
// A file written under a temporary name beside `target` and renamed over it when complete
// (Commit). Until then a terminating signal removes it (RemoveTemporaryFoldersOnSignal), and so
// does the object's end: no half-written file stays, whatever ends the writing.
class FileBeside {
  public:
    explicit FileBeside(const std::string &target);
    ~FileBeside(); // keeps errno
    FileBeside(const FileBeside &) = delete;
    FileBeside &operator=(const FileBeside &) = delete;
    // The file to write; -1 (errno the reason) when it could not be made.
    int fd() const { return fd_; }
    // Closes the file and renames it over the target, with `mode` or else the permissions a new
    // file gets. False (errno the reason, the temporary file removed) when one of them fails.
    bool Commit(std::optional<mode_t> mode = std::nullopt);

  private:
    std::string target_;
    std::string temp_;
    int fd_ = -1;
};

// Writes `bytes` to a new file beside `path` and renames it into place; false (and the old file
// untouched, errno the reason) when that fails.
bool WriteFileReplacing(const std::string &path, const std::string &bytes);
// As WriteFileReplacing, each LF written as CR LF.
bool WriteTextFileCrLf(const std::string &path, const std::string &text);
// Copies a file over `target` (written beside it and renamed into place). False when the source
// cannot be read or the target cannot be written (the old target untouched); `*failure` (when
// given) then names the file and says why ("FILE: No space left on device").
bool CopyFileReplacing(const std::string &source, const std::string &target, std::string *failure = nullptr);

// Text with every LF as CR LF.
std::string ToCrLf(const std::string &text);
// Text with every CR LF as LF.
std::string FromCrLf(const std::string &text);

// One entry of a folder listing.
struct FolderEntry {
    std::string name;
    bool isFolder = false;
    bool isLink = false;
};
// The entries of `folder` (not "." and "..") whose names match the wildcard pattern without
// regard to case ('*' and '?'), sorted by name so that "the first match" is the same every time.
std::vector<FolderEntry> ListFolder(const std::string &folder, const std::string &pattern);
// The path of the first regular file of `folder` matching `pattern`; empty when the first match is
// a folder or nothing matches.
std::string FirstMatchingFile(const std::string &folder, const std::string &pattern);
// Case-blind wildcard match.
bool WildcardMatch(const std::string &pattern, const std::string &name);
// Whether the text begins with the prefix (case counts).
bool StartsWith(const std::string &text, const char *prefix);

// The path of `target` as seen from the folder `from`, relative ("../x/y") when both resolve, so
// that no name of a folder the two share appears in it; `target` itself when either does not.
std::string RelativePath(const std::string &from, const std::string &target);

bool IsRegularFile(const std::string &path);
bool IsFolder(const std::string &path);

// The folder below the user's data folder ($XDG_DATA_HOME, else ~/.local/share) that keeps the
// files a run changes (the package list, the window settings), under their own names, when the
// program folder takes no new file.
constexpr const char *kUserFilesFolder = "Palmora";
// Where a file the program keeps between runs (`relative` to the program folder, e.g.
// "data/SoftPackage.cfg") is written: the program folder's own where its folder takes new files (a
// read-only install does not), else the one in kUserFilesFolder (empty when the user has no home).
std::string KeptFilePath(const std::string &appFolder, const std::string &relative);
// The file that is read: the kept one when it is there, else the program folder's own.
std::string ReadFilePath(const std::string &appFolder, const std::string &relative);

// A folder that is deleted when the object ends, or when SIGINT or SIGTERM ends the program
// (RemoveTemporaryFoldersOnSignal).
class TemporaryFolder {
  public:
    TemporaryFolder() = default;
    explicit TemporaryFolder(std::string path);
    // Makes a private folder PREFIX... in `parent` and holds it from the moment it exists, so that
    // a terminating signal between the two never leaves it behind; not ok() when it cannot be made.
    TemporaryFolder(const std::string &parent, const std::string &prefix);
    ~TemporaryFolder() { Remove(); }
    TemporaryFolder(const TemporaryFolder &) = delete;
    TemporaryFolder &operator=(const TemporaryFolder &) = delete;
    const std::string &path() const { return path_; }
    bool ok() const { return !path_.empty(); }
    void Remove();
    // Removes the folder held so far and takes `path` instead.
    void Reset(std::string path);
    // Removes the folder held so far and takes a new private folder, made as the constructor does.
    void ResetToNew(const std::string &parent, const std::string &prefix);
    // The folder stays when the object ends.
    void Release();

  private:
    std::string path_;
};

// How a terminating signal ends a held process group: killed at once (a tool, whose files are the
// program's), or its leader asked to end with SIGTERM and given kChildTermLimit to remove what it
// made (the simulated board and its CPU core's folder) before the group is killed.
enum class ChildEnding { kKill, kTerminate };
constexpr auto kChildTermLimit = std::chrono::seconds(5);

// A process group the program starts and waits for, which a terminating signal ends before the
// folders are removed (its tools may still write into them). `start` starts the group's leader and
// gives its pid (or -1); it runs under the lock of the signal cleanup, so a child is either started
// and held or never started once the cleanup has begun.
int StartHeldChildGroup(const std::function<int()> &start, ChildEnding ending = ChildEnding::kKill);
void LetGoChildGroup(int pid);

// From now on SIGINT and SIGTERM end the child groups held, remove every temporary folder and
// FileBeside file held at that moment, say "PROGRAM: interrupted by SIGNAL" on standard error and
// then end the program as the signal does. What the program's other threads print meanwhile waits
// for that end, so a step the removal makes fail reports nothing. Call it before any other thread
// starts: the signals are blocked in the calling thread (which the threads started later inherit)
// and taken by a thread of their own; processes the program starts get them unblocked.
void RemoveTemporaryFoldersOnSignal(const char *program);

} // namespace touchtool

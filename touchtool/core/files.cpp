/*
 * Gives the rest of the program its file work: paths, listings, whole-file reads, replacing writes
 * and deletion. One registry, reached through Held(), lists the temporary paths and child groups
 * alive now; TemporaryFolder, FileBeside and the child group functions enter and remove their
 * items under its lock. The thread started by RemoveTemporaryFoldersOnSignal takes that lock, ends
 * the groups, deletes the paths and lets the signal end the program. Writes of whole files go
 * through FileBeside, so a target is replaced by a rename or left alone.
 */
#include "core/files.h"

#include "output_file.h"
#include "paths.h"
#include "user_folders.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include <signal.h>
#include <sys/wait.h>

namespace touchtool {

namespace {

// The temporary folders held now, which a terminating signal removes.
struct HeldFolders {
    // Guards both containers and is also the gate for creating things that need cleaning up. It is
    // not recursive: code that has it must change the containers directly, since Hold and LetGo
    // would wait for themselves.
    std::mutex lock;
    // Holds the temporary files of FileBeside as well as folders; DeleteFolder removes either
    // kind.
    std::set<std::string> paths;
    std::map<int, ChildEnding> childGroups; // by the leader's pid
};
HeldFolders &Held() {
    // Built on first use, so it exists however early in the program something is held.
    static HeldFolders held;
    return held;
}
void Hold(const std::string &path) {
    // An empty path is how an object says that it holds nothing.
    if (path.empty()) return;
    std::lock_guard<std::mutex> guard(Held().lock);
    Held().paths.insert(path);
}
void LetGo(const std::string &path) {
    std::lock_guard<std::mutex> guard(Held().lock);
    Held().paths.erase(path);
}

// After the child groups are killed, a tool may still finish a write that was under way: the folders
// are removed again after each wait, until they are gone or the tries run out.
constexpr auto kChildEndWait = std::chrono::milliseconds(50);
// With child groups held, 40 tries of 50 ms each add up to about 2 seconds of waiting.
constexpr int kRemoveTries = 40;

// True once the process has ended; it is not reaped, so that its waiter still sees how it ended
// and its pid (and group) is not given to another process meanwhile.
bool HasEnded(int pid) {
    // Zeroed because WNOHANG reports a child that still runs as success with si_pid 0. A failing
    // waitid, as for a child already reaped, counts as ended, so nobody waits for it.
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid == pid;
}

// Ends the groups as each asks: the leaders that end themselves get SIGTERM and up to
// kChildTermLimit, then every group is killed (what a leader left running too).
void EndChildGroups(const std::map<int, ChildEnding> &groups) {
    // Only leaders that SIGTERM could be sent to are waited for.
    std::vector<int> terminating;
    for (const auto &[leader, ending] : groups) {
        if (ending == ChildEnding::kTerminate && ::kill(leader, SIGTERM) == 0) terminating.push_back(leader);
    }
    // One deadline serves all leaders together: three slow ones cost about 5 seconds, not 15. The
    // steady clock keeps a change of the system time from stretching or cutting it.
    const auto deadline = std::chrono::steady_clock::now() + kChildTermLimit;
    while (!terminating.empty() && std::chrono::steady_clock::now() < deadline) {
        std::erase_if(terminating, HasEnded);
        if (!terminating.empty()) std::this_thread::sleep_for(kChildEndWait);
    }
    // A negative number addresses the whole process group, which requires each held pid to be the
    // leader of its own group.
    for (const auto &entry : groups) ::kill(-entry.first, SIGKILL);
}

} // namespace

// `start` runs with the registry lock taken, so it must not make or drop a TemporaryFolder or
// FileBeside, which would wait for the same lock. It must not print to standard output or error
// either: the signal thread takes those streams first and then this lock, and the two could block
// each other.
int StartHeldChildGroup(const std::function<int()> &start, ChildEnding ending) {
    std::lock_guard<std::mutex> guard(Held().lock);
    int pid = start();
    if (pid > 0) Held().childGroups.emplace(pid, ending);
    return pid;
}

// An entry that outlived its process would make the cleanup signal whatever group bears that
// number by then.
void LetGoChildGroup(int pid) {
    std::lock_guard<std::mutex> guard(Held().lock);
    Held().childGroups.erase(pid);
}

TemporaryFolder::TemporaryFolder(std::string path) : path_(std::move(path)) { Hold(path_); }

TemporaryFolder::TemporaryFolder(const std::string &parent, const std::string &prefix) { ResetToNew(parent, prefix); }

void TemporaryFolder::ResetToNew(const std::string &parent, const std::string &prefix) {
    // Runs before the lock is taken, because Remove takes it too through LetGo.
    Remove();
    std::lock_guard<std::mutex> guard(Held().lock);
    path_ = MakePrivateFolder(parent, prefix);
    if (!path_.empty()) Held().paths.insert(path_);
}

void TemporaryFolder::Remove() {
    if (path_.empty()) return;
    // Deleted first and let go after: a signal between the two finds the path still listed, and
    // DeleteFolder treats a path that is gone as done.
    DeleteFolder(path_);
    LetGo(path_);
    path_.clear();
}

void TemporaryFolder::Reset(std::string path) {
    Remove();
    path_ = std::move(path);
    Hold(path_);
}

// From here on the caller owns the folder, and the signal cleanup no longer touches it either.
// path() is empty afterwards, so take a copy before the call.
void TemporaryFolder::Release() {
    LetGo(path_);
    path_.clear();
}

FileBeside::FileBeside(const std::string &target) : target_(target) {
    char temp[PATH_MAX];
    // Creation and registration share one lock, so the cleanup cannot run between them.
    std::lock_guard<std::mutex> guard(Held().lock);
    fd_ = platform::CreateTemporaryBeside(target, temp, sizeof temp);
    // temp_ stays empty here, which makes both Commit and the destructor return at once.
    if (fd_ < 0) return;
    temp_ = temp;
    Held().paths.insert(temp_);
}

FileBeside::~FileBeside() {
    // Empty after a Commit, successful or not, and when the file was never made.
    if (temp_.empty()) return;
    // close and unlink may overwrite errno, which the caller may still want as the reason for a
    // failed write.
    const int kept = errno;
    if (fd_ >= 0) ::close(fd_);
    ::unlink(temp_.c_str());
    LetGo(temp_);
    errno = kept;
}

bool FileBeside::Commit(std::optional<mode_t> mode) {
    if (temp_.empty()) return false;
    const int fd = fd_;
    // Marked closed before anything else, so the destructor cannot close a number that may already
    // belong to another file.
    fd_ = -1;
    // Some write errors are reported only by close, so the rename depends on its result.
    bool ok = ::close(fd) == 0;
    // Renamed and let go under the lock: once a terminating signal's cleanup has begun the file is
    // never renamed in, and a file renamed in is whole.
    std::lock_guard<std::mutex> guard(Held().lock);
    // The mode is set before the rename, so the target never appears under its name with other
    // permissions.
    if (ok && mode)
        ok = ::chmod(temp_.c_str(), *mode) == 0 && ::rename(temp_.c_str(), target_.c_str()) == 0;
    else if (ok)
        ok = platform::CommitTemporary(temp_, target_);
    // Saved before the unlink below can replace the reason of the failure.
    const int failure = errno;
    if (!ok) ::unlink(temp_.c_str());
    Held().paths.erase(temp_);
    temp_.clear();
    errno = failure;
    return ok;
}

// `program` is kept as a pointer and read only when a signal comes, so its text must live as long
// as the process.
void RemoveTemporaryFoldersOnSignal(const char *program) {
    sigset_t ending;
    sigemptyset(&ending);
    sigaddset(&ending, SIGINT);
    sigaddset(&ending, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &ending, nullptr);
    // sigwait takes the blocked signals in an ordinary thread, so the cleanup may use locks,
    // memory and stdio, which a signal handler may not.
    std::thread([ending, program] {
        int caught = 0;
        if (sigwait(&ending, &caught) != 0) return;
        // Standard output and error stay taken too: a step of another thread that the removal
        // makes fail (an unpacking into a removed folder) says nothing before the program ends.
        flockfile(stdout);
        flockfile(stderr);
        // The lock stays taken until the program ends: no folder is made or held after the cleanup.
        std::lock_guard<std::mutex> guard(Held().lock);
        EndChildGroups(Held().childGroups);
        for (int tries = 0; tries < kRemoveTries; ++tries) {
            // A pause helps only while a killed tool may still be writing; without child groups
            // the tries follow each other at once.
            if (!Held().childGroups.empty()) std::this_thread::sleep_for(kChildEndWait);
            bool allGone = true;
            // DeleteFolder stands on the left so that one failure does not skip the remaining
            // paths.
            for (const std::string &path : Held().paths) allGone = DeleteFolder(path) && allGone;
            if (allGone) break;
        }
        Held().paths.clear();
        // The stream locks taken above are recursive for their owner, so this thread can still
        // flush and print.
        std::fflush(stdout);
        std::fprintf(stderr, "%s: interrupted by %s\n", program, caught == SIGINT ? "SIGINT" : "SIGTERM");
        // The signal's own end of the program, so the caller sees how it ended.
        ::signal(caught, SIG_DFL);
        // The signal is still blocked in this thread; without the unblocking, raise would leave it
        // pending and the program would go on.
        sigset_t one;
        sigemptyset(&one);
        sigaddset(&one, caught);
        pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
        ::raise(caught);
    }).detach();
}

// The longest line the debugger trace writes.
constexpr size_t kTraceLineLimit = 512;

std::string WithSlash(const std::string &folder) {
    // An empty text stays empty: a slash added here would turn "no folder" into the root.
    if (folder.empty() || folder.back() == '/') return folder;
    // A trailing '\' ends the text as a separator, unless it belongs to the name of a folder
    // that exists under that name.
    if (platform::IsPathSeparator(folder.back()) && !IsFolder(folder)) return folder;
    return folder + "/";
}

std::string JoinPath(const std::string &folder, const std::string &name) {
    std::string base = platform::ExistingOrNormalized(folder);
    // An empty base gets no slash either, so the name stays relative.
    if (!base.empty() && base.back() != '/') base += '/';
    return base + platform::NormalizeSeparators(name);
}

std::string GetAppFolder() {
    // An empty PALMORA_HOME counts as unset.
    if (const char *home = std::getenv("PALMORA_HOME"); home && *home) return WithSlash(home);
    std::string self = platform::OwnExecutablePath("");
    size_t slash = self.find_last_of('/');
    // The slash itself is kept: "/opt/tool/bin/app" has its last one at index 13, and the first 14
    // characters are "/opt/tool/bin/".
    return slash == std::string::npos ? std::string("/") : self.substr(0, slash + 1);
}

std::string GetTempFolder() {
    const char *tmp = std::getenv("TMPDIR");
    return WithSlash(tmp && *tmp ? tmp : "/tmp");
}

void DebugTrace(const char *format, ...) {
    if (!std::getenv("PALMORA_TRACE")) return;
    // One more than the limit for the closing NUL; vsnprintf cuts a line of 600 characters to 512.
    char line[kTraceLineLimit + 1];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    std::fprintf(stderr, "%s\n", line);
}

std::string MakePrivateFolder(const std::string &parent, const std::string &prefix) {
    std::string pattern = WithSlash(parent) + prefix + "XXXXXX";
    // mkdtemp writes the unique suffix over the six X in place, so it needs a writable,
    // NUL-terminated buffer.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!::mkdtemp(buffer.data())) return std::string();
    return std::string(buffer.data());
}

// Removes the entries of an open folder, then the folder; works on descriptors so that a link
// is removed as a name and never followed.
static bool DeleteTreeAt(int parentFd, const char *name) {
    // O_NOFOLLOW makes the open fail on a link, even if the name became one after the caller
    // looked at it.
    int fd = ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    // On success the stream owns the descriptor and closedir closes it; only the failure branch
    // closes it by hand.
    DIR *dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }
    // Remembers a failure while the loop goes on, so as much as possible is removed. Each level
    // keeps one descriptor open during the recursion.
    bool ok = true;
    while (struct dirent *e = ::readdir(dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        struct stat st;
        if (::fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            ok = false;
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            ok = DeleteTreeAt(fd, e->d_name) && ok;
        } else if (::unlinkat(fd, e->d_name, 0) != 0) {
            ok = false;
        }
    }
    ::closedir(dir);
    // Tried even after a failure inside; the result is true only if the contents and the folder
    // itself went.
    return ::unlinkat(parentFd, name, AT_REMOVEDIR) == 0 && ok;
}

bool DeleteFolder(const std::string &folder) {
    // Trailing slashes are cut before the checks, so "/home/u/" is compared as "/home/u". With the
    // slash left on, lstat would also follow a link to a folder instead of seeing the link.
    std::string path = platform::ExistingOrNormalized(folder);
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    const char *home = std::getenv("HOME");
    if (path.empty() || path == "/" || (home && path == std::string(home))) return false;
    struct stat st;
    // A path that cannot be looked up counts as removed, which lets the signal cleanup repeat its
    // pass over paths already deleted.
    if (::lstat(path.c_str(), &st) != 0) return true;
    // Plain files and links end here, among them the temporary files of FileBeside.
    if (!S_ISDIR(st.st_mode)) return ::unlink(path.c_str()) == 0;
    return DeleteTreeAt(AT_FDCWD, path.c_str());
}

bool DeleteFileForced(const std::string &path) {
    struct stat st;
    // A path that is not there gives false, unlike in DeleteFolder.
    if (::lstat(path.c_str(), &st) != 0) return false;
    // chmod follows links, so for a link it would change the mode of the file pointed to.
    if (!S_ISLNK(st.st_mode)) ::chmod(path.c_str(), st.st_mode | S_IWUSR);
    return ::unlink(path.c_str()) == 0;
}

bool ReadWholeFile(const std::string &path, std::string &out) {
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    // Cleared only after the open succeeded; after a read error `out` keeps the part read so far.
    out.clear();
    char buffer[8192];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
    // fread returns 0 at the end and on an error alike; ferror tells them apart.
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

std::string FromCrLf(const std::string &text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Only the CR directly before an LF goes: "a\r\nb" becomes "a\nb", a lone CR stays, and
        // "\r\r\n" keeps its first CR.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out += text[i];
    }
    return out;
}

std::string ToCrLf(const std::string &text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        // Expects bare LF line ends: a text that already has CR LF would come out with "\r\r\n".
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

bool ReadTextFile(const std::string &path, std::string &out) {
    std::string raw;
    // `out` is left untouched when the read fails.
    if (!ReadWholeFile(path, raw)) return false;
    out = FromCrLf(raw);
    return true;
}

bool WriteFileReplacing(const std::string &path, const std::string &bytes) {
    FileBeside file(path);
    if (file.fd() < 0) return false;
    // WriteAll gives 0 for success, otherwise the error number.
    if (const int failure = platform::WriteAll(file.fd(), bytes)) {
        errno = failure; // the file's end removes it, errno kept
        return false;
    }
    return file.Commit();
}

bool WriteTextFileCrLf(const std::string &path, const std::string &text) {
    return WriteFileReplacing(path, ToCrLf(text));
}

bool CopyFileReplacing(const std::string &source, const std::string &target, std::string *failure) {
    // The source is read completely before the target is opened for writing, so both may name the
    // same file.
    std::string bytes;
    // Reset so that an old error is not reported. A folder as source passes stat without an error,
    // and errno still 0 then selects "not a regular file".
    errno = 0;
    const bool read = IsRegularFile(source) && ReadWholeFile(source, bytes);
    if (read && WriteFileReplacing(target, bytes)) return true;
    // `read` tells which side failed and so which file is named.
    if (failure)
        *failure = (read ? target : source) + ": " + (errno != 0 ? std::strerror(errno) : "not a regular file");
    return false;
}

// rfind with position 0 compares at the start only and does not search the rest.
bool StartsWith(const std::string &text, const char *prefix) { return text.rfind(prefix, 0) == 0; }

bool WildcardMatch(const std::string &pattern, const std::string &name) {
    // Iterative match with one backtracking point for the last '*'.
    size_t p = 0, n = 0, star = std::string::npos, mark = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || std::tolower(static_cast<unsigned char>(pattern[p])) ==
                                                            std::tolower(static_cast<unsigned char>(name[n])))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            // Remembers the star and lets it match nothing at first; p moves on to the text after
            // it.
            star = p++;
            mark = n;
        } else if (star != std::string::npos) {
            // The last star takes one more character and the rest is tried again. With "*.tin" and
            // "a.b.tin" the first '.' matches, 'b' against 't' fails, and the retries move on
            // until the '.' at index 3 fits. Earlier stars need no second try.
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // The name is used up, so pattern text left over means no match: "a?" does not match "a".
    return p == pattern.size();
}

std::vector<FolderEntry> ListFolder(const std::string &folder, const std::string &pattern) {
    std::vector<FolderEntry> entries;
    std::string path = folder.empty() ? std::string(".") : platform::ExistingOrNormalized(folder);
    DIR *dir = ::opendir(path.c_str());
    // A folder that cannot be opened looks the same to the caller as one without matches.
    if (!dir) return entries;
    while (struct dirent *e = ::readdir(dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        if (!WildcardMatch(pattern, e->d_name)) continue;
        FolderEntry entry;
        entry.name = e->d_name;
        struct stat st;
        std::string full = WithSlash(path) + e->d_name;
        // lstat describes the entry itself, so a link to a folder has isLink set and isFolder not.
        // If it fails, both stay false.
        if (::lstat(full.c_str(), &st) == 0) {
            entry.isLink = S_ISLNK(st.st_mode);
            entry.isFolder = S_ISDIR(st.st_mode);
        }
        entries.push_back(entry);
    }
    ::closedir(dir);
    // Names are ordered by their bytes although matching ignores case: "B.tin" comes before
    // "a.tin".
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry &a, const FolderEntry &b) { return a.name < b.name; });
    return entries;
}

std::string FirstMatchingFile(const std::string &folder, const std::string &pattern) {
    std::vector<FolderEntry> entries = ListFolder(folder, pattern);
    // Only the first match counts; a regular file further down the list is not tried.
    if (entries.empty() || entries.front().isFolder || entries.front().isLink) return std::string();
    return JoinPath(folder, entries.front().name);
}

std::string RelativePath(const std::string &from, const std::string &target) {
    char fromReal[PATH_MAX], targetReal[PATH_MAX];
    // realpath needs both paths to exist and resolves links, so the comparison below works on real
    // folder names.
    if (!::realpath(from.c_str(), fromReal) || !::realpath(target.c_str(), targetReal)) return target;
    auto components = [](const std::string &path) {
        std::vector<std::string> parts;
        // Starts behind the leading '/', so the root itself yields no parts.
        size_t start = 1;
        while (start < path.size()) {
            size_t end = path.find('/', start);
            if (end == std::string::npos) end = path.size();
            parts.push_back(path.substr(start, end - start));
            start = end + 1;
        }
        return parts;
    };
    const std::vector<std::string> a = components(fromReal), b = components(targetReal);
    // Counts the leading parts in common. From /w/a/b to /w/c/d it is 1: two "../" climb to /w,
    // then "c/d/" follows, and the last slash is dropped to give "../../c/d". Equal paths give
    // ".".
    size_t shared = 0;
    while (shared < a.size() && shared < b.size() && a[shared] == b[shared]) ++shared;
    std::string out;
    for (size_t i = shared; i < a.size(); ++i) out += "../";
    for (size_t i = shared; i < b.size(); ++i) out += b[i] + "/";
    if (out.empty()) return ".";
    out.pop_back();
    return out;
}

bool IsRegularFile(const std::string &path) {
    struct stat st;
    // stat follows links, so a link to a regular file passes here, while ListFolder reports it as
    // a link.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsFolder(const std::string &path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string KeptFilePath(const std::string &appFolder, const std::string &relative) {
    const std::string own = JoinPath(appFolder, relative);
    // Making an entry in a folder takes both write and search permission. The folder is tested,
    // not the file, which need not exist yet; a missing folder fails the test too.
    if (::access(platform::DirName(own).c_str(), W_OK | X_OK) == 0) return own;
    const std::string userData = platform::UserDataFolder();
    if (userData.empty()) return std::string();
    // Only the last part of the name is kept, so two relative paths with the same file name would
    // share one file here.
    return JoinPath(JoinPath(userData, kUserFilesFolder), platform::BaseName(relative));
}

std::string ReadFilePath(const std::string &appFolder, const std::string &relative) {
    const std::string kept = KeptFilePath(appFolder, relative);
    // Until a first kept file has been written, the one in the program folder is read.
    return !kept.empty() && IsRegularFile(kept) ? kept : JoinPath(appFolder, relative);
}

} // namespace touchtool

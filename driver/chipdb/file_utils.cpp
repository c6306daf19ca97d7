/*
 * Wraps POSIX and platform calls for timing, version files, path text, folder deletion, temporary
 * names and string splitting. ReadAppCheckVersion finds the version file and hands its first line
 * to ReadNumberAfterKey; DeleteFolderTree asks RefusedFolder before EmptyFolder recurses through
 * the tree. No state is kept between calls.
 */
#include "chipdb/file_utils.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "paths.h"
#include "user_folders.h"
#include "workfile.h"

void DelayMicroseconds(unsigned microseconds) {
    if (microseconds == 0) return;
    // Measured on a monotonic clock, so a change of the system time cannot stretch or cut the
    // wait. The thread yields but never sleeps, so a long wait keeps using processor time.
    auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(microseconds);
    while (std::chrono::steady_clock::now() < until) std::this_thread::yield();
}

int ReadNumberAfterKey(const std::string &text, const std::string &key) {
    size_t at = text.find(key);
    if (at == std::string::npos) return 0;
    // The search starts behind the key, so an "=" inside the key itself is not taken. Whatever
    // stands between the "=" and the first digit is skipped, a minus sign too: "N = -12" gives 12.
    size_t eq = text.find('=', at + key.size());
    if (eq == std::string::npos) return 0;
    size_t i = eq + 1;
    while (i < text.size() && !std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    std::string digits;
    while (i < text.size() && digits.size() < 63 && std::isdigit(static_cast<unsigned char>(text[i])))
        digits += text[i++];
    return digits.empty() ? 0 : std::atoi(digits.c_str());
}

int ReadAppCheckVersion(const std::string &folder) {
    std::string name = folder;
    // An empty folder gets no separator, which would turn the name into one at the root.
    if (!name.empty() && !platform::IsPathSeparator(name.back())) name += '/';
    std::ifstream in(platform::ResolveCaseBlind(name + kAppCheckFile));
    std::string line;
    if (!in || !std::getline(in, line)) return 0;
    return ReadNumberAfterKey(line, "Current Version");
}

void PadWithSpaces(std::string &text, size_t width) {
    if (text.size() < width) text.append(width - text.size(), ' ');
}

std::string GetFolderOfPath(const std::string &path) { return platform::DirName(path); }

bool FileExists(const std::string &path) {
    struct stat st;
    // stat follows links, so a link to a regular file counts, while a folder or a device does not.
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string WithoutExtension(const std::string &path) {
    const std::string name = platform::BaseName(path);
    const size_t dot = name.rfind('.');
    // The dot is looked for in the last name only, so "a.d/b" keeps its folder whole. For
    // "dir/a.b.c" the name has 5 characters and its last dot is at 3, so 2 characters are cut.
    return dot == std::string::npos ? path : path.substr(0, path.size() - (name.size() - dot));
}

std::string GetFileTitleOfPath(const std::string &path, bool withExtension) {
    std::string name = platform::BaseName(path);
    if (withExtension) return name;
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

static bool RefusedFolder(const std::string &folder) {
    // Trailing slashes go from both sides before comparing, so the home folder written with a
    // final "/" is still refused.
    std::string f = platform::NormalizeSeparators(folder);
    while (f.size() > 1 && f.back() == '/') f.pop_back();
    std::string home = platform::HomeFolder();
    while (home.size() > 1 && home.back() == '/') home.pop_back();
    return f.empty() || f == "/" || (!home.empty() && f == home);
}

static void EmptyFolder(const std::string &folder) {
    DIR *d = ::opendir(folder.c_str());
    if (!d) return;
    // The names are gathered and the folder closed before anything is deleted: the listing does
    // not change while it is read, and deep trees do not hold one open handle per level.
    std::vector<std::string> names;
    while (struct dirent *e = ::readdir(d)) {
        std::string name = e->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(d);
    for (const std::string &name : names) {
        std::string path = folder + "/" + name;
        struct stat st;
        // lstat describes the link itself, so a link to a folder fails the S_ISDIR test and is
        // unlinked, leaving its target alone.
        if (::lstat(path.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            // rmdir takes only an empty folder, so the contents must go first.
            EmptyFolder(path);
            ::rmdir(path.c_str());
        } else {
            ::unlink(path.c_str());
        }
    }
}

bool DeleteFolderTree(const std::string &folder, bool removeFolder) {
    if (RefusedFolder(folder)) return false;
    std::string f = platform::NormalizeSeparators(folder);
    struct stat st;
    // A missing path, or one that is not a folder, is left as it is and counts as done.
    if (::lstat(f.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return true;
    EmptyFolder(f);
    if (removeFolder) ::rmdir(f.c_str());
    return true;
}

std::string MakeTempFileName() {
    char name[4096];
    if (!platform::CreateUniqueFile(platform::SystemTempFolder(), "rq36.", name, sizeof name)) return std::string();
    return name;
}

std::string MakeTempFolder() {
    std::string pattern = platform::SystemTempFolder() + "rq36.XXXXXX";
    // mkdtemp writes the final name over the X characters, so it needs a writable buffer with its
    // own terminator.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    return ::mkdtemp(buf.data()) ? std::string(buf.data()) : std::string();
}

void SplitToStringArray(std::vector<std::string> &out, const std::string &text, const std::string &delimiters) {
    out.clear();
    std::string piece;
    for (char c : text) {
        // Each delimiter character separates by itself: "a,,b;" split at ",;" gives "a" and "b".
        if (delimiters.find(c) != std::string::npos) {
            if (!piece.empty()) out.push_back(piece);
            piece.clear();
        } else {
            piece += c;
        }
    }
    // The last piece has no delimiter behind it to push it.
    if (!piece.empty()) out.push_back(piece);
}

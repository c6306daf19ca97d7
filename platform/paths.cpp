#include "paths.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace platform {

bool IsPathSeparator(char c) { return c == '/' || c == '\\'; }

std::string NormalizeSeparators(const std::string &name) {
    std::string out = name;
    for (char &c : out)
        if (c == '\\') c = '/';
    return out;
}

std::string ExistingOrNormalized(const std::string &name) {
    return PathExists(name) ? name : NormalizeSeparators(name);
}

static size_t LastDelimiter(const std::string &path) {
    size_t pos = path.find_last_of("/\\:");
    return pos;
}

std::string BaseName(const std::string &path) {
    size_t pos = LastDelimiter(path);
    return pos == std::string::npos ? path : path.substr(pos + 1);
}

std::string DirName(const std::string &path) {
    size_t pos = LastDelimiter(path);
    return pos == std::string::npos ? std::string() : path.substr(0, pos + 1);
}

bool PathExists(const std::string &path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

bool IsRegularFile(const std::string &path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsDeviceOrFolder(const std::string &path) {
    struct stat st;
    return ::stat(ResolveCaseBlind(path).c_str(), &st) == 0 &&
           (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) || S_ISDIR(st.st_mode) || S_ISSOCK(st.st_mode));
}

// Finds an entry of `dir` whose name equals `component` without regard to case.
static bool FindCaseBlind(const std::string &dir, const std::string &component, std::string &found) {
    DIR *d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return false;
    bool ok = false;
    while (struct dirent *e = ::readdir(d)) {
        if (::strcasecmp(e->d_name, component.c_str()) == 0) {
            found = e->d_name;
            ok = true;
            break;
        }
    }
    ::closedir(d);
    return ok;
}

// The non-empty parts of `text` between the separators `separator`.
static std::vector<std::string> Split(const std::string &text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(separator, start);
        if (end == std::string::npos) end = text.size();
        if (end > start) parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// The entry of `folder` ("" for the current folder, else ending in '/') named `component`: as
// given, else without regard to case; empty when there is none.
static std::string FindEntry(const std::string &folder, const std::string &component) {
    if (PathExists(folder + component)) return component;
    std::string found;
    return FindCaseBlind(folder, component, found) ? found : std::string();
}

std::string ResolveCaseBlind(const std::string &name) {
    if (name.empty() || PathExists(name)) return name;
    const std::string norm = NormalizeSeparators(name);
    if (PathExists(norm)) return norm;
    // Component by component between the '/': one that names an entry keeps its '\' (a Linux
    // name may hold it), one that names none has '\' as its separators.
    std::string result = norm[0] == '/' ? "/" : "";
    for (const std::string &component : Split(name, '/')) {
        std::string found = FindEntry(result, component);
        if (!found.empty()) {
            result += found + "/";
            continue;
        }
        for (const std::string &part : Split(component, '\\')) {
            found = FindEntry(result, part);
            if (found.empty()) return norm;
            result += found + "/";
        }
    }
    if (norm.back() != '/' && result.size() > 1) result.pop_back();
    return result;
}

std::string OwnExecutablePath(const std::string &fallback) {
    std::vector<char> buf(4096);
    ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n <= 0) return fallback;
    return std::string(buf.data(), static_cast<size_t>(n));
}

} // namespace platform

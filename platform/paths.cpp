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

std::string ResolveCaseBlind(const std::string &name) {
    std::string norm = NormalizeSeparators(name);
    if (norm.empty() || PathExists(norm)) return norm;

    // Split into components and resolve them one by one.
    std::string result;
    size_t start = 0;
    if (norm[0] == '/') {
        result = "/";
        start = 1;
    }
    while (start <= norm.size()) {
        size_t slash = norm.find('/', start);
        std::string comp = norm.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (!comp.empty()) {
            std::string candidate = result + comp;
            if (!PathExists(candidate)) {
                std::string found;
                if (!FindCaseBlind(result, comp, found)) return norm;
                candidate = result + found;
            }
            result = candidate;
        }
        if (slash == std::string::npos) break;
        if (!result.empty() && result.back() != '/') result += '/';
        start = slash + 1;
    }
    return result;
}

std::string OwnExecutablePath(const std::string &fallback) {
    std::vector<char> buf(4096);
    ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n <= 0) return fallback;
    return std::string(buf.data(), static_cast<size_t>(n));
}

} // namespace platform

// The include-file search: the folders of the INCDIR control and of #pragma INCDIR, of the
// ZADERORE variable and the default folder, and environment names inside include names.
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "base/arena.h"
#include "base/run_info.h"
#include "controls/controls.h"
#include "paths.h"
#include "preprocessor/preprocessor_state.h"

std::vector<std::string> EnvIncludeDirs;

namespace {

constexpr size_t kMaxEnvIncludeDirs = 50;
constexpr size_t kMaxEnvNameLength = 236;

bool IsEnvMarker(char c) { return c == '$' || c == '%' || c == '@' || c == '~'; }

// The folder (up to its first ';') joined with the name (less one leading separator).
std::string JoinIncludePath(const std::string &folder, const std::string &name) {
    std::string path = folder.substr(0, folder.find(';'));
    if (!path.empty() && path.back() != '/' && path.back() != '\\' && path.back() != ':') path += '/';
    size_t skip = !name.empty() && (name[0] == '\\' || name[0] == '/') ? 1 : 0;
    return path + name.substr(skip);
}

// A candidate wins when it names a readable regular file, exactly or without regard to case.
bool TryCandidate(const std::string &path, std::string &found) {
    std::string resolved = platform::ResolveCaseBlind(path);
    struct stat st;
    if (::stat(resolved.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || ::access(resolved.c_str(), R_OK) != 0)
        return false;
    found = resolved;
    return true;
}

} // namespace

void ReadIncludeEnv() {
    EnvIncludeDirs.clear();
    const char *value = std::getenv("ZADERORE");
    if (!value) return;
    std::string text = value;
    size_t start = 0;
    while (EnvIncludeDirs.size() < kMaxEnvIncludeDirs) {
        size_t end = text.find(';', start);
        EnvIncludeDirs.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
}

void AddPragmaIncludeDir(const std::string &folder) {
    for (const char *dir : IncludeDirs)
        if (::strcasecmp(dir, folder.c_str()) == 0) return;
    if (IncludeDirs.size() >= kMaxIncludeDirs) return;
    char *copy = static_cast<char *>(ArenaAlloc(folder.size() + 1, POOL_MODULE));
    std::memcpy(copy, folder.data(), folder.size());
    IncludeDirs.push_back(copy);
}

std::string SubstituteEnvNames(const std::string &text) {
    std::string out = text;
    size_t i = 0;
    while (i < out.size()) {
        if (!IsEnvMarker(out[i])) {
            ++i;
            continue;
        }
        size_t close = i + 1;
        while (close < out.size() && !IsEnvMarker(out[close])) ++close;
        if (close >= out.size()) break;
        std::string name = out.substr(i + 1, close - i - 1);
        const char *value = nullptr;
        if (!name.empty() && name.size() <= kMaxEnvNameLength) {
            for (char &c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            value = std::getenv(name.c_str());
        }
        if (!value) {
            i = close; // the closing marker may open the next name
            continue;
        }
        std::string replacement(value, std::strcspn(value, ";"));
        out.replace(i, close - i + 1, replacement);
        i += replacement.size();
    }
    return out;
}

bool FindIncludeFile(const std::string &name, bool quoted, std::string &found) {
    if (quoted) {
        if (TryCandidate(name, found)) return true;
        std::string mainFolder = platform::DirName(MainSourceName);
        if (!mainFolder.empty() && TryCandidate(JoinIncludePath(mainFolder, name), found)) return true;
        // The folder of the innermost include file (not of the main source).
        if (FileTop > 1 && TryCandidate(JoinIncludePath(Frames[FileTop].directory, name), found)) return true;
    }
    for (const char *dir : IncludeDirs)
        if (TryCandidate(JoinIncludePath(dir, name), found)) return true;
    for (const std::string &dir : EnvIncludeDirs)
        if (TryCandidate(JoinIncludePath(dir, name), found)) return true;
    if (!DefaultIncludeDir.empty() && TryCandidate(JoinIncludePath(DefaultIncludeDir, name), found)) return true;
    return TryCandidate(name, found);
}

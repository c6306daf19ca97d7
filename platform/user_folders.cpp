/*
 * Finds the user's folders and language from environment variables and creates folders with their
 * parents. The lookups read the environment on each call and keep nothing.
 */
#include "user_folders.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace platform {

// An empty variable counts as unset.
static std::string EnvOr(const char *name, const std::string &fallback) {
    const char *v = std::getenv(name);
    return v && *v ? std::string(v) : fallback;
}

std::string HomeFolder() { return EnvOr("HOME", ""); }

// The folder the variable names, else `belowHome` in the home folder; no trailing '/'.
static std::string XdgFolder(const char *variable, const char *belowHome) {
    // Without a home folder the fallback is "", not a path at the root such as "/.config".
    std::string folder = EnvOr(variable, HomeFolder().empty() ? "" : HomeFolder() + belowHome);
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

std::string UserConfigFolder() { return XdgFolder("XDG_CONFIG_HOME", "/.config"); }
std::string UserStateFolder() { return XdgFolder("XDG_STATE_HOME", "/.local/state"); }
std::string UserDataFolder() { return XdgFolder("XDG_DATA_HOME", "/.local/share"); }

std::string SystemTempFolder() {
    std::string folder = EnvOr("TMPDIR", "/tmp");
    if (folder.back() != '/') folder += '/';
    return folder;
}

bool MakeFolders(const std::string &path, unsigned mode) {
    if (path.empty()) return false;
    // Makes each parent in turn: "/a/b" gives "/a", then "/a/b".
    for (size_t pos = 1; pos <= path.size(); ++pos) {
        if (pos < path.size() && path[pos] != '/') continue;
        std::string part = path.substr(0, pos);
        // EEXIST also covers a plain file of that name, which the stat at the end refuses.
        if (::mkdir(part.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST) return false;
    }
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int SystemLanguageId() {
    const char *names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    for (const char *name : names) {
        const char *v = std::getenv(name);
        if (!v || !*v) continue;
        // Compares five characters, so "zh_CN.UTF-8" matches too; the first variable that is not
        // empty decides.
        return std::strncmp(v, "zh_CN", 5) == 0 ? kLanguageSimplifiedChinese : kLanguageEnglishUs;
    }
    return kLanguageEnglishUs;
}

} // namespace platform

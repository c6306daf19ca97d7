// What the touch-key tool's fuzz targets share: a private program folder made once per run
// (removed at exit) into which each input is written as the file a reader takes.
#pragma once
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/files.h"

namespace touchtool::fuzz {

// The run's program folder, with its data/ folder.
inline const std::string &Folder() {
    static const std::string folder = [] {
        std::string made = MakePrivateFolder(GetTempFolder(), "tkfuzz");
        if (made.empty() || ::mkdir(JoinPath(made, "data").c_str(), 0700) != 0) std::abort();
        return made;
    }();
    static const bool removedAtExit = std::atexit([] { DeleteFolder(Folder()); }) == 0;
    (void)removedAtExit;
    return folder;
}

// Writes the input to `name` below the folder and returns its path.
inline std::string WriteInput(const std::string &name, const uint8_t *data, size_t size) {
    const std::string path = JoinPath(Folder(), name);
    if (!WriteFileReplacing(path, std::string(reinterpret_cast<const char *>(data), size))) std::abort();
    return path;
}

} // namespace touchtool::fuzz

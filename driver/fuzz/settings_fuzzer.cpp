// Fuzz target: settings files through the reader and the writer (in a private folder).
#include <cstdlib>
#include <fstream>

#include "chipdb/file_utils.h"
#include "chipdb/ini_file.h"
#include "context/project_settings.h"

namespace {

std::string folder;

void RemoveFolder() { DeleteFolderTree(folder, true); }

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    // One folder serves the whole process; each input overwrites the same file in it.
    folder = MakeTempFolder();
    std::atexit(RemoveFolder);
    return folder.empty() ? 1 : 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string file = folder + "/p_.tin";
    {
        // The inner block closes the stream, so the bytes are in the file before the reader opens
        // it.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
    }
    std::string value, error;
    const PROJECT_KEY &syscfg = KeyOf(ProjectKey::SysCfg), &ircf = KeyOf(ProjectKey::IrcfOverwrite);
    ReadIniValue(file, syscfg.section, syscfg.name, value, &error);
    ReadIniValue(file, "", "PATH", value, &error);
    // The reads above meet the raw input; from here the writer has to edit whatever it holds, and
    // the last read looks up KEY as key.
    WriteIniValue(file, ircf.section, ircf.name, "1", &error);
    WriteIniValue(file, "New section", "KEY", "value", &error);
    ReadIniValue(file, "New section", "key", value, &error);
    return 0;
}

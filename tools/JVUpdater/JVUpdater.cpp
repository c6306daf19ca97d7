// JVUpdater, the stand-in of the separate updater program that the touch-key tool starts: it
// appends to the file PALMORA_STANDIN_LOG names its argument vector and whether its language file
// and gundra.so, written beside it, load.
#include "paths.h"

#include <dlfcn.h>
#include <tinyxml2.h>

#include <cstdio>
#include <cstdlib>
#include <string>

// The files of the kit beside the program.
constexpr const char *kLanguageFile = "JVUpdaterUI.xml";
constexpr const char *kLibrary = "gundra.so";
constexpr const char *kUnzipEntry = "GundraUnzip";

int main(int argc, char **argv) {
    const char *logPath = std::getenv("PALMORA_STANDIN_LOG");
    if (!logPath || !*logPath) return 2;
    std::string self = platform::OwnExecutablePath(argv[0]);
    std::string folder = self.substr(0, self.find_last_of('/') + 1);

    tinyxml2::XMLDocument language;
    bool languageLoads = language.LoadFile((folder + kLanguageFile).c_str()) == tinyxml2::XML_SUCCESS &&
                         language.RootElement() != nullptr;
    void *library = dlopen((folder + kLibrary).c_str(), RTLD_NOW | RTLD_LOCAL);
    bool libraryLoads = library && dlsym(library, kUnzipEntry);
    if (library) dlclose(library);

    FILE *log = std::fopen(logPath, "a");
    if (!log) return 2;
    std::fprintf(log, "argc=%d\n", argc);
    for (int i = 1; i < argc; ++i) std::fprintf(log, "arg%d=%s\n", i, argv[i]);
    std::fprintf(log, "language=%s\n", languageLoads ? "loaded" : "missing");
    std::fprintf(log, "gundra=%s\n", libraryLoads ? "loaded" : "missing");
    return std::fclose(log) == 0 ? 0 : 2;
}

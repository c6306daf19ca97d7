// The source-reader plug-in beside the compiler: "<compiler>_RD.so" with RdrOpen, RdrLine and
// RdrClose reads the sources; a library without all three is ignored.
#include <gtest/gtest.h>

#include <filesystem>

#include "tamsk_runner.h"

namespace {

namespace fs = std::filesystem;

// The plug-in is looked for beside the compiler under the compiler's name, so both are copied into
// the folder's own bin. The #error text then shows who read the source: FROM_PLUG or FROM_DISK.
// copy_file throws if the target exists, so call this once per folder.
TamskRun RunWithPlugin(const FixtureFolder &folder, const char *plugin) {
    fs::create_directories(folder.File("bin"));
    fs::copy_file(TAMSK_BINARY, folder.File("bin/tamsk"));
    fs::copy_file(plugin, folder.File("bin/tamsk_RD.so"));
    WriteFile(folder.File("p.c"), "#error FROM_DISK\n");
    return folder.Run({"p.c", "PREPRINT", "NOPRINT"}, "", {}, folder.File("bin/tamsk"));
}

TEST(ReaderPlugin, ReadsTheSourcesAndSwitchesPreprintOff) {
    FixtureFolder folder;
    TamskRun run = RunWithPlugin(folder, READER_PLUGIN);
    EXPECT_EQ(DiagnosticLines(run.console), (std::vector<std::string>{"*** ERROR C320 IN LINE 1 OF p.c: FROM_PLUG"}));
    EXPECT_FALSE(FileExists(folder.File("p.I")));
}

TEST(ReaderPlugin, LibraryWithoutAllEntryPointsIsIgnored) {
    FixtureFolder folder;
    TamskRun run = RunWithPlugin(folder, READER_PLUGIN_INCOMPLETE);
    EXPECT_EQ(DiagnosticLines(run.console), (std::vector<std::string>{"*** ERROR C320 IN LINE 1 OF p.c: FROM_DISK"}));
    // The same arguments do write p.I here, so its absence in the test above comes from the
    // working plug-in.
    EXPECT_TRUE(FileExists(folder.File("p.I")));
}

} // namespace

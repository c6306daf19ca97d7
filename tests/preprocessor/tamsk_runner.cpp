/*
 * Gives each test its own copy of the fixtures and starts the program there through
 * testsupport::RunTool, so that files a test writes and files the run leaves behind meet in one
 * folder.
 */
#include "tamsk_runner.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

FixtureFolder::FixtureFolder() {
    fs::copy(PREPROCESSOR_FIXTURES, dir_.path(), fs::copy_options::recursive);
    path_ = dir_.path();
}

TamskRun FixtureFolder::Run(const std::vector<std::string> &args, const std::string &subfolder,
                            const std::vector<std::pair<std::string, std::string>> &env,
                            const std::string &programPath) const {
    testsupport::ToolRun run{programPath, args, "", subfolder.empty() ? path_ : path_ + "/" + subfolder, env, {}};
    testsupport::ToolResult result = testsupport::RunTool(run);
    return TamskRun{result.exitCode, result.output};
}

void WriteFile(const std::string &path, const std::string &content) {
    // Missing folders are made first, since ofstream creates only the file; an existing file is
    // replaced.
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out << content;
}

bool FileExists(const std::string &path) { return fs::exists(path); }

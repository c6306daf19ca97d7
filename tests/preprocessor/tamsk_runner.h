// Runs the built tamsk in a temporary copy of the preprocessor fixtures.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "tool_runner.h"

struct TamskRun {
    int exitCode = -1;
    std::string console; // everything tamsk printed
};

// A temporary folder holding a copy of the fixtures; removed when the object goes.
class FixtureFolder {
  public:
    FixtureFolder();
    FixtureFolder(const FixtureFolder &) = delete;
    FixtureFolder &operator=(const FixtureFolder &) = delete;

    const std::string &Path() const { return path_; }
    std::string File(const std::string &name) const { return path_ + "/" + name; }
    // Runs tamsk with the arguments in `subfolder`, with the extra environment settings.
    TamskRun Run(const std::vector<std::string> &args, const std::string &subfolder = "",
                 const std::vector<std::pair<std::string, std::string>> &env = {},
                 const std::string &program = TAMSK_BINARY) const;

  private:
    testsupport::TempDir dir_;
    std::string path_;
};

using testsupport::DiagnosticLines;
using testsupport::ReadFile;
void WriteFile(const std::string &path, const std::string &content);
bool FileExists(const std::string &path);

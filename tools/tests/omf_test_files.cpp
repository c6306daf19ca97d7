/*
 * Runs the command-line tools on files in a test's temporary folder and loads fixture files as
 * text or as bytes. Make, Dump and Library each hand back RunTool's result. HexFixture parses the
 * text that Fixture reads, and both throw std::runtime_error when a fixture cannot be opened.
 */
#include "tests/omf_test_files.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace omftest {

using testsupport::RunTool;
using testsupport::TempDir;
using testsupport::ToolResult;

std::string Fixture(const std::string &name) {
    std::ifstream in(std::string(OMF_FIXTURES) + "/" + name, std::ios::binary);
    if (!in) throw std::runtime_error("missing fixture " + name);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string HexFixture(const std::string &name) {
    std::istringstream lines(Fixture(name));
    std::string line, bytes;
    while (std::getline(lines, line)) {
        // Without a '#', find gives npos and substr keeps the whole line; "0A FF # end" yields two
        // bytes.
        std::istringstream words(line.substr(0, line.find('#')));
        std::string word;
        while (words >> word) {
            if (word.size() != 2) throw std::runtime_error("bad hex byte '" + word + "' in " + name);
            bytes.push_back(char(std::stoi(word, nullptr, 16)));
        }
    }
    return bytes;
}

ToolResult Make(const TempDir &dir, const std::string &name, const std::string &description) {
    // The description must be on disk before the tool starts, since the tool is given only its
    // file name.
    dir.Write(name + ".desc", description);
    return RunTool({OMFMAKE_PATH, {name + ".desc", name}, "", dir.path(), {}, {}});
}

ToolResult Dump(const TempDir &dir, const std::string &name) {
    return RunTool({OMFDUMP_PATH, {name}, "", dir.path(), {}, {}});
}

ToolResult Library(const TempDir &dir, const std::string &name, const std::vector<std::string> &objects) {
    std::vector<std::string> args = {name};
    args.insert(args.end(), objects.begin(), objects.end());
    return RunTool({OMFLIB_PATH, args, "", dir.path(), {}, {}});
}

} // namespace omftest

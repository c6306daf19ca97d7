// Overlaying of local data, end to end: the fixture's modules (tests/fixtures/overlay/*.desc, a call
// tree of several levels, an interrupt function, a recursion and a function called through a
// pointer) are made by omfmake and linked by fennic; the overlay map and the messages are compared
// with the expected texts written beside them, and the DATA space used with NOOVERLAY.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tool_runner.h"

using testsupport::RunTool;
using testsupport::TempDir;
using testsupport::ToolResult;
using testsupport::ToolRun;

namespace {

const std::vector<std::string> kModules = {"main", "a", "b", "c", "d", "isr", "rec", "caller", "f"};

std::string ReadFixture(const std::string &name) {
    std::ifstream in(std::string(OVERLAY_FIXTURES) + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string Between(const std::string &text, const std::string &from, const std::string &to) {
    size_t a = text.find(from);
    if (a == std::string::npos) return "<no " + from + ">";
    size_t b = text.find(to, a + from.size());
    return text.substr(a, b == std::string::npos ? std::string::npos : b - a);
}

std::string Unix(std::string text) {
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) text.erase(at, 1);
    return text;
}

struct Linked {
    int exitCode;
    std::string map;
};

// Builds the modules given as (file, description) pairs and links them with the controls.
Linked Link(const std::vector<std::pair<std::string, std::string>> &modules, const std::vector<std::string> &controls) {
    TempDir dir;
    std::string inputs;
    for (const auto &[file, desc] : modules) {
        dir.Write(file + ".desc", desc);
        ToolResult r = RunTool(ToolRun{OMFMAKE_PATH, {file + ".desc", file + ".obj"}, "", dir.path(), {}, {}});
        EXPECT_EQ(r.exitCode, 0) << r.output << desc;
        inputs += (inputs.empty() ? "" : ",") + file + ".obj";
    }
    std::vector<std::string> args{inputs, "TO", "prog", "NODEFAULTLIBRARY", "PAGELENGTH(1000)"};
    args.insert(args.end(), controls.begin(), controls.end());
    ToolResult r = RunTool(ToolRun{FENNIC_PATH, args, "", dir.path(), {}, {}});
    return {r.exitCode, Unix(dir.Read("prog.M51"))};
}

Linked LinkFixture(const std::vector<std::string> &controls) {
    std::vector<std::pair<std::string, std::string>> modules;
    for (const std::string &m : kModules) modules.emplace_back(m, ReadFixture(m + ".desc"));
    return Link(modules, controls);
}

unsigned DataBytes(const std::string &map) {
    size_t at = map.find("Program Size: data=");
    return at == std::string::npos ? 0 : std::stoul(map.substr(at + 19));
}

TEST(Overlay, MapOfTheFixtureTree) {
    Linked l = LinkFixture({});
    EXPECT_EQ(l.exitCode, 1) << l.map;
    EXPECT_EQ(Between(l.map, "\n\n\nOVERLAY MAP OF MODULE:", "\n*** WARNING"), ReadFixture("overlay.map"));
    EXPECT_EQ(Between(l.map, "\n*** WARNING", "\nProgram Size"), ReadFixture("overlay.messages"));
    EXPECT_NE(l.map.find("            DATA    0008H     000EH     UNIT         _DATA_GROUP_\n"), std::string::npos)
        << l.map;
    // The recursion is reported where it is found, before the map's sections.
    EXPECT_EQ(Between(l.map, "\n\n\nPROGRAM RECURSIONS", "\nMEMORY MODEL"),
              "\n\n\nPROGRAM RECURSIONS REMOVED FROM CALL TREE\n=========================================\n"
              "+--> ?PR?REC1?REC\n<--+ ?PR?REC2?REC\n\n\n");
}

TEST(Overlay, UsesLessDataThanNoOverlay) {
    Linked overlaid = LinkFixture({});
    Linked separate = LinkFixture({"NOOVERLAY"});
    EXPECT_EQ(separate.exitCode, 0) << separate.map;
    EXPECT_EQ(separate.map.find("OVERLAY MAP"), std::string::npos);
    EXPECT_EQ(separate.map.find("_DATA_GROUP_"), std::string::npos);
    EXPECT_EQ(DataBytes(overlaid.map), 8u + 14u); // register bank 0 and the group
    EXPECT_EQ(DataBytes(separate.map), 8u + 19u); // every local segment on its own
}

} // namespace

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
    std::string map; // none after a fatal error
    std::string console;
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
    return {r.exitCode, dir.Exists("prog.M51") ? Unix(dir.Read("prog.M51")) : std::string(), r.output};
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

// The OVERLAY control's edits on the fixture, and programs without roots: texts the map (or, after a
// fatal error, the console) contains and texts it must not contain.
struct EditCase {
    const char *name;
    std::vector<std::string> controls;
    std::vector<std::string> modules; // the fixture's modules linked (all when empty)
    std::vector<std::string> present;
    std::vector<std::string> absent;
};
void PrintTo(const EditCase &c, std::ostream *os) { *os << c.name; }

class OverlayEdits : public ::testing::TestWithParam<EditCase> {};

TEST_P(OverlayEdits, MapTexts) {
    const EditCase &c = GetParam();
    std::vector<std::pair<std::string, std::string>> modules;
    for (const std::string &m : c.modules.empty() ? kModules : c.modules)
        modules.emplace_back(m, ReadFixture(m + ".desc"));
    Linked l = Link(modules, c.controls);
    std::string shown = l.map.empty() ? l.console : l.map;
    for (const std::string &text : c.present)
        EXPECT_NE(shown.find(text), std::string::npos) << "missing: " << text << "\n" << shown;
    for (const std::string &text : c.absent)
        EXPECT_EQ(shown.find(text), std::string::npos) << "present: " << text << "\n" << shown;
}

const char kFWarning[] = "SEGMENT: ?PR?F?F\n    CALLER1: ?PR?MAIN?MAIN";

INSTANTIATE_TEST_SUITE_P(
    Cases, OverlayEdits,
    ::testing::Values(
        EditCase{
            "RemovingACallThatIsNotThereWarns",
            {"OVERLAY(MAIN ~ D)"},
            {},
            {"*** WARNING L12: NO REFERENCE BETWEEN SEGMENTS\n    SEGMENT1: ?PR?D?D\n    SEGMENT2: ?PR?MAIN?MAIN\n"},
            {}},
        EditCase{"UnknownNameWarnsAndIsSkipped",
                 {"OVERLAY(NOSUCH ! A)"},
                 {},
                 {"*** WARNING L11: CANNOT FIND SEGMENT OR FUNCTION NAME\n    NAME:    NOSUCH\n"},
                 {}},
        EditCase{"RemovedCallLeavesTheFunctionUncalled",
                 {"OVERLAY(MAIN ~ A)"},
                 {},
                 {"*** WARNING L16: UNCALLED SEGMENT, IGNORED FOR OVERLAY PROCESS\n    SEGMENT: ?PR?A?A\n",
                  "            DATA    0016H     0003H     UNIT         ?DT?A?A\n"},
                 {}},
        // CALLER calls F through the pointer: F's data lies above CALLER's (0AH, 2 bytes), D's above F's.
        EditCase{"NamedCallerOfAPointerTargetKeepsItInTheTree",
                 {"OVERLAY(CALLER ! F)"},
                 {},
                 {"\n?PR?CALLER?CALLER              000AH    0002H\n  +--> ?PR?F?F\n",
                  "\n?PR?F?F                        000CH    0003H\n  +--> ?PR?D?D\n",
                  "\n?PR?D?D                        000FH    0001H\n"},
                 {kFWarning}},
        // ISR and F made roots of one group: their data starts at the same offset, above MAIN's tree.
        EditCase{
            "OneGroupOfRootsSharesItsStart",
            {"OVERLAY(* ! (ISR, F))"},
            {},
            {"\n?PR?F?F                        000FH    0003H\n", "\n?PR?ISR?ISR                    000FH    0001H\n"},
            {kFWarning}},
        EditCase{"FunctionKeptOutOfTheGroups",
                 {"OVERLAY(CALLER ! *)"},
                 {},
                 {"     UNIT         ?DT?CALLER?CALLER\n"},
                 {"\n?PR?CALLER?CALLER              "}},
        EditCase{"NoRootNoGroups",
                 {},
                 {"a", "c"},
                 {"*** WARNING L16: UNCALLED SEGMENT, IGNORED FOR OVERLAY PROCESS\n    SEGMENT: ?PR?A?A\n",
                  "*** WARNING L10: CANNOT DETERMINE ROOT SEGMENT\n"},
                 {"_DATA_GROUP_"}},
        EditCase{"TooManyRecursionsStopsAfterTheMap",
                 {"RECURSIONS(1)", "OVERLAY(C ! A)"},
                 {},
                 {"*** WARNING L13: RECURSIVE CALL TO SEGMENT\n    SEGMENT: ?PR?A?A\n    CALLER:  ?PR?C?C\n",
                  "*** WARNING L13: RECURSIVE CALL TO SEGMENT\n    SEGMENT: ?PR?REC1?REC\n",
                  "*** FATAL ERROR L232: APPLICATION CONTAINS TOO MANY RECURSIONS"},
                 {"_DATA_GROUP_"}}));

// A function without local data (a reentrant one: its frame lies on its own stack) whose address is
// taken is made a root of its own without warning 15: no data of its can share addresses.
TEST(Overlay, PointerTargetWithoutLocalDataIsSeparatedSilently) {
    const std::string mainDesc = R"(MODHDR name="MAIN" trn=0xFE model=1
SEGDEFS.W
  id=0 type=0x00 reloc=ABS base=0x0000 size=3 name="?CO?MAIN?RESET"
  id=1 type=0x00 reloc=UNIT size=5 name="?PR?MAIN?MAIN"
  id=2 type=0x22 reloc=UNIT size=2 name="?DT?MAIN?MAIN"
EXTDEFS.W
  id=0 mtype=CODE name="_?ORDER"
PUBDEFS.W
  seg=1 mtype=CODE off=0 name="MAIN"
CONTENT.W seg=0 off=0 data=020000
FIXUPS.W
  loc=1 fix=WORD ref=SEGMENT id=1
CONTENT.W seg=1 off=0 data=7F007E0022
FIXUPS.W
  loc=1 fix=LOW ref=EXTERNAL id=0
  loc=3 fix=HIGH ref=EXTERNAL id=0
MODEND name="MAIN" banks=1
)";
    const std::string orderDesc = R"(MODHDR name="ORDER" trn=0xFE model=1
SEGDEFS.W
  id=1 type=0x00 reloc=UNIT size=1 name="?PR?_?ORDER?ORDER"
PUBDEFS.W
  seg=1 mtype=CODE off=0 name="_?ORDER"
CONTENT.W seg=1 off=0 data=22
MODEND name="ORDER" banks=1
)";
    Linked l = Link({{"main", mainDesc}, {"order", orderDesc}}, {});
    EXPECT_EQ(l.exitCode, 0) << l.map;
    EXPECT_EQ(l.map.find("WARNING L15"), std::string::npos) << l.map;
}

} // namespace

// Saving and reading solution files.
#include "core/chip_database.h"
#include "core/page_values.h"
#include "core/solution_file.h"
#include "tests/chip_fixture.h"
#include "tests/test_support.h"

#include <algorithm>

namespace touchtool {
namespace {

// A version 0x103 file of the eight-pin type, written by hand from the format: KEY on P1.0 and
// P1.1 (MULTI), OUT on P1.3 linked from P1.0, Sens 60, C0 selection 2.
std::string HandWrittenSolution(const std::string &state = "[Project Data state]\nICE_MESS = 1") {
    std::string pins;
    // One row a pin, in the order rule, linked from, linked to, mode, with -1 for none. A link is
    // written at both ends: pin 0 goes to 3, and pin 3 comes from 0.
    const char *rows[8][4] = {{"0", "-1", "3", "0"},    {"0", "-1", "-1", "1"},   {"-1", "-1", "-1", "-1"},
                              {"1", "0", "-1", "-1"},   {"-1", "-1", "-1", "-1"}, {"-1", "-1", "-1", "-1"},
                              {"-1", "-1", "-1", "-1"}, {"-1", "-1", "-1", "-1"}};
    for (auto &r : rows)
        pins += std::string("  att index = ") + r[0] + "\r\n  from = " + r[1] + "\r\n  to = " + r[2] +
                "\r\n  mode = " + r[3] + "\r\n";
    // 259 is 0x103. "Gone" is an attribute the chip type does not have, placed before "Sens" to
    // show that values are matched by name and not by position: its 7 must not reach any
    // attribute. The four groups after `att count` belong to the rules, and the line numbers in
    // the malformed cases are counted on this text.
    return "// Date: 2026-01-02 03:04:05\r\n// Description: A solution file of TST1\r\n// \r\n\r\n"
           "TST 8-PIN FTK\r\nVersion = 259\r\nPinCount = 8\r\nMode = 2\r\n"
           "(available: 0x101) PowerSave = 0\r\n(available: 0x101) UpdateBL = 0\r\n"
           "(deprecated 0x103: add in 0x100) Debounce Time = 0\r\n"
           "a = 0\r\nb = 0\r\nc = 0\r\nd = 0\r\n"
           "  cfgAttrCount = 2\r\n  Gone\r\n  value = 7\r\n  Sens\r\n  value = 60\r\n"
           " cfgAttrCountCTK = 1\r\n C0\r\n value = 2\r\n cfgAttrCountSTK = 0\r\n" +
           pins +
           "att count = 4\r\n  max count = 2\r\n  index count = 2\r\n    index list = 0\r\n    index list = 1\r\n"
           "  max count = 1\r\n  index count = 0\r\n  max count = 1\r\n  index count = 0\r\n  max count = 1\r\n"
           "  index count = 0\r\nVoltageSel = 1\r\nDebounce = 2\r\nHold Key = 3\r\nHigh Sensitive = 0\r\n"
           "Update Period = 4\r\nPOR Period = 5\r\nNoise Limit = 6\r\n" +
           state + "\r\n***End of Project Data***\r\n\r\nEnd Of Solution File\r\n\r\n";
}

// Each test gets a folder and a chip database of its own, so a type changed by one load is not
// seen by another test.
class Solution : public ::testing::Test {
  protected:
    // Loading the database selects no type; `currentType` is set by SelectType or by a successful
    // load, so tests use it only after one of these.
    void SetUp() override {
        test::WriteChipDatabase(app.path(), test::SmallChipDatabase());
        std::string error;
        ASSERT_TRUE(LoadChipInfo(app.path(), info, error)) << error;
    }
    // The file name is fixed because the malformed cases look for "s.jvtkpro:" and a line number
    // in the error.
    int Load(const std::string &text, std::string &error) {
        test::WriteFile(app / "s.jvtkpro", text);
        return LoadSolution(
            info, app / "s.jvtkpro", [] {}, error);
    }
    test::TempFolder app;
    CChipInfo info;
};

TEST_F(Solution, HandWrittenFileGivesItsValues) {
    std::string error;
    ASSERT_EQ(Load(HandWrittenSolution(), error), kLoadOk) << error;
    CChipType &t = *info.currentType;
    EXPECT_EQ(t.typeName, "TST 8-PIN FTK");
    EXPECT_EQ(t.mode, 2);
    EXPECT_EQ(t.attributes[0].value, 1); // not named: the reset value stays
    // Sens is second in the file and second in the type, but it is found by its name.
    EXPECT_EQ(t.attributes[1].value, 60);
    EXPECT_EQ(t.ctkAttributes[0].selection, 2);
    EXPECT_EQ(t.pins[0].linkedTo, 3);
    EXPECT_EQ(t.pins[3].linkedFrom, 0);
    EXPECT_EQ(t.pins[1].modeIndex, 1);
    // The `max count` of the file is the number of pins the rule can still take, so it is read
    // into remainingCount.
    EXPECT_EQ(t.rules[0].remainingCount, 2);
    EXPECT_EQ(t.rules[0].indexCount, 2);
    EXPECT_EQ(t.rules[0].indexList[1], 1);
    EXPECT_EQ(t.voltageSelection, 1);
    EXPECT_EQ(t.timing[kTimingNoiseLimit].selection, 6);
    // The state text is kept with LF alone and without a line end after its last line; the end
    // marker is not part of it.
    EXPECT_EQ(t.stateText, "[Project Data state]\nICE_MESS = 1");
    EXPECT_EQ(t.PinCount(), 8);
}

TEST_F(Solution, SavedFileReadsBackTheSame) {
    ASSERT_EQ(info.SelectType(0, 0, nullptr), 1);
    CChipType &t = *info.currentType;
    std::string error;
    // Pin 0 gets rule 0 and pin 4 gets rule 2. Both calls change the counts of the rule too, and
    // those have to survive the file: after reading, rule 0 lists one index and rule 2 has no room
    // left.
    ASSERT_TRUE(AssignRule(t, 0, 0, error));
    ASSERT_TRUE(AssignRule(t, 4, 2, error));
    ASSERT_TRUE(SetAttributeValue(t, 1, 80, error));
    t.stateText = "[Project Data state]\nA = 1\nB = 2";
    t.timing[kTimingPorPeriod].selection = 2;
    ASSERT_EQ(SaveSolution(info, app / "out.jvtkpro", 0), kSaveOk);
    std::string text = test::ReadFile(app / "out.jvtkpro");
    // The leading line end makes the type name a whole line. Mode is 0 because nothing has changed
    // it since the type was selected.
    EXPECT_NE(text.find("\r\nTST 8-PIN FTK\r\nVersion = 259\r\nPinCount = 8\r\nMode = 0\r\n"), std::string::npos);
    EXPECT_NE(text.find("  Sens\r\n  value = 80\r\n"), std::string::npos);
    // The state text follows the last timing line with nothing between them, and the end marker is
    // what closes it on reading.
    EXPECT_NE(text.find("POR Period = 2\r\nNoise Limit = 7\r\n[Project Data state]\r\nA = 1\r\nB = 2\r\n***End of "
                        "Project Data***\r\n"
                        "\r\nEnd Of Solution File\r\n\r\n"),
              std::string::npos);
    // A second chip info starts from the database alone, so the values compared below can only
    // have come from the file. `t` still refers to the type in the first one.
    CChipInfo other;
    ASSERT_TRUE(LoadChipInfo(app.path(), other, error));
    ASSERT_EQ(LoadSolution(other, app / "out.jvtkpro", nullptr, error), kLoadOk) << error;
    const CChipType &r = *other.currentType;
    EXPECT_EQ(r.pins[0].ruleIndex, 0);
    EXPECT_EQ(r.pins[4].ruleIndex, 2);
    EXPECT_EQ(r.rules[2].remainingCount, 0);
    EXPECT_EQ(r.rules[0].indexCount, 1);
    EXPECT_EQ(r.attributes[1].value, 80);
    EXPECT_EQ(r.timing[kTimingPorPeriod].selection, 2);
    EXPECT_EQ(r.stateText, t.stateText);
}

// A saved file ends every line with CR LF, those of the state text too; a file with LF alone (one
// edited elsewhere) reads as the same solution.
TEST_F(Solution, LinesEndInCrLfAndAFileWithLfAloneReadsTheSame) {
    ASSERT_EQ(info.SelectType(0, 0, nullptr), 1);
    info.currentType->stateText = "[Project Data state]\nA = 1\nB = 2";
    ASSERT_EQ(SaveSolution(info, app / "out.jvtkpro", 0), kSaveOk);
    const std::string saved = test::ReadFile(app / "out.jvtkpro");
    // Looks at each LF in turn; `at > 0` keeps the look at the byte before it inside the text when
    // the first byte is an LF.
    for (size_t at = saved.find('\n'); at != std::string::npos; at = saved.find('\n', at + 1))
        ASSERT_TRUE(at > 0 && saved[at - 1] == '\r') << "a bare LF at byte " << at;

    std::string error;
    ASSERT_EQ(Load(HandWrittenSolution(), error), kLoadOk) << error;
    // A copy, so the values of the first load stay put while the same text without CR goes into a
    // chip info of its own.
    const CChipType crlf = *info.currentType;
    std::string lfOnly = HandWrittenSolution();
    lfOnly.erase(std::remove(lfOnly.begin(), lfOnly.end(), '\r'), lfOnly.end());
    CChipInfo other;
    ASSERT_TRUE(LoadChipInfo(app.path(), other, error));
    test::WriteFile(app / "lf.jvtkpro", lfOnly);
    ASSERT_EQ(LoadSolution(other, app / "lf.jvtkpro", nullptr, error), kLoadOk) << error;
    const CChipType &lf = *other.currentType;
    EXPECT_EQ(lf.mode, crlf.mode);
    EXPECT_EQ(lf.attributes[1].value, crlf.attributes[1].value);
    EXPECT_EQ(lf.pins[0].linkedTo, crlf.pins[0].linkedTo);
    EXPECT_EQ(lf.rules[0].indexList[1], crlf.rules[0].indexList[1]);
    EXPECT_EQ(lf.timing[kTimingNoiseLimit].selection, crlf.timing[kTimingNoiseLimit].selection);
    EXPECT_EQ(lf.stateText, "[Project Data state]\nICE_MESS = 1");
}

TEST_F(Solution, Version100FileReadsThePinsRightAfterDebounceTime) {
    std::string pins;
    // Pin 2 alone has rule 0; the others have none. A reader that expected the lines newer
    // versions put between Debounce Time and the pins would be out of step and give the rule to
    // another pin.
    for (int p = 0; p < 8; ++p) pins += p == 2 ? "0\n-1\n-1\n0\n" : "-1\n-1\n-1\n-1\n";
    std::string text = "TST 8-PIN FTK\nVersion = 256\nPinCount = 8\nMode = 1\nDebounce Time = 9\n";
    // Puts "x = " before each value, so "-1" becomes "x = -1". The names in these lines mean
    // nothing to the reader, which goes by their order.
    for (size_t start = 0; start < pins.size();) {
        size_t end = pins.find('\n', start);
        text += "x = " + pins.substr(start, end - start) + "\n";
        start = end + 1;
    }
    // No rules follow a count of 0. A to F stand for the six timing selections, again by position.
    // The text also stops at the end marker, without the closing line that saved files have, and
    // still loads.
    text += "att count = 0\nVoltageSel = 0\nA = 1\nB = 1\nC = 1\nD = 1\nE = 1\nF = 1\n[Project Data state]\nS = 1\n"
            "***End of Project Data***\n";
    std::string error;
    ASSERT_EQ(Load(text, error), kLoadOk) << error;
    EXPECT_EQ(info.currentType->mode, 1);
    EXPECT_EQ(info.currentType->pins[2].ruleIndex, 0);
    EXPECT_EQ(info.currentType->stateText, "[Project Data state]\nS = 1");
}

TEST_F(Solution, CommentsBlankLinesAndValueTexts) {
    std::string text = HandWrittenSolution();
    // Puts an empty line, a comment and a line of spaces before the value, all of which are
    // skipped. Of "3 (ms)" only the leading number counts, as with "1-2" below, which reads as 1.
    text.replace(text.find("Mode = 2"), 8, "\r\n// note\r\n   \r\nMode = 3 (ms)");
    text.replace(text.find("VoltageSel = 1"), 14, "VoltageSel = 1-2");
    std::string error;
    ASSERT_EQ(Load(text, error), kLoadOk) << error;
    EXPECT_EQ(info.currentType->mode, 3);
    EXPECT_EQ(info.currentType->voltageSelection, 1);
}

TEST_F(Solution, SavingWithoutATypeWritesNothing) {
    // No type has been selected, so the save is refused before a file is created, and trying again
    // gives the same answer.
    EXPECT_EQ(SaveSolution(info, app / "none.jvtkpro", 0), kSaveNoType);
    EXPECT_FALSE(IsRegularFile(app / "none.jvtkpro"));
    EXPECT_EQ(SaveSolution(info, app / "none.jvtkpro", 0), kSaveNoType);
}

// The two failures have their own codes, so a caller can tell a file for another chip database
// from one that is not there.
TEST_F(Solution, UnknownTypeAndMissingFile) {
    std::string error;
    EXPECT_EQ(Load("NO SUCH TYPE\n", error), kLoadUnknownType);
    EXPECT_EQ(LoadSolution(info, app / "missing.jvtkpro", nullptr, error), kLoadCannotOpen);
}

// `from` is replaced where it first occurs in the hand-written text, so it must be long enough to
// hit the intended line. An empty `to` cuts the file off at that point.
struct BadSolution {
    const char *name;
    std::string from, to;
    int line; // the line the report names
};

// Solution is already a test fixture, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class MalformedSolution : public Solution, public ::testing::WithParamInterface<BadSolution> {};

TEST_P(MalformedSolution, IsRefusedNamingTheLineAndChangesNothing) {
    std::string error;
    // A good load comes first so that there are values to lose: a reader that filled in the type
    // line by line would have changed some of them before it met the bad line.
    ASSERT_EQ(Load(HandWrittenSolution(), error), kLoadOk) << error;
    const BadSolution &b = GetParam();
    std::string text = HandWrittenSolution();
    size_t at = text.find(b.from);
    ASSERT_NE(at, std::string::npos) << b.from;
    text.replace(at, b.from.size(), b.to);
    if (b.to.empty()) text.resize(at); // the file ends there
    // Set by hand after the good load, so the last check can tell whether the refused load touched
    // the flag.
    info.currentType->modified = 1;
    EXPECT_EQ(Load(text, error), kLoadMalformed);
    EXPECT_NE(error.find("s.jvtkpro:" + std::to_string(b.line) + ": "), std::string::npos) << error;
    EXPECT_EQ(info.currentType->attributes[1].value, 60);
    EXPECT_EQ(info.currentType->modified, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedSolution,
    ::testing::Values(BadSolution{"EndsEarly", "att count = 4", "", 56},
                      BadSolution{"PinCountAbove", "PinCount = 8", "PinCount = 9", 7},
                      BadSolution{"RuleOutside", "  att index = 0\r\n  from = -1\r\n  to = 3",
                                  "  att index = 4\r\n  from = -1\r\n  to = 3", 25},
                      BadSolution{"LinkOutside", "  to = 3", "  to = 8", 27},
                      BadSolution{"ModeOutside", "  mode = 1", "  mode = 2", 32},
                      BadSolution{"RemainingOutside", "  max count = 2", "  max count = 5", 58},
                      BadSolution{"IndexListOutside", "    index list = 1", "    index list = 64", 61},
                      BadSolution{"RuleCountAbove", "att count = 4", "att count = 5", 57},
                      BadSolution{"SelectionOutside", " value = 2", " value = 3", 23},
                      BadSolution{"StateWithoutEnd", "***End of Project Data***", "***End", 80},
                      BadSolution{"StateTooLong", "ICE_MESS = 1", "X = " + std::string(4100, 'y'), 76}),
    [](const auto &param) { return param.param.name; });

} // namespace
} // namespace touchtool

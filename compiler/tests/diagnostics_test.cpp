#include <gtest/gtest.h>
#include <unistd.h>

#include "base/arena.h"
#include "tests/driver_fixture.h"

namespace {

using Diagnostics = DriverTest;

// Takes a plain function pointer, so only lambdas without captures fit and a report's effects are
// seen through globals. GoogleTest allows one stdout capture at a time, so the callback must not
// start another.
std::string Capture(void (*report)()) {
    ::testing::internal::CaptureStdout();
    report();
    return ::testing::internal::GetCapturedStdout();
}

TEST_F(Diagnostics, FormsOfTheThreeGrades) {
    EXPECT_EQ(Capture([] { ReportMessage(286, "hello"); }), "*** MESSAGE C286 IN LINE 7 OF t.c: hello\n");
    EXPECT_EQ(Capture([] { ReportNameWarning(280, "x", "unused", 1); }),
              "*** WARNING C280 IN LINE 7 OF t.c: 'x': unused\n");
    EXPECT_EQ(Capture([] { ReportNameError(202, "y", "undefined identifier"); }),
              "*** ERROR C202 IN LINE 7 OF t.c: 'y': undefined identifier\n");
    // Counts add up over the three calls above, so one in each shows that no grade advances
    // another's counter.
    EXPECT_EQ(MessageCount, 1);
    EXPECT_EQ(WarningCount, 1);
    EXPECT_EQ(ErrorCount, 1);
}

TEST_F(Diagnostics, AnImpossibleStateIsAnInternalErrorNamingWhere) {
    EXPECT_EQ(Capture([] { ReportInternalError("ARENA - BAD POOL"); }),
              "*** ERROR C253 IN LINE 7 OF t.c: INTERNAL ERROR (ARENA - BAD POOL)\n");
    // Checked before the second report, which goes through the same reporter.
    EXPECT_EQ(ErrorCount, 1);
    // A pool number outside the pools reaches the same report and is served by a real pool.
    std::string out = Capture([] { EXPECT_NE(ArenaAlloc(4, static_cast<ArenaPool>(kArenaPoolCount)), nullptr); });
    EXPECT_EQ(out, "*** ERROR C253 IN LINE 7 OF t.c: INTERNAL ERROR (ARENA - BAD POOL)\n");
}

struct LevelCase {
    int warningLevel;
    int reportLevel;
    bool counted;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LevelCase.
void PrintTo(const LevelCase &c, std::ostream *os) {
    *os << "WARNINGLEVEL(" << c.warningLevel << ") level " << c.reportLevel;
}

class WarningLevelFilter : public DriverTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(WarningLevelFilter, WarningCountsOnlyAtOrBelowTheLevel) {
    // Set in the body because SetUp has already replaced Opt with defaults.
    Opt.warningLevel = static_cast<uint8_t>(GetParam().warningLevel);
    ::testing::internal::CaptureStdout();
    ReportWarning(173, "w", GetParam().reportLevel);
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(WarningCount, GetParam().counted ? 1 : 0);
    EXPECT_EQ(out.empty(), !GetParam().counted);
}

// Covers the boundary: at WARNINGLEVEL(1) level 1 counts and level 2 is dropped, while level 0
// passes even WARNINGLEVEL(0).
INSTANTIATE_TEST_SUITE_P(Levels, WarningLevelFilter,
                         ::testing::Values(LevelCase{0, 1, false}, LevelCase{2, 1, true}, LevelCase{1, 1, true},
                                           LevelCase{1, 2, false}, LevelCase{0, 0, true}));

TEST_F(Diagnostics, WarningAfterTheFirstErrorIsDroppedButErrorsGoOn) {
    std::string out = Capture([] {
        ReportError(141, "syntax error");
        // Level 0 passes every warning level, so only the earlier error can account for the drop.
        ReportWarning(173, "late warning", 0);
        ReportError(141, "another");
    });
    EXPECT_EQ(WarningCount, 0);
    EXPECT_EQ(ErrorCount, 2);
    EXPECT_EQ(out.find("WARNING"), std::string::npos);
    EXPECT_NE(out.find("*** ERROR C141 IN LINE 7 OF t.c: another"), std::string::npos);
}

TEST_F(Diagnostics, ReportingSwitchSilencesErrorsAndWarningsButNotMessages) {
    ReportingOn = false;
    std::string out = Capture([] {
        ReportError(1, "e");
        ReportWarning(2, "w", 0);
        ReportMessage(286, "still shown");
    });
    EXPECT_EQ(ErrorCount, 0);
    EXPECT_EQ(WarningCount, 0);
    EXPECT_EQ(MessageCount, 1);
    EXPECT_EQ(out, "*** MESSAGE C286 IN LINE 7 OF t.c: still shown\n");
}

TEST_F(Diagnostics, UnreferencedWarningPrintsTheDeclarationLineThenRestoresTheCurrentOne) {
    std::string out = Capture([] {
        WarnUnreferenced(3, "tmp", "local variable");
        ReportError(202, "next");
    });
    EXPECT_EQ(out, "*** WARNING C280 IN LINE 3 OF t.c: 'tmp': unreferenced local variable\n"
                   "*** ERROR C202 IN LINE 7 OF t.c: next\n");
}

TEST_F(Diagnostics, UnreferencedWarningNeedsLevelTwo) {
    Opt.warningLevel = 1;
    std::string out = Capture([] { WarnUnreferenced(3, "tmp", "parameter"); });
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(WarningCount, 0);
}

using FatalReport = DriverTest;

// The expected text is a regular expression searched for in the child's stderr, hence the escaped
// parentheses.
TEST_F(FatalReport, PragmaLineIsShownInTheReport) {
    // Death-test children write to the same stdout; redirect it to stderr to match the text.
    EXPECT_EXIT(
        {
            dup2(2, 1);
            PragmaControls("OPTIMIZE(99)\n");
        },
        ::testing::ExitedWithCode(3),
        "ACTION:  PARSING INVOKE-/#PRAGMA-LINE\n  LINE:    #pragma OPTIMIZE\\(99\\)\n  ERROR:   OUT OF RANGE NUMBER");
}

struct SourceFatalCase {
    uint16_t line;
    int row;
    const char *report;
};
void PrintTo(const SourceFatalCase &c, std::ostream *os) { *os << "line " << c.line << " row " << c.row; }

class SourceFatal : public DriverTest, public ::testing::WithParamInterface<SourceFatalCase> {};

// The line part appears only when the current line is known.
TEST_P(SourceFatal, ReportNamesTheLineWhenKnown) {
    // Replaces the fixture's 7 before the child reports; 0 stands for an unknown line.
    CurLine = GetParam().line;
    EXPECT_EXIT(
        {
            dup2(2, 1);
            ReportFatal(nullptr, GetParam().row, FT_SOURCE);
        },
        ::testing::ExitedWithCode(3), GetParam().report);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SourceFatal,
    ::testing::Values(SourceFatalCase{12, SE_MACROS_NESTED,
                                      "PARSING SOURCE-FILE\n  ERROR:    \\(LINE 12\\), PREPROCESSOR: MACROS TOO "
                                      "NESTED\nTAMSK TERMINATED."},
                      SourceFatalCase{
                          0, SE_TYPE_TOO_COMPLEX,
                          "PARSING SOURCE-FILE\n  ERROR:    TYPE-GEN: TYPE TOO COMPLEX\nTAMSK TERMINATED."}));

} // namespace

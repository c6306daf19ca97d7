#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>

#include "driver/invocation.h"
#include "tests/driver_fixture.h"

namespace {

// ---- Lookup in CompilerControlTable ------------------------------------------------------

struct LookupCase {
    const char *word;
    int id;
    bool primary;
};
// GoogleTest finds this overload by the argument's type and prints the word for a failing case
// instead of the raw bytes of the struct.
void PrintTo(const LookupCase &c, std::ostream *os) { *os << c.word; }

class ControlLookup : public ::testing::TestWithParam<LookupCase> {};

TEST_P(ControlLookup, FirstMatchingRowGivesIdAndPrimaryMark) {
    const ControlRow *row = LookupControl(GetParam().word);
    // Stops the test on a null row, since the checks below dereference it.
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->id, GetParam().id);
    EXPECT_EQ(row->primary != 0, GetParam().primary);
}

// The long and short forms of one control share an id but not always the primary mark. RET_XSTK
// and RX both give 90, yet only RX is primary; for 99 it is the long form GD_LOCSYMS that is
// primary and GDL that is not. The lookup must therefore return the row of the form that was
// typed.
INSTANTIATE_TEST_SUITE_P(
    Table, ControlLookup,
    ::testing::Values(LookupCase{"DEBUG", 1, true}, LookupCase{"DB", 1, true}, LookupCase{"OPTIMIZE", 5, false},
                      LookupCase{"OT", 5, false}, LookupCase{"ST", 97, true}, // STRING, not STUBS
                      LookupCase{"STUBS", 128, false}, LookupCase{"OMF251", 88, true}, LookupCase{"O2", 88, true},
                      LookupCase{"OMF2", 88, true}, LookupCase{"RET_XSTK", 90, false}, LookupCase{"RX", 90, true},
                      LookupCase{"OPTLIMIT", 93, false}, LookupCase{"OL", 93, true}, LookupCase{"GD_LOCSYMS", 99, true},
                      LookupCase{"GDL", 99, false}, LookupCase{"MODE2", 69, false}, LookupCase{"NCC", 134, false}));

TEST(ControlTable, UnknownAndEmptyWordsAreNotFound) {
    EXPECT_EQ(LookupControl("NOSUCH"), nullptr);
    EXPECT_EQ(LookupControl(""), nullptr);
    EXPECT_EQ(LookupControl("debug"), nullptr); // the scanner upper-cases words first
}

TEST(ControlTable, ConflictGroupsListTheForbiddenControls) {
    // Vector equality compares the order too, so reordering a group in the table fails here even
    // when its members stay the same.
    EXPECT_EQ(ConflictGroup(CG_SMALL), (std::vector<int>{CTL_COMPACT, CTL_LARGE}));
    EXPECT_EQ(ConflictGroup(CG_MODE2PP),
              (std::vector<int>{CTL_MODSRC, CTL_MODBIN, CTL_ECO51, CTL_MODAMD, CTL_MOD517, CTL_MODE2}));
    EXPECT_TRUE(ConflictGroup(4).empty());
}

// ---- Controls applied from #pragma lines -------------------------------------------------

using Controls = DriverTest;

TEST_F(Controls, OptimizeLevelAndSizeOrSpeed) {
    BeforeFirstToken = true;
    Pragma("optimize(9, size)\n");
    EXPECT_EQ(Opt.optimizeLevel, 9);
    EXPECT_EQ(Opt.optimizeSpeed, 0);
    // An emphasis without a number leaves the level at 9 and changes only optimizeSpeed, from 0 to
    // 1.
    Pragma("OT(SPEED)\n");
    EXPECT_EQ(Opt.optimizeLevel, 9);
    EXPECT_EQ(Opt.optimizeSpeed, 1);
}

TEST_F(Controls, OptimizeInsideAFunctionBodyIsIgnoredWithAWarning) {
    InFunctionBody = true;
    std::string out = Pragma("OPTIMIZE(2) SMALL\n");
    EXPECT_EQ(Opt.optimizeLevel, 8);
    EXPECT_NE(out.find("WARNING C245 IN LINE 7 OF t.c: #pragma optimize: line ignored within function"),
              std::string::npos);
}

TEST_F(Controls, UnknownPragmaWordWarnsAndIgnoresTheLine) {
    std::string out = Pragma("FROBNICATE SYMBOLS\n");
    EXPECT_EQ(out, "*** WARNING C245 IN LINE 7 OF t.c: unknown #pragma, line ignored\n");
    // The known word SYMBOLS after the unknown one must not take effect, because the whole line is
    // dropped.
    EXPECT_EQ(Opt.symbols, 0);
}

TEST_F(Controls, PrimaryControlAfterTheFirstTokenIsMisplaced) {
    BeforeFirstToken = false;
    std::string out = Pragma("LARGE\n");
    EXPECT_NE(out.find("ERROR C252 IN LINE 7 OF t.c: misplaced primary control, line ignored"), std::string::npos);
    EXPECT_EQ(Opt.memoryModel, 0);
    ResetDiagnostics();
    // Only the short form of RET_XSTK is primary.
    out = Pragma("RX\n");
    EXPECT_NE(out.find("ERROR C252"), std::string::npos);
    out = Pragma("RET_XSTK\n");
    EXPECT_EQ(Opt.returnStack, 1);
}

TEST_F(Controls, PrimaryControlBeforeTheFirstTokenApplies) {
    BeforeFirstToken = true;
    Pragma("LARGE\n");
    // LARGE fills two fields that number the models differently: memoryModel becomes 2 and
    // modelNumber becomes 3.
    EXPECT_EQ(Opt.memoryModel, 2);
    EXPECT_EQ(Opt.modelNumber, 3);
    EXPECT_EQ(ErrorCount, 0);
}

TEST_F(Controls, PragmaRespecifyingAnOppositeControlIsIgnored) {
    BeforeFirstToken = true;
    Pragma("SYMBOLS\n");
    std::string out = Pragma("NOSYMBOLS\n");
    EXPECT_NE(out.find("WARNING C245 IN LINE 7 OF t.c: #pragma respecifies primary control, ignored"),
              std::string::npos);
    EXPECT_EQ(Opt.symbols, 1);
}

// Eight saves fill the stack. The ninth must report C263 without disturbing the saved entries, and
// a RESTORE after the last entry is gone counts as a second error.
TEST_F(Controls, NinthSaveOverflowsAndRestoresGiveBackTheSavedStates) {
    for (int i = 0; i < 8; ++i) {
        // The remainder keeps the bank within 0 to 3 while the level runs from 0 to 7, so the
        // entry for i = 6 holds bank 2 and level 6.
        Opt.registerBank = static_cast<uint8_t>(i % 4);
        Opt.optimizeLevel = static_cast<uint8_t>(i);
        Pragma("SAVE\n");
    }
    std::string out = Pragma("SAVE\n");
    EXPECT_NE(out.find("ERROR C263 IN LINE 7 OF t.c: save/restore: stack overflow/underflow"), std::string::npos);
    // Counts down because the state saved last comes back first.
    for (int i = 7; i >= 0; --i) {
        // 11 is none of the saved levels 0 to 7, so a RESTORE that did nothing would show up.
        Opt.optimizeLevel = 11;
        Pragma("RESTORE\n");
        EXPECT_EQ(Opt.optimizeLevel, i);
        EXPECT_EQ(Opt.registerBank, i % 4);
    }
    EXPECT_EQ(ErrorCount, 1);
    Pragma("RESTORE\n");
    EXPECT_EQ(ErrorCount, 2);
}

// SAVE keeps the function settings (OPTIMIZE level and emphasis, REGPARMS, AREGS, PARM251), the
// listing switch, REGISTERBANK, the first two HOLD limits, NOLINES and NOCCODE; RESTORE gives back
// those and leaves every other control as it stands.
TEST_F(Controls, RestoreGivesBackTheSavedControlsOnly) {
    // Pairs a byte of Opt with whether RESTORE is expected to bring it back, so that one loop can
    // check both kinds.
    struct Field {
        const char *name;
        uint8_t *field;
        bool saved;
    };
    const Field fields[] = {
        {"optimizeLevel", &Opt.optimizeLevel, true},
        {"optimizeSpeed", &Opt.optimizeSpeed, true},
        {"regparms", &Opt.regparms, true},
        {"aregs", &Opt.aregs, true},
        {"parm251", &Opt.parm251, true},
        {"list", &Opt.list, true},
        {"registerBank", &Opt.registerBank, true},
        {"lines", &Opt.lines, true},
        {"noCCode", &Opt.noCCode, true},
        {"floatFuzzy", &Opt.floatFuzzy, false},
        {"modP2", &Opt.modP2, false},
        {"modA2", &Opt.modA2, false},
    };
    // Value 1 is in place at SAVE and 2 is written afterwards. After RESTORE a saved field reads 1
    // again and an unsaved one still reads 2.
    for (const Field &f : fields) *f.field = 1;
    Opt.hold[0] = 10;
    Opt.hold[1] = 20;
    Pragma("SAVE\n");
    for (const Field &f : fields) *f.field = 2;
    Opt.hold[0] = 30;
    Opt.hold[1] = 40;
    Pragma("RESTORE\n");
    for (const Field &f : fields) EXPECT_EQ(*f.field, f.saved ? 1 : 2) << f.name;
    EXPECT_EQ(Opt.hold[0], 10u);
    EXPECT_EQ(Opt.hold[1], 20u);
    EXPECT_EQ(ErrorCount, 0);
}

TEST_F(Controls, SrcCancelsDebugOnlyWhenItComesLater) {
    BeforeFirstToken = true;
    Pragma("SRC DEBUG\n");
    EXPECT_EQ(Opt.debug, 1);
    EXPECT_EQ(Opt.objectFile, 0);
    // Called by hand to return the options to their starting state, so that nothing from the first
    // line carries over into the reversed order. BeforeFirstToken is then set again for the second
    // line.
    SetUp();
    BeforeFirstToken = true;
    Pragma("DEBUG SRC\n");
    EXPECT_EQ(Opt.debug, 0);
}

TEST_F(Controls, SemicolonEndsTheControlLine) {
    BeforeFirstToken = true;
    Pragma("SRC ; DEBUG\n");
    EXPECT_EQ(Opt.src, 1);
    EXPECT_EQ(Opt.debug, 0);
}

TEST_F(Controls, NumericArguments) {
    BeforeFirstToken = true;
    Pragma("PAGELENGTH(18) PAGEWIDTH(0X50) TABS(4) CODEPACK(3)\n");
    // The page length is stored as one more than the number written, 18 becoming 19. The other
    // arguments are stored as given, with 0X50 read as hexadecimal 80.
    EXPECT_EQ(Opt.pageLength, 19);
    EXPECT_EQ(Opt.pageWidth, 80);
    EXPECT_EQ(Opt.tabWidth, 4);
    EXPECT_EQ(Opt.codePack, 3);
}

TEST_F(Controls, DefineStoresNamesAndValuesWithTheirCase) {
    Pragma("DEFINE(Mode, Speed=Fast-1, X)\n");
    // Names and values end in a zero byte, and a value is marked by a leading 0x80 byte. The
    // literal is split after \x80 because the F and a of Fast are hexadecimal digits and would
    // otherwise be read as part of the escape.
    const char expected[] = "Mode\0Speed\0\x80"
                            "Fast-1\0X";
    // sizeof counts the literal's closing zero, which is the terminator of X: 5 bytes for Mode, 6
    // for Speed, 8 for the marked value and 2 for X make 21.
    ASSERT_EQ(DefineAreaUsed, sizeof expected);
    EXPECT_EQ(std::memcmp(DefineArea, expected, sizeof expected), 0);
}

TEST_F(Controls, WarningAndMessageControlsReportTheirText) {
    std::string out = Pragma("WARNING \"Check this\"\n");
    EXPECT_EQ(out, "*** WARNING C285 IN LINE 7 OF t.c: Check this\n");
    out = Pragma("MESSAGE hello\n");
    // Unquoted text arrives in upper case, whereas the quoted text above keeps its case.
    EXPECT_EQ(out, "*** MESSAGE C286 IN LINE 7 OF t.c: HELLO\n");
    EXPECT_EQ(WarningCount, 1);
    EXPECT_EQ(MessageCount, 1);
}

TEST_F(Controls, AsmNeedsSrcAndPairsWithEndasm) {
    std::string out = Pragma("ASM\n");
    EXPECT_NE(out.find("ERROR C272"), std::string::npos);
    ResetDiagnostics(); // warnings after an error are not reported
    Opt.src = 1;
    Pragma("ASM\n");
    EXPECT_EQ(Opt.asmBlock, 1);
    // A second ASM inside an open block only warns; the block is still closed by a single ENDASM.
    out = Pragma("ASM\n");
    EXPECT_NE(out.find("WARNING C271"), std::string::npos);
    Pragma("ENDASM\n");
    EXPECT_EQ(Opt.asmBlock, 0);
}

TEST_F(Controls, UserClassAcceptsEachClassOnce) {
    Pragma("USERCLASS(XDATA = MYX)\n");
    ASSERT_NE(UserClassNames[0], nullptr);
    EXPECT_STREQ(UserClassNames[0], "MYX");
    std::string out = Pragma("USERCLASS(XDATA = OTHER)\n");
    EXPECT_NE(out.find("userclass redefinition, #pragma line ignored"), std::string::npos);
    // The refused redefinition must leave the first name in place.
    EXPECT_STREQ(UserClassNames[0], "MYX");
}

// ---- Fatal control errors ---------------------------------------------------------------

struct FatalCase {
    const char *line;
    bool invocation;
    // Used as a regular expression without further escaping, so parentheses in it are escaped by
    // hand in the table.
    const char *error; // a pattern of the error row
    const char *word;  // the word the report names as rejected, as typed
};

// The report's error row and the CONTROL line after it, as a pattern.
std::string ReportPattern(const FatalCase &c) {
    std::string word;
    for (const char *p = c.word; *p; ++p) {
        // Escapes pattern characters so that the word matches literally: OPTIMIZE(12) becomes
        // OPTIMIZE\(12\). strchr would also find the terminating zero, but the loop ends before
        // reaching it.
        if (std::strchr("()[]{}.*+?^$|\\", *p)) word += '\\';
        word += *p;
    }
    return std::string("ERROR:   ") + c.error + "\n  CONTROL: " + word + "\n";
}
void PrintTo(const FatalCase &c, std::ostream *os) { *os << c.line; }

// DriverTest already brings the testing::Test base, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second one.
class ControlFatals : public DriverTest, public ::testing::WithParamInterface<FatalCase> {};

// The statement runs in a child process, so neither its exit nor its changes to global state reach
// other tests. Standard output is redirected to standard error because EXPECT_EXIT matches only
// the latter. If the control is accepted, the child exits with 0 and the case fails.
TEST_P(ControlFatals, EndTheRunWithExitCodeThree) {
    const FatalCase &c = GetParam();
    EXPECT_EXIT(
        {
            dup2(2, 1);
            BeforeFirstToken = true;
            if (c.invocation) {
                InvocationFlag = true;
                // ParseControlLine takes no argument and reads from ScanCursor, so the cursor must
                // be set first.
                ScanCursor = c.line;
                ParseControlLine();
            } else {
                PragmaControls(c.line);
            }
            std::exit(0);
        },
        ::testing::ExitedWithCode(3), ReportPattern(c));
}

// The rejected word is not always the whole control: OPTIMIZE(12) is named with its argument,
// OPTIMIZE(9,FAST) only by FAST, and a bare comma after OBJECT(a.obj) by the comma itself.
INSTANTIATE_TEST_SUITE_P(
    Table, ControlFatals,
    ::testing::Values(FatalCase{"SMALL LARGE\n", true, "RESPECIFIED OR CONFLICTING CONTROL", "LARGE"},
                      FatalCase{"MODE2 MODE2PP\n", true, "RESPECIFIED OR CONFLICTING CONTROL", "MODE2PP"},
                      FatalCase{"DEBUG DEBUGPUBLICS\n", true, "RESPECIFIED OR CONFLICTING CONTROL", "DEBUGPUBLICS"},
                      FatalCase{"SRC SRC\n", true, "RESPECIFIED OR CONFLICTING CONTROL", "SRC"},
                      FatalCase{"OPTIMIZE(12)\n", true, "OUT OF RANGE NUMBER", "OPTIMIZE(12)"},
                      FatalCase{"CODEPACK(2)\n", true, "OUT OF RANGE NUMBER", "CODEPACK(2)"},
                      FatalCase{"OPTIMIZE(9Z)\n", true, "BAD DIGIT IN NUMBER", "OPTIMIZE(9Z)"},
                      FatalCase{"OPTIMIZE(9,FAST)\n", true, "UNKNOWN CONTROL", "FAST"},
                      FatalCase{"NOSUCH\n", true, "UNKNOWN CONTROL", "NOSUCH"},
                      FatalCase{"OBJECT\n", true, "'\\(' AFTER CONTROL EXPECTED", "OBJECT"},
                      FatalCase{"OBJECT(a.obj), DEBUG\n", true, "NON-NULL ARGUMENT EXPECTED", ","},
                      FatalCase{"WARNINGLEVEL(1\n", true, "'\\)' AFTER PARAMETER EXPECTED", "WARNINGLEVEL(1"},
                      FatalCase{"NAME(1ABC)\n", true, "IDENTIFIER EXPECTED", "NAME(1ABC)"},
                      FatalCase{"EJECT\n", true, "CAN'T HAVE GENERAL CONTROL IN INVOCATION-LINE", "EJECT"},
                      FatalCase{"ST(XDATA)\n", true, "INCOMPATIBLE CONTROL", "ST(XDATA)"},
                      FatalCase{"MOD_MX51P\n", true, "INCOMPATIBLE CONTROL", "MOD_MX51P"},
                      FatalCase{"ROM(BIG)\n", false, "UNKNOWN CONTROL", "BIG"},
                      FatalCase{"PAGEWIDTH(200)\n", false, "OUT OF RANGE NUMBER", "PAGEWIDTH(200)"},
                      // A word in another compiler's option form.
                      FatalCase{"-O2\n", true, "NON-NULL ARGUMENT EXPECTED", "-O2"}));

// ---- Names derived from the source -------------------------------------------------------

TEST(DerivedNames, ModuleNameAndOutputNames) {
    // Folder and extension are dropped, letters go to upper case and the hyphen, which an
    // identifier cannot hold, becomes an underscore.
    EXPECT_EQ(DeriveModuleName("src/my-file.c"), "MY_FILE");
    EXPECT_EQ(DeriveModuleName("C:\\work\\Main.C"), "MAIN");
    // A name of 60 letters is cut to 41.
    EXPECT_EQ(DeriveModuleName(std::string(60, 'a') + ".c"), std::string(41, 'A'));
    // Only a dot after the last slash starts an extension. The dot in dir.v2 is left alone, so a
    // name without an extension has the new one appended.
    EXPECT_EQ(ReplaceExtension("dir.v2/t.c", ".OBJ"), "dir.v2/t.OBJ");
    EXPECT_EQ(ReplaceExtension("dir.v2/noext", ".LST"), "dir.v2/noext.LST");
    EXPECT_EQ(ReplaceExtension("Mixed.Case.c", ".I"), "Mixed.Case.I");
}

TEST(DerivedNames, DefaultIncludeFolderReplacesTheLastFolderByInc) {
    // The program name and its folder bin are removed and inc/ is added. A program directly under
    // the root has no folder to replace and gives the root itself.
    EXPECT_EQ(DeriveIncludeDir("/opt/tools/bin/tamsk"), "/opt/tools/inc/");
    EXPECT_EQ(DeriveIncludeDir("/tamsk"), "/");
}

} // namespace

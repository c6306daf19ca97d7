// fennic's invocation end to end: the input list and controls on the command line and in command
// files, the message lines, the summary, exit codes, the listing header and the files a run leaves.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <regex>
#include <thread>

#include "omf_bytes.h"
#include "tool_runner.h"

using testsupport::RunTool;
using testsupport::TempDir;
using testsupport::ToolResult;
using testsupport::ToolRun;

namespace {

// The leading newline is part of the text, since the console output must begin with an empty line
// before the banner. The text stops right after the "V", so a match holds whatever version digits
// follow. The listing has the same words behind CR LF, so the listing test spells them out instead
// of using this constant.
const std::string kBanner = "\nFENNIC BANKED LINKER/LOCATER V";
// The newline on each side makes a match cover a whole console line. The listing ends its lines
// with CR LF, so the listing test cuts off the first and last character and appends its own line
// end.
const std::string kClean = "\nLINK/LOCATE RUN COMPLETE.  0 WARNING(S),  0 ERROR(S)\n";

// Builds the whole message line with its surrounding newlines, so the text must be everything that
// follows the number. For example, Fatal(201, "INVALID COMMAND LINE SYNTAX") does not match a line
// that goes on after SYNTAX. Details such as POS, KEYWORD or FILE come on later lines and are
// expected as separate texts.
std::string Fatal(int number, const std::string &text) {
    return "\n*** FATAL ERROR L" + std::to_string(number) + ": " + text + "\n";
}

// Looks for names whose end the tests cannot know, such as a temporary output (".prog" and more)
// or a work file ("__FENNIC_" and more). rfind with position 0 can match only at the start of the
// name, so "x.prog" does not count for ".prog".
bool HasFileStarting(const TempDir &dir, const std::string &prefix) {
    for (const std::string &name : dir.List())
        if (name.rfind(prefix, 0) == 0) return true;
    return false;
}

// Inputs every case can name: two small modules, an empty file, a library-like file.
void WriteInputs(const TempDir &dir) {
    // The module names differ from the file names in letter case, so a message such as "a.obj (A)"
    // shows which part came from the command line and which from the module itself.
    dir.Write("a.obj", omfbytes::Text(omfbytes::Module("A")));
    dir.Write("b.obj", omfbytes::Text(omfbytes::Module("B")));
    // The mixed spelling matters on a file system that tells case apart: "MIXED.OBJ" on the
    // command line then opens this file only if the linker searches without regard to case.
    dir.Write("Mixed.Obj", omfbytes::Text(omfbytes::Module("MIXED")));
    // An empty file is not an error as an input. Next to a.obj it is passed over, yet as the first
    // input it still gives the output its name, "empty". Alone it leads to fatal error 217.
    dir.Write("empty.obj", "");
}

// One row of the table: what is run and all that may be seen of it afterwards. The exit codes in
// the rows rise with the gravity of the outcome: 0 without messages, 1 with warnings, 2 with
// errors, 3 for a fatal error or an unusable command file.
struct InvocationCase {
    const char *name;
    std::vector<std::string> args;
    // Null and "" are different cases: null makes no file, while "" makes an empty cmd.lnk, which
    // the EmptyCommandFile row needs. The arguments must still name the file with '@' for it to be
    // read.
    const char *commandFile; // content of "cmd.lnk" when not null
    int exitCode;
    // Each text is searched from the start of the output, so the order of the entries is not
    // checked. Where order or adjacency matters, put the lines into one entry.
    std::vector<std::string> expected; // texts the console output contains
    // These names are added to the folder's earlier content and the result is compared exactly. A
    // name that is already an input must not be listed here, because it would then be expected
    // twice. An empty list states that the run left nothing new at all.
    std::vector<std::string> written;  // files the run leaves besides the inputs
};
// GoogleTest finds this overload by the argument's type and prints the row's name in failure
// messages; without it the fallback would be a dump of the struct's bytes.
void PrintTo(const InvocationCase &c, std::ostream *os) { *os << c.name; }

class Invocation : public ::testing::TestWithParam<InvocationCase> {};

// Runs one row and checks the exit code, the banner at the very start of the output, the expected
// texts, and the exact set of files left. The checks are EXPECT, so one failing row reports
// everything that differs at once.
TEST_P(Invocation, ConsoleTextExitCodeAndFiles) {
    const InvocationCase &c = GetParam();
    // The work file goes to a folder of its own. A leftover there is then told apart from a wrong
    // output in the folder with the inputs.
    TempDir dir, tmp;
    WriteInputs(dir);
    if (c.commandFile) dir.Write("cmd.lnk", c.commandFile);
    // A command file whose echo outgrows its buffer: "a,a,a,..." echoes as "a, a, a, ...".
    if (std::string(c.name) == "EchoTextTooLong") {
        // The loop ends at 63000 characters, which is 31500 times "a,", and one more "a" closes
        // the list. With a blank after each comma the echo has 31500 * 3 + 1 = 94501 characters,
        // so the file is much shorter than its echo. The text is built here because the row leaves
        // its command file null.
        std::string many;
        while (many.size() < 63000) many += "a,";
        dir.Write("cmd.lnk", many + "a");
    }
    // The snapshot must be taken after both places that can write cmd.lnk and before the run.
    // Taken earlier, the command file would show up as an unexpected new file.
    std::vector<std::string> before = dir.List();
    ToolRun run{FENNIC_PATH, c.args, "", dir.path(), {{"TAMSKTMP", tmp.path()}}, {}};
    ToolResult r = RunTool(run);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.output;
    EXPECT_EQ(r.output.rfind(kBanner, 0), 0u) << r.output;
    for (const std::string &text : c.expected)
        EXPECT_NE(r.output.find(text), std::string::npos) << "missing: " << text << "\n" << r.output;
    // Expected files are the earlier ones plus the row's own. Both lists are sorted before the
    // comparison, so neither the order of the folder listing nor the order in the row matters. An
    // input that the run deletes fails the test just as an extra file does.
    std::vector<std::string> expectedFiles = before;
    expectedFiles.insert(expectedFiles.end(), c.written.begin(), c.written.end());
    std::sort(expectedFiles.begin(), expectedFiles.end());
    std::vector<std::string> after = dir.List();
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, expectedFiles);
    // Holds for the fatal rows too: a run that stops early must also have removed its work file.
    EXPECT_TRUE(tmp.List().empty()) << "work file left behind";
}

// Makes names beyond the accepted length: the rows use 256 characters for a listing or module name
// and 300 plus ".obj" for an input, all answered with fatal error 202.
std::string Long(char c, size_t n) { return std::string(n, c); }

// Without TO the output takes the first input's name without its extension: "a.obj" gives "a" and
// the listing "a.M51". PRINT renames the listing; NOPRINT or PRINT(CON) leaves no listing file. In
// the POS texts '#' marks how far the command line had been read, and the echo is normalised, so
// PW(200) appears as "PW (200)#". An error that is not fatal drops the module but keeps the
// listing, as RequestedModuleMissing shows with "a.M51" alone. Row names become test names, so
// they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, Invocation,
    ::testing::Values(
        InvocationCase{"OneModule", {"a.obj"}, nullptr, 0, {kClean}, {"a", "a.M51"}},
        InvocationCase{
            "OutputKeepsItsSpelling", {"a.obj,b.obj", "TO", "Prog"}, nullptr, 0, {kClean}, {"Prog", "Prog.M51"}},
        InvocationCase{"InputFoundCaseBlind", {"MIXED.OBJ", "TO", "m"}, nullptr, 0, {kClean}, {"m", "m.M51"}},
        InvocationCase{"PrintNamesTheListing",
                       {"a.obj", "TO", "x.abs", "PRINT(my list.m51)"},
                       nullptr,
                       0,
                       {kClean},
                       {"x.abs", "my list.m51"}},
        InvocationCase{"NoPrintWritesNoListing",
                       {"a.obj", "NOPRINT", "HEXADD(A.HEX)", "HEXADD(B.HEX)"},
                       nullptr,
                       1,
                       {"\n*** WARNING L46: HEXADD: DIRECTIVE IGNORED\n",
                        "\nLINK/LOCATE RUN COMPLETE.  1 WARNING(S),  0 ERROR(S)\n"},
                       {"a"}},
        InvocationCase{
            "DisabledWarningIsNotCounted", {"a.obj", "DW(46)", "HEXADD(A.HEX)"}, nullptr, 0, {kClean}, {"a", "a.M51"}},
        InvocationCase{"ConsoleListing", {"a.obj", "PRINT(CON)"}, nullptr, 0, {kClean}, {"a"}},
        InvocationCase{"UnknownControl",
                       {"a.obj", "FROBNICATE"},
                       nullptr,
                       3,
                       {Fatal(204, "INVALID KEYWORD"), "    POS: ", " FROBNICATE#\n    KEYWORD: FROBNICATE\n"},
                       {}},
        // A blank in a file name that is not quoted ends the name: the rest is read as a control.
        InvocationCase{"BlankInInputName",
                       {"my prog.obj"},
                       nullptr,
                       3,
                       {Fatal(204, "INVALID KEYWORD"), " my PROG.OBJ#\n    KEYWORD: PROG.OBJ\n"},
                       {}},
        InvocationCase{"BlankInOutputName",
                       {"a.obj", "TO", "my prog"},
                       nullptr,
                       3,
                       {Fatal(204, "INVALID KEYWORD"), " TO my PROG#\n    KEYWORD: PROG\n"},
                       {}},
        InvocationCase{"QuotedBlankInInputName",
                       {"'my prog.obj'", "TO", "p"},
                       nullptr,
                       3,
                       {Fatal(210, "I/O ERROR ON INPUT FILE:"), "    FILE: my prog.obj\n"},
                       {}},
        // The second use of a control names itself and the word that used it (or its partner) first.
        InvocationCase{"ControlTwice",
                       {"a.obj", "RS(128)", "RS(64)"},
                       nullptr,
                       3,
                       {Fatal(224, "DUPLICATE KEYWORD OR CONFLICTING CONTROL"),
                        " RS (#\n    KEYWORD: RS\n    CONFLICTS WITH: RS\n"},
                       {}},
        InvocationCase{
            "ControlTwiceInTwoSpellings",
            {"a.obj", "RS(128)", "RAMSIZE(64)"},
            nullptr,
            3,
            {Fatal(224, "DUPLICATE KEYWORD OR CONFLICTING CONTROL"), "    KEYWORD: RAMSIZE\n    CONFLICTS WITH: RS\n"},
            {}},
        InvocationCase{"ConflictingControls",
                       {"a.obj", "IXREF", "NOIXREF"},
                       nullptr,
                       3,
                       {Fatal(224, "DUPLICATE KEYWORD OR CONFLICTING CONTROL"),
                        "    KEYWORD: NOIXREF\n    CONFLICTS WITH: IXREF\n"},
                       {}},
        // fennic has no options with '-': each '-' ends an empty keyword, and the second one is
        // a control given twice.
        InvocationCase{"DashOptionAfterInput",
                       {"a.obj", "--bogus"},
                       nullptr,
                       3,
                       {Fatal(224, "DUPLICATE KEYWORD OR CONFLICTING CONTROL"),
                        " a.obj --#\n    KEYWORD: NONE BEFORE '-'\n    CONFLICTS WITH: NONE BEFORE '-'\n"},
                       {}},
        InvocationCase{"DashOptionAfterOutput",
                       {"a.obj", "TO", "out", "--bogus"},
                       nullptr,
                       3,
                       {Fatal(224, "DUPLICATE KEYWORD OR CONFLICTING CONTROL"),
                        " TO out --#\n    KEYWORD: NONE BEFORE '-'\n    CONFLICTS WITH: NONE BEFORE '-'\n"},
                       {}},
        InvocationCase{
            "OverlayAndNoOverlayAgree", {"a.obj", "OVERLAY", "NOOVERLAY"}, nullptr, 0, {kClean}, {"a", "a.M51"}},
        InvocationCase{"CommaIsAnEmptyKeyword",
                       {"a.obj", "RS(256),PW(80)"},
                       nullptr,
                       3,
                       {Fatal(224, "DUPLICATE KEYWORD OR CONFLICTING CONTROL"),
                        "    KEYWORD: PW\n    CONFLICTS WITH: NONE BEFORE ','\n"},
                       {}},
        InvocationCase{
            "TrailingCommaIsHarmless", {"a.obj", "RS(256)", "PW(80),"}, nullptr, 0, {kClean}, {"a", "a.M51"}},
        // A comma that follows a control word without an argument only ends the word.
        InvocationCase{
            "CommaEndsABareControlWord", {"a.obj", "NOMAP,", "PW(80)"}, nullptr, 0, {kClean}, {"a", "a.M51"}},
        // The empty control word conflicts only with the controls that have no opposite.
        InvocationCase{"ControlWithAnOppositeAfterTheEmptyKeyword",
                       {"a.obj", "RS(256),", "NOMAP"},
                       nullptr,
                       0,
                       {kClean},
                       {"a", "a.M51"}},
        InvocationCase{"SecondCommaAfterABareControlWordIsAnEmptyKeyword",
                       {"a.obj", "NOMAP,,PW(80)"},
                       nullptr,
                       3,
                       {Fatal(224, "DUPLICATE KEYWORD OR CONFLICTING CONTROL"),
                        "    KEYWORD: PW\n    CONFLICTS WITH: NONE BEFORE ','\n"},
                       {}},
        InvocationCase{"EmptyKeywordTwice",
                       {"a.obj", "RS(256),,NOMAP"},
                       nullptr,
                       3,
                       {Fatal(224, "DUPLICATE KEYWORD OR CONFLICTING CONTROL"),
                        "    KEYWORD: NONE BEFORE ','\n    CONFLICTS WITH: NONE BEFORE ','\n"},
                       {}},
        InvocationCase{
            "MissingCloseParen", {"a.obj", "PW(80"}, nullptr, 3, {Fatal(201, "INVALID COMMAND LINE SYNTAX")}, {}},
        InvocationCase{"ParameterOutOfRange",
                       {"a.obj", "PW(200)"},
                       nullptr,
                       3,
                       {Fatal(227, "PARAMETER OUT OF RANGE"), "    POS: ", "a.obj PW (200)#\n"},
                       {}},
        InvocationCase{
            "RamSizeOutOfRange", {"a.obj", "RS(257)"}, nullptr, 3, {Fatal(228, "RAMSIZE PARAMETER OUT OF RANGE")}, {}},
        InvocationCase{"ToMustComeFirst",
                       {"a.obj", "PRINT(Y.LST)", "TO", "X.ABS"},
                       nullptr,
                       3,
                       {Fatal(201, "INVALID COMMAND LINE SYNTAX")},
                       {}},
        InvocationCase{"TwoCharacterHexPrefix", {"a.obj", "RS(0X)"}, nullptr, 3, {Fatal(206, "INVALID CONSTANT")}, {}},
        InvocationCase{
            "ConstantTooLarge", {"a.obj", "RS(FFFFFFFFFH)"}, nullptr, 3, {Fatal(205, "CONSTANT TO LARGE")}, {}},
        InvocationCase{"OverlongFileName",
                       {Long('f', 300) + ".obj"},
                       nullptr,
                       3,
                       {Fatal(202, "INVALID COMMAND LINE, TOKEN TOO LONG")},
                       {}},
        InvocationCase{"OverlongListingName",
                       {"a.obj", "PRINT(" + Long('p', 256) + ")"},
                       nullptr,
                       3,
                       {Fatal(202, "INVALID COMMAND LINE, TOKEN TOO LONG")},
                       {}},
        InvocationCase{"OverlongModuleName",
                       {"a.obj(" + Long('M', 256) + ")"},
                       nullptr,
                       3,
                       {Fatal(202, "INVALID COMMAND LINE, TOKEN TOO LONG")},
                       {}},
        InvocationCase{"InvalidName", {"a.obj", "NAME(1ST)"}, nullptr, 3, {Fatal(207, "INVALID NAME")}, {}},
        InvocationCase{
            "ModuleNamedTwice", {"a.obj(A),b.obj(A)"}, nullptr, 3, {Fatal(221, "MODULE SPECIFIED MORE THAN ONCE")}, {}},
        InvocationCase{"RequestedModuleMissing",
                       {"a.obj(A),b.obj(C)"},
                       nullptr,
                       2,
                       {"\n*** ERROR L122: CANNOT FIND MODULE\n    MODULE:  b.obj (C)\n",
                        "\nLINK/LOCATE RUN COMPLETE.  0 WARNING(S),  1 ERROR(S)\n"},
                       {"a.M51"}},
        InvocationCase{"SameModuleTwice",
                       {"a.obj,a.obj"},
                       nullptr,
                       1,
                       {"\n*** WARNING L7: MODULE NAME NOT UNIQUE\n    MODULE:  a.obj (A)\n"},
                       {"a", "a.M51"}},
        InvocationCase{"SegmentNamedTwice",
                       {"a.obj", "CODE(?PR?X)", "XDATA(?PR?X)"},
                       nullptr,
                       3,
                       {Fatal(222, "SEGMENT SPECIFIED MORE THAN ONCE")},
                       {}},
        InvocationCase{"CodeRangesOutOfOrder",
                       {"a.obj", "CODE(0-7FFFH,100H-200H)"},
                       nullptr,
                       3,
                       {Fatal(236, "ADDRESS IS NOT IN ASCENDING ORDER")},
                       {}},
        InvocationCase{"DataAddressesOutOfOrder",
                       {"a.obj", "DATA(?DT?MAIN(30H),?DT?SUB(28H))"},
                       nullptr,
                       3,
                       {Fatal(225, "SEGMENT ADDRESS ARE NOT IN ASCENDING ORDER")},
                       {}},
        InvocationCase{"DataAddressTooHigh",
                       {"a.obj", "DATA(?DT?X(80H))"},
                       nullptr,
                       3,
                       {Fatal(226, "SEGMENT ADDRESS INVALID FOR CONTROL")},
                       {}},
        InvocationCase{"BankStartTwice",
                       {"a.obj", "BANK2(8000H,9000H)"},
                       nullptr,
                       3,
                       {Fatal(230, "START ADDRESS SPECIFIED MORE THAN ONCE")},
                       {}},
        InvocationCase{"BankAreaReversed",
                       {"a.obj", "BANKAREA(8000H,7000H)"},
                       nullptr,
                       3,
                       {Fatal(231, "ADDRESSRANGE FOR BANKAREA INCORRECT")},
                       {}},
        InvocationCase{"StarOnBothSidesOfOverlay",
                       {"a.obj", "OVERLAY(*!*)"},
                       nullptr,
                       3,
                       {Fatal(233, "ILLEGAL USE OF * IN OVERLAY CONTROL")},
                       {}},
        InvocationCase{"OutputIsAnInput",
                       {"a.obj,b.obj", "TO", "b.obj"},
                       nullptr,
                       3,
                       {Fatal(209, "FILE USED IN CONFLICTING CONTEXTS"), "    FILE: b.obj\n"},
                       {}},
        InvocationCase{"OutputIsAnInputInOtherCase",
                       {"a.obj,b.obj", "TO", "B.OBJ"},
                       nullptr,
                       3,
                       {Fatal(209, "FILE USED IN CONFLICTING CONTEXTS")},
                       {}},
        InvocationCase{"OutputIsAnInputByAnotherPath",
                       {"a.obj,b.obj", "TO", "./b.obj"},
                       nullptr,
                       3,
                       {Fatal(209, "FILE USED IN CONFLICTING CONTEXTS")},
                       {}},
        InvocationCase{"ListingIsAnInput",
                       {"a.obj,b.obj", "PRINT(B.obj)"},
                       nullptr,
                       3,
                       {Fatal(209, "FILE USED IN CONFLICTING CONTEXTS")},
                       {}},
        InvocationCase{"ListingIsTheOutput",
                       {"a.obj", "TO", "x", "PRINT(x)"},
                       nullptr,
                       3,
                       {Fatal(209, "FILE USED IN CONFLICTING CONTEXTS")},
                       {}},
        InvocationCase{"RegisterFileIsAnInput",
                       {"a.obj,b.obj", "REGFILE(A.OBJ)"},
                       nullptr,
                       3,
                       {Fatal(209, "FILE USED IN CONFLICTING CONTEXTS")},
                       {}},
        InvocationCase{"MissingCommandFile",
                       {"@nofile.lnk"},
                       nullptr,
                       3,
                       {"\n*** ERROR: COMMAND-FILE 'nofile.lnk' NOT FOUND\n"},
                       {}},
        InvocationCase{"NameMissingAfterAt", {"@"}, nullptr, 3, {"\n*** ERROR: MISSING ARGUMENT AFTER '@'\n"}, {}},
        InvocationCase{"EmptyCommandFile", {"@cmd.lnk"}, "", 3, {"\n*** ERROR: COMMAND-FILE 'cmd.lnk' EMPTY\n"}, {}},
        InvocationCase{"CommandFileWithCrLfAndContinuations",
                       {"@cmd.lnk", "IGNORED"},
                       "a.obj, &\r\nb.obj ; the second module\r\nTO prog &\r\n  /* listing */ PRINT(p.lst) &\r\n",
                       0,
                       {"a.obj, &\nb.obj ; the second module\nTO prog &\n", kClean},
                       {"prog", "p.lst"}},
        InvocationCase{"CommandFileFoundCaseBlind", {"@CMD.LNK"}, "a.obj TO out\n", 0, {kClean}, {"out", "out.M51"}},
        InvocationCase{"CommandFileErrorShowsPosition",
                       {"@cmd.lnk"},
                       "a.obj\nRS(300)\n",
                       3,
                       {Fatal(228, "RAMSIZE PARAMETER OUT OF RANGE"), "a.obj RS (300)#\n"},
                       {}},
        InvocationCase{"OverlongCommandLine",
                       std::vector<std::string>(260, Long('x', 250)),
                       nullptr,
                       3,
                       {Fatal(216, "INSUFFICIENT MEMORY")},
                       {}},
        InvocationCase{"EchoTextTooLong", {"@cmd.lnk"}, nullptr, 3, {Fatal(216, "INSUFFICIENT MEMORY")}, {}},
        InvocationCase{"MissingInput",
                       {"a.obj,none.obj"},
                       nullptr,
                       3,
                       {Fatal(210, "I/O ERROR ON INPUT FILE:"), "    EXCEPTION 0021H: PATH OR FILE NOT FOUND\n",
                        "    FILE: none.obj\n"},
                       {}},
        InvocationCase{"EmptyInputIsSkipped", {"empty.obj,a.obj"}, nullptr, 0, {kClean}, {"empty", "empty.M51"}},
        InvocationCase{"NoModuleIncluded", {"empty.obj"}, nullptr, 3, {Fatal(217, "NO MODULE TO BE PROCESSED")}, {}}),
    [](const ::testing::TestParamInfo<InvocationCase> &p) { return std::string(p.param.name); });

// The listing header: page header line, the banner with INVOKED BY, the invocation, CR LF ends.
// Without inputs the linker answers and makes no file: the usage for no argument, "-h" and
// "--help" (with the default library folder beside the program's folder), the banner alone for
// "--version".
TEST(Usage, AnsweredWithoutFiles) {
    // Two cuts lead from the program to the library folder: "/x/bin/fennic" gives "/x/bin", and
    // the next line keeps "/x/" and adds "lib/". This needs FENNIC_PATH to be a full path with a
    // folder above the program's own.
    const std::string bin = std::string(FENNIC_PATH).substr(0, std::string(FENNIC_PATH).rfind('/'));
    const std::string libraries = bin.substr(0, bin.rfind('/') + 1) + "lib/";
    // The first element is an empty argument list, not an empty argument. Each round gets a new
    // folder, so a file left by one form cannot be blamed on the next.
    for (const std::vector<std::string> &args :
         std::vector<std::vector<std::string>>{{}, {"-h"}, {"--help"}, {"--version"}}) {
        // The same folder serves as current folder and as TAMSKTMP, so the check at the end of the
        // round catches a work file as well as an output or a listing.
        TempDir dir;
        ToolResult r = RunTool(ToolRun{FENNIC_PATH, args, "", dir.path(), {{"TAMSKTMP", dir.path()}}, {"TAMSKLIB"}});
        const std::string shown = args.empty() ? "(none)" : args[0];
        EXPECT_EQ(r.exitCode, 0) << shown << r.output;
        EXPECT_NE(r.output.find(kBanner), std::string::npos) << r.output;
        // The test for an empty list comes first because args[0] does not exist when no argument
        // is given.
        const bool usage = args.empty() || args[0] != "--version";
        // Comparing the two truth values checks both directions: the usage line must be there for
        // three of the forms and must be absent for "--version".
        EXPECT_EQ(r.output.find("usage: fennic INPUT[, INPUT ...] [TO OUTPUT] [CONTROL ...]\n") != std::string::npos,
                  usage)
            << r.output;
        if (usage) {
            EXPECT_NE(r.output.find("from TAMSKLIB, else from " + libraries + "\n"), std::string::npos) << r.output;
            EXPECT_NE(r.output.find("docs/linker.md"), std::string::npos) << r.output;
        }
        EXPECT_TRUE(dir.List().empty()) << shown;
    }
}

TEST(ListingFile, HeaderHoldsBannerDateAndInvocation) {
    TempDir dir;
    WriteInputs(dir);
    // The third field differs from the program that is really run, and the listing is expected to
    // show it as the invoked name. PW(80) fixes the header's layout: date and time start at column
    // 80 - 32 = 48, counted from 0, and take 10 + 2 + 8 + 2 = 22 characters with their blanks, so
    // "PAGE 1" starts at column 70.
    ToolRun run{FENNIC_PATH, {"a.obj", "TO", "prog", "PW(80)"}, "/opt/t/fennic", dir.path(), {}, {}};
    ToolResult r = RunTool(run);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::string listing = dir.Read("prog.M51");
    // Banner, blanks up to PAGEWIDTH - 32, then the date, time and page number.
    std::regex header("FENNIC BANKED LINKER/LOCATER V[0-9.]+ +[0-9]{2}/[0-9]{2}/[0-9]{4}  [0-9]{2}:[0-9]{2}:[0-9]{2}  "
                      "PAGE 1\r\n\r\n\r\n");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(listing, m, header)) << listing;
    // regex_search accepts a match anywhere, so the position is checked separately: nothing may
    // come before the page header.
    EXPECT_EQ(m.position(0), 0);
    size_t firstLine = listing.find("\r\n");
    // The banner, PAGEWIDTH - 34 - 32 blanks, then 22 characters of date and time before "PAGE".
    EXPECT_EQ(listing.find("PAGE 1"), 80u - 32u + 22u);
    EXPECT_NE(firstLine, std::string::npos);
    // The line end in front tells this second banner, which belongs to the listing's text, from
    // the one in the page header, which has nothing before it.
    EXPECT_NE(listing.find("\r\nFENNIC BANKED LINKER/LOCATER V"), std::string::npos);
    // The invocation is the echoed form, not the raw arguments: they are joined by blanks and
    // "PW(80)" gets a blank before its parenthesis. The two empty lines after it are part of the
    // expected text.
    EXPECT_NE(listing.find(", INVOKED BY:\r\n/opt/t/fennic a.obj TO prog PW (80)\r\n\r\n\r\n"), std::string::npos)
        << listing;
    EXPECT_NE(listing.find(kClean.substr(1, kClean.size() - 2) + "\r\n"), std::string::npos) << listing;
    // Goes through the complete listing, since a single line written with a bare LF would escape
    // the searches above.
    for (size_t i = 0; i < listing.size(); ++i) {
        if (listing[i] == '\n') {
            EXPECT_EQ(listing[i - 1], '\r') << "at " << i;
        }
    }
}

// Names with '\\' or '/' and in any letter case find the file.
TEST(InputNames, BothSeparatorsAndCaseBlindComponents) {
    TempDir dir;
    ASSERT_EQ(::mkdir(dir.File("Sub").c_str(), 0700), 0);
    dir.Write("Sub/a.obj", omfbytes::Text(omfbytes::Module("A")));
    // Both inputs are spellings of the one file Sub/a.obj. Warning 7 for the second is therefore
    // the proof that both were found and read, and it makes the expected exit code 1 instead of 0.
    // The message repeats the name as typed, "sub/a.OBJ".
    ToolRun run{FENNIC_PATH, {"SUB\\A.OBJ,sub/a.OBJ", "TO", "Sub\\prog"}, "", dir.path(), {}, {}};
    ToolResult r = RunTool(run);
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find("\n*** WARNING L7: MODULE NAME NOT UNIQUE\n    MODULE:  sub/a.OBJ (A)\n"),
              std::string::npos)
        << r.output;
    // The output name uses a backslash, which is an ordinary character in a POSIX file name. The
    // listing appearing inside Sub shows that the linker took it as a separator.
    EXPECT_TRUE(dir.Exists("Sub/prog.M51"));
}

// A fatal error leaves no output, and an earlier listing of the same name is untouched.
TEST(ListingFile, FatalErrorLeavesEarlierListingUntouched) {
    TempDir dir;
    WriteInputs(dir);
    // This is the name the listing would get from "TO prog", so a linker that opened its listing
    // under the final name would destroy this text.
    dir.Write("prog.M51", "earlier listing");
    ToolRun run{FENNIC_PATH, {"a.obj,bad.obj", "TO", "prog"}, "", dir.path(), {}, {}};
    // The run description holds only names, so the file may still be written here, as long as it
    // exists before RunTool. A header alone is not a complete module, and the run must end as
    // fatal, with exit code 3.
    dir.Write("bad.obj", omfbytes::Text(omfbytes::Header("BAD")));
    ToolResult r = RunTool(run);
    EXPECT_EQ(r.exitCode, 3) << r.output;
    EXPECT_EQ(dir.Read("prog.M51"), "earlier listing");
    // Outputs in progress have names that start with a dot and the output's name, such as
    // ".prog.M51." and more. None of them may remain after the failure.
    EXPECT_FALSE(HasFileStarting(dir, ".prog"));
}

// The outputs of a run go in place together or not at all. A map listing whose name is a folder
// ends the run before its summary with fatal error 212 naming it (the warnings printed once), and
// the earlier module of the output name is not replaced.
TEST(OutputFiles, MapNamedLikeAFolderReplacesNothing) {
    TempDir dir, tmp;
    WriteInputs(dir);
    dir.Write("prog", "earlier module");
    // A folder under the listing's name cannot be replaced by a file, which makes putting the
    // listing in place fail even when the tests run with full rights, where a read-only file might
    // not.
    ASSERT_EQ(::mkdir(dir.File("prog.M51").c_str(), 0700), 0);
    // Naming a.obj twice raises warning 7 once. The test needs a warning to see that ending the
    // run this way does not print the messages again.
    ToolRun run{FENNIC_PATH, {"a.obj,a.obj", "TO", "prog"}, "", dir.path(), {{"TAMSKTMP", tmp.path()}}, {}};
    ToolResult r = RunTool(run);
    EXPECT_EQ(r.exitCode, 3) << r.output;
    EXPECT_NE(r.output.find(Fatal(212, "I/O ERROR ON LISTING FILE:")), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("    FILE: prog.M51\n"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("LINK/LOCATE RUN COMPLETE"), std::string::npos) << r.output;
    const size_t warning = r.output.find("*** WARNING L7:");
    EXPECT_NE(warning, std::string::npos) << r.output;
    // The search resumes one character behind the first hit, so it can find only a second copy of
    // the warning.
    EXPECT_EQ(r.output.find("*** WARNING L7:", warning + 1), std::string::npos) << "printed twice:\n" << r.output;
    // The module itself linked without trouble, so the old content shows that it was held back
    // until the listing could be put in place too.
    EXPECT_EQ(dir.Read("prog"), "earlier module");
    EXPECT_FALSE(HasFileStarting(dir, ".prog"));
}

// A register file whose name is a folder: fatal error 213 naming it, and no module is written.
TEST(OutputFiles, RegfileNamedLikeAFolder) {
    TempDir dir, tmp;
    WriteInputs(dir);
    ASSERT_EQ(::mkdir(dir.File("prog.reg").c_str(), 0700), 0);
    ToolRun run{FENNIC_PATH, {"a.obj", "TO", "prog", "REGFILE(prog.reg)"}, "", dir.path(), {{"TAMSKTMP", tmp.path()}},
                {}};
    ToolResult r = RunTool(run);
    EXPECT_EQ(r.exitCode, 3) << r.output;
    EXPECT_NE(r.output.find(Fatal(213, "I/O ERROR ON WORK FILE:")), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("    FILE: prog.reg\n"), std::string::npos) << r.output;
    // There was no earlier "prog" here, so the failure must leave neither module nor listing,
    // although only the register file was at fault.
    EXPECT_FALSE(dir.Exists("prog"));
    EXPECT_FALSE(dir.Exists("prog.M51"));
    EXPECT_FALSE(HasFileStarting(dir, ".prog"));
}

// Ctrl-C while an input blocks: "*** JOB ABORTED ***", exit code 3, no work file, no partial output.
TEST(Abort, CtrlCRemovesWorkFileAndPartialOutputs) {
    TempDir dir, tmp;
    WriteInputs(dir);
    // Opening a FIFO for reading blocks until some process opens it for writing, and none does
    // here. The run thus stops at a known place, after a.obj, with its files already made.
    std::string fifo = dir.File("pipe.obj");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ToolRun run{FENNIC_PATH, {"a.obj,pipe.obj", "TO", "prog"}, "", dir.path(), {{"TAMSKTMP", tmp.path()}}, {}};
    int readFd = -1;
    // StartTool returns while the linker is still running, which leaves time for the signal;
    // FinishTool later waits for the end and collects the output through readFd.
    pid_t pid = testsupport::StartTool(run, &readFd);
    // The run blocks opening the pipe once the listing and the work file exist.
    for (int i = 0; i < 3000 && tmp.List().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The wait above is at most 3000 times 10 ms, about 30 seconds, and ends as soon as a work
    // file appears. Without that file the later check for its removal would prove nothing.
    ASSERT_FALSE(tmp.List().empty()) << "no work file was made";
    // The unfinished listing must be seen now, or its absence after the abort would be no sign of
    // a cleanup.
    EXPECT_TRUE(HasFileStarting(dir, ".prog.M51."));
    // The work file can appear shortly before the run reaches the pipe; the pause lets it get to
    // the blocking open before the signal is sent.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ::kill(pid, SIGINT);
    ToolResult r = testsupport::FinishTool(pid, readFd);
    // An exit code of 3 means that the program handled the signal and ended by itself; the default
    // action of SIGINT would kill it before it could remove anything.
    EXPECT_EQ(r.exitCode, 3) << r.output;
    EXPECT_NE(r.output.find("\n*** JOB ABORTED ***\n"), std::string::npos) << r.output;
    EXPECT_TRUE(tmp.List().empty());
    EXPECT_FALSE(HasFileStarting(dir, ".prog"));
    EXPECT_FALSE(dir.Exists("prog.M51"));
}

// The work file goes to TAMSKTMP, else TMP, else the current folder, and never outlives the run.
TEST(WorkFile, FolderFromEnvironment) {
    struct Case {
        bool tamsktmp, tmpvar;
    };
    // The first case sets both variables to different folders and so shows that TAMSKTMP wins over
    // TMP. The second leaves only TMP, and the third leaves neither, so the current folder is
    // used.
    for (Case c : {Case{true, true}, Case{false, true}, Case{false, false}}) {
        TempDir dir, first, second;
        WriteInputs(dir);
        std::string fifo = dir.File("pipe.obj");
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        // The pipe is the only input, so the run blocks with its work file in place and the folder
        // can be examined. Both variables are named in the last list because a value from the
        // tester's own environment would spoil the cases that do without them.
        ToolRun run{FENNIC_PATH, {"pipe.obj"}, "", dir.path(), {}, {"TAMSKTMP", "TMP"}};
        if (c.tamsktmp) run.env.push_back({"TAMSKTMP", first.path()});
        if (c.tmpvar) run.env.push_back({"TMP", second.path()});
        // Picks the expected folder in the same order as the linker should: first for TAMSKTMP,
        // second for TMP, else the run's current folder.
        const TempDir &where = c.tamsktmp ? first : c.tmpvar ? second : dir;
        int readFd = -1;
        pid_t pid = testsupport::StartTool(run, &readFd);
        bool seen = false;
        for (int i = 0; i < 3000 && !seen; ++i) {
            seen = HasFileStarting(where, "__FENNIC_");
            if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // This is EXPECT and not ASSERT on purpose of control flow: leaving the test here would
        // skip the kill and the wait below, and the linker would stay blocked on the pipe.
        EXPECT_TRUE(seen) << c.tamsktmp << c.tmpvar;
        if (seen) {
            for (const std::string &name : where.List()) {
                struct stat st;
                // The folder may also hold the inputs and the pipe, so only names with the work
                // file's prefix are examined.
                if (name.rfind("__FENNIC_", 0) == 0 && ::stat(where.File(name).c_str(), &st) == 0) {
                    // The mask removes the file type from st_mode and leaves the permission bits:
                    // only the owner may read and write the work file.
                    EXPECT_EQ(st.st_mode & 0777, 0600u);
                }
            }
        }
        ::kill(pid, SIGINT);
        // The run must have ended before the folder is looked at again, since the linker removes
        // the file while it handles the signal. Exit code and message are left to the Ctrl-C test.
        testsupport::FinishTool(pid, readFd);
        EXPECT_FALSE(HasFileStarting(where, "__FENNIC_"));
    }
}

} // namespace

// The build runner over fake tools: what each tool is given, how its output and exit status are
// judged, the link command file and the linker's outputs.
#include "core/link_file.h"
#include "core/main_frame.h"
#include "tests/test_support.h"

#include <sys/stat.h>

namespace touchtool {
namespace {

using test::WriteFile;

// A fake tool: records its arguments (one per line, then "--") in tools/calls.log, then runs
// `body` (a shell fragment).
void WriteTool(const std::string &toolFolder, const std::string &name, const std::string &body) {
    std::string path = JoinPath(toolFolder, name);
    // The quoted "$@" keeps an argument with spaces on one line, so the log shows where each
    // argument ends. Logging comes before `body`, so a call is recorded even when the body exits
    // early or kills the shell.
    WriteFile(path,
              "#!/bin/sh\nfor a in \"$0\" \"$@\"; do echo \"$a\" >> \"$ZADERORE/calls.log\"; done\n"
              "echo \"cwd=$(pwd) lib=$TAMSKLIB\" >> \"$ZADERORE/calls.log\"\necho -- >> \"$ZADERORE/calls.log\"\n" +
                  body + "\n");
    ::chmod(path.c_str(), 0755);
}

const char *const kCleanCompile = "echo 'TAMSK COMPILER V1.00 - SN: 1'; echo 'COPYRIGHT CALVANE'; "
                                  "echo; echo 'TAMSK COMPILATION COMPLETE.  0 WARNING(S),  0 ERROR(S)'";
// The linker has to leave both files behind, since the runner renames them to the project's output
// name afterwards.
const char *const kCleanLink =
    "touch _output_ _output_.m51; echo 'LINK/LOCATE RUN COMPLETE.  0 WARNING(S),  0 ERROR(S)'";
const char *const kCleanHex = "touch \"$1.hex\"; echo 'HEX CONVERSION COMPLETE.  0 WARNING(S),  0 ERROR(S)'";

// Each value sits on one line with both its tags, because the tag reader does not find a value
// whose closing tag is on a later line. RomSize 2 goes with the ROM(LARGE) that the tests expect,
// and memory models 0 and 1 with SMALL and COMPACT.
std::string Project(const std::string &outputDirectory, int memoryModel) {
    return "<?xml version=\"1.0\"?>\n<Project>\n<Target>\n<OutputDirectory>" + outputDirectory +
           "</OutputDirectory>\n<ListingPath>.\\Listings\\</ListingPath>\n<OutputName>touch</OutputName>\n"
           "<MemoryModel>" +
           std::to_string(memoryModel) +
           "</MemoryModel>\n<RomSize>2</RomSize>\n<Files>\n</Files>\n</Target>\n</Project>\n";
}

class BuildRunner : public ::testing::Test {
  protected:
    void SetUp() override {
        frame.outputWindow = &output;
        WriteFile(project + "/main.c", "void main(void) {}\n");
        WriteFile(project + "/start.ombra", "END\n");
        WriteFile(project + "/touch.lmproj", Project(".\\", 0));
        WriteFile(project + "/touch.lnp",
                  "\"main.obj\",\r\n\"start.obj\" \r\nTO \"touch\" \r\nPRINT(\".\\touch.m51\") RAMSIZE(256)\r\n");
        // The four tools start out clean. A test that needs another behaviour writes the tool
        // again under the same name, or deletes it.
        WriteTool(tools, "jvAsm", "echo 'ASSEMBLY COMPLETE.  0 WARNING(S),  0 ERROR(S)'");
        WriteTool(tools, "jvCmp", kCleanCompile);
        WriteTool(tools, "jvFen", kCleanLink);
        WriteTool(tools, "jvHexo", kCleanHex);
    }
    // The log grows over all builds of a test, so a second build's calls follow those of the
    // first.
    std::string Calls() {
        std::string log;
        ReadWholeFile(tools + "/calls.log", log);
        return log;
    }
    test::TempFolder dir;
    // Project and tools are sibling folders, which is why a tool started in the project sees its
    // own folder as ../T.
    std::string project = dir / "P";
    std::string tools = dir / "T";
    CChipInfo info;
    CTextTable texts;
    test::RecordingUi ui;
    test::RecordingOutput output;
    CMainFrame frame{info, texts, ui, dir.path()};
};

TEST_F(BuildRunner, CleanBuildRunsEveryStageWithItsArguments) {
    std::string name;
    ASSERT_TRUE(frame.Build(project, tools, &name)) << output.Text();
    EXPECT_EQ(name, "touch");
    std::string calls = Calls();
    // The tools get their folder, and themselves, relative to where they run.
    std::string lib = "lib=../T";
    // The control words arrive as one argument: the log has "SET (SMALL) DEBUG EP" on a single
    // line.
    EXPECT_NE(calls.find("../T/jvAsm\nstart.ombra\nSET (SMALL) DEBUG EP\ncwd=" + project + " " + lib),
              std::string::npos)
        << calls;
    EXPECT_NE(calls.find("../T/jvCmp\nmain.c\nSMALL ROM(LARGE) OPTIMIZE (6, SPEED) BROWSE DEBUG OBJECTEXTEND\n"),
              std::string::npos);
    // The runner joins the lines of touch.lnp into one argument, puts the library in front and
    // replaces the output name by _output_, both behind TO and in the PRINT path.
    EXPECT_NE(
        calls.find("../T/jvFen\n\"../T"
                   "/jv51.lib\",\"main.obj\",\"start.obj\" TO \"_output_\" PRINT(\".\\_output_.m51\") RAMSIZE(256)\n"),
        std::string::npos)
        << calls;
    // The converter is given the final name, so the linker's output must have been renamed before
    // this stage.
    EXPECT_NE(calls.find("../T/jvHexo\ntouch\ncwd="), std::string::npos);
    EXPECT_TRUE(IsRegularFile(project + "/touch"));
    EXPECT_TRUE(IsRegularFile(project + "/touch.M51"));
    EXPECT_FALSE(IsRegularFile(project + "/_output_"));
    EXPECT_FALSE(IsRegularFile(project + "/_output_.m51"));
    std::vector<std::pair<int, std::string>> expected = {{0, "assembling start.ombra ..."},
                                                         {2, "Done."},
                                                         {0, "compiling main.c ..."},
                                                         {2, "Done."},
                                                         {0, "linking ..."},
                                                         {2, "Done."},
                                                         {0, "generating hex file ..."},
                                                         {2, "Done."}};
    // The number in each pair is the kind of line: 0 announces a stage and 2 reports normal
    // progress. Comparing the whole list also fixes the order of the stages.
    EXPECT_EQ(output.lines, expected);
    EXPECT_EQ(::getenv("ZADERORE"), nullptr); // set for the tools only
}

TEST_F(BuildRunner, CompactModelWords) {
    WriteFile(project + "/touch.lmproj", Project(".\\", 1));
    ASSERT_TRUE(frame.Build(project, tools, nullptr));
    std::string calls = Calls();
    EXPECT_NE(calls.find("\nSET (COMPACT) DEBUG EP\n"), std::string::npos);
    EXPECT_NE(calls.find("\nCOMPACT ROM(LARGE) OPTIMIZE (6, SPEED) BROWSE DEBUG OBJECTEXTEND\n"), std::string::npos);
    // Model 3 is refused with a project file error. The rfind from position 0 checks that the
    // message begins with this text and leaves its end open.
    WriteFile(project + "/touch.lmproj", Project(".\\", 3));
    EXPECT_FALSE(frame.Build(project, tools, nullptr));
    EXPECT_EQ(output.lines.back().second.rfind("project file error ... memory model or ROM size 3", 0), 0u);
}

struct ToolOutcome {
    const char *name;
    std::string compiler;                           // the fake compiler's body
    bool builds;                                    // the build succeeds
    std::vector<std::pair<int, std::string>> shown; // lines of the compile run, in order
};

class CompilerOutcome : public BuildRunner, public ::testing::WithParamInterface<ToolOutcome> {};

// The build must go on to the linker exactly when the compile run counts as good, whatever mix of
// output lines and exit status the compiler gives.
TEST_P(CompilerOutcome, IsJudgedByItsLinesAndItsExitStatus) {
    const ToolOutcome &c = GetParam();
    WriteTool(tools, "jvCmp", c.compiler);
    EXPECT_EQ(frame.Build(project, tools, nullptr), c.builds) << output.Text();
    std::vector<std::pair<int, std::string>> compileLines;
    bool inCompile = false;
    // Keeps the lines between the compiler's and the linker's announcements. A failed compile
    // never gets to "linking ...", so then everything up to the end is kept.
    for (const auto &line : output.lines) {
        if (line.second == "compiling main.c ...")
            inCompile = true;
        else if (line.second == "linking ...")
            inCompile = false;
        else if (inCompile)
            compileLines.push_back(line);
    }
    EXPECT_EQ(compileLines, c.shown);
    EXPECT_EQ(Calls().find("jvFen") != std::string::npos, c.builds);
}

// Exit status 1 with nothing but warnings still builds, and the hidden warning leaves no line at
// all, not even "Done.". An error line fails the build even with exit status 0, as in
// PathsRemoved, and status 3 fails it without one. The first error line is shown in capitals and
// the lines after it as they came. Kind 4 marks error output; kind 5 marks a fatal error line, a
// bad exit status or a signal.
INSTANTIATE_TEST_SUITE_P(
    Cases, CompilerOutcome,
    ::testing::Values(
        ToolOutcome{"Clean", kCleanCompile, true, {{2, "Done."}}},
        ToolOutcome{"WarningsHidden", "echo 'MAIN.C(3): *** WARNING C280: unused'; exit 1", true, {}},
        ToolOutcome{"FatalReportWithExit3",
                    "echo 'TAMSK FATAL-ERROR -'; echo '  ERROR:  UNKNOWN CONTROL'; exit 3",
                    false,
                    {{5, "jvCmp ended with exit status 3"}}},
        ToolOutcome{"ErrorLineAndEverythingAfter",
                    "echo 'main.c(2): *** ERROR C141: syntax'; echo 'second *** ERROR'; echo 'TAMSK COMPILATION "
                    "COMPLETE.  0 WARNING(S),  2 ERROR(S)'; exit 2",
                    false,
                    {{4, "MAIN.C(2): *** ERROR C141: SYNTAX"},
                     {4, "second *** ERROR"},
                     {4, "TAMSK COMPILATION COMPLETE.  0 WARNING(S),  2 ERROR(S)"},
                     {5, "jvCmp ended with exit status 2"}}},
        ToolOutcome{"FatalErrorLine",
                    "echo '*** FATAL ERROR 210: CANNOT OPEN'; exit 1",
                    false,
                    {{5, "*** FATAL ERROR 210: CANNOT OPEN"}}},
        ToolOutcome{"Signal", "kill -9 $$", false, {{5, "jvCmp was ended by signal 9"}}},
        ToolOutcome{"PathsRemoved", "echo \"$(pwd)/MAIN.C: *** ERROR C1\"", false, {{4, "/MAIN.C: *** ERROR C1"}}}),
    [](const auto &param) { return param.param.name; });

TEST_F(BuildRunner, LongOutputIsReadToItsEnd) {
    // The 300 lines come to about 17 KB and the script ends with status 0, so the error in the
    // very last line is the only sign of failure. Stopping after a first read would miss it.
    WriteTool(
        tools, "jvCmp",
        "i=0; while [ $i -lt 300 ]; do echo 'line of some length to fill the pipe beyond one read ....'; i=$((i+1)); "
        "done; echo 'main.c: *** ERROR at the end'");
    EXPECT_FALSE(frame.Build(project, tools, nullptr));
    EXPECT_TRUE(output.Has(4, "MAIN.C: *** ERROR AT THE END"));
    EXPECT_EQ(frame.errorCount, 1);
}

TEST_F(BuildRunner, DebugModeShowsCommandLinesEveryLineAndPercentSigns) {
    // V_DEBUG in the language file switches the debug output on, so the texts have to be loaded
    // before the build.
    WriteFile(dir / "Palmora.xml", "<text><SENTENSE id=\"V_DEBUG\"><VALUE Lang=\"en\">2020</VALUE></SENTENSE></text>");
    texts.Load(dir / "Palmora.xml");
    // The percent sign would be garbled if a line were ever used as a format string.
    WriteTool(tools, "jvCmp", std::string(kCleanCompile) + "; echo '100% done'; echo 'main.c: *** WARNING 1'");
    ASSERT_TRUE(frame.Build(project, tools, nullptr));
    // The command line is shown with the tool's full path, although the tool itself is started by
    // a relative one.
    std::string cmd =
        "\"" + tools + "/jvCmp\" \"main.c\" SMALL ROM(LARGE) OPTIMIZE (6, SPEED) BROWSE DEBUG OBJECTEXTEND";
    EXPECT_TRUE(output.Has(1, cmd));
    EXPECT_TRUE(output.Has(2, "TAMSK COMPILATION COMPLETE.  0 WARNING(S),  0 ERROR(S)"));
    EXPECT_TRUE(output.Has(2, "100% DONE"));
    EXPECT_TRUE(output.Has(3, "MAIN.C: *** WARNING 1"));
    for (const auto &line : output.lines) EXPECT_EQ(line.second.find("COPYRIGHT"), std::string::npos);
    EXPECT_EQ(output.Text().find("- SN:"), std::string::npos);
}

TEST_F(BuildRunner, MissingHexConverterFailsWithTheLaunchMessage) {
    ::unlink((tools + "/jvHexo").c_str());
    EXPECT_FALSE(frame.Build(project, tools, nullptr));
    // The number is the system's error code in eight digits; 2 is ENOENT, a file that does not
    // exist. The command that failed follows as a line of its own.
    EXPECT_TRUE(output.Has(4, "Launch application Failed with Error: 00000002"));
    EXPECT_TRUE(output.Has(4, "\"" + tools + "/jvHexo\" \"touch\" "));
}

TEST_F(BuildRunner, ToolPastTheTimeLimitIsAnError) {
    WriteTool(tools, "jvAsm", "sleep 20");
    // One second against a tool that sleeps for 20 reaches the limit without slowing the test run.
    frame.toolTimeLimitSeconds = 1;
    EXPECT_FALSE(frame.Build(project, tools, nullptr));
    EXPECT_TRUE(output.Has(5, "jvAsm was stopped after the time limit of 1 seconds"));
}

TEST_F(BuildRunner, ObjectFolderForm) {
    WriteFile(project + "/touch.lmproj", Project(".\\Objects\\", 0));
    ::unlink((project + "/touch.lnp").c_str());
    // With an object folder in the project file, the link file is looked for there and no longer
    // beside the sources.
    WriteFile(project + "/Objects/touch.lnp",
              "\".\\Objects\\main.obj\",\r\n\".\\Objects\\start.obj\" \r\nTO \".\\Objects\\touch\" \r\n"
              "PRINT(\".\\Listings\\touch.m51\")\r\n");
    ::mkdir((project + "/Listings").c_str(), 0755);
    // This compiler leaves its object and listing in the project folder where it runs; the checks
    // below expect the runner to have moved them to Objects and Listings.
    WriteTool(tools, "jvCmp", std::string("touch MAIN.OBJ MAIN.LST; ") + kCleanCompile);
    WriteTool(tools, "jvFen", "touch Objects/_output_ Listings/_output_.m51; echo '0 ERROR(S)'");
    std::string name;
    ASSERT_TRUE(frame.Build(project, tools, &name)) << output.Text();
    EXPECT_EQ(name, "touch");
    EXPECT_EQ(frame.objectsBesideSources, 0);
    EXPECT_EQ(frame.objectFolder, "/Objects/");
    EXPECT_TRUE(IsRegularFile(project + "/Objects/MAIN.OBJ"));
    EXPECT_TRUE(IsRegularFile(project + "/Listings/MAIN.LST"));
    EXPECT_TRUE(IsRegularFile(project + "/Objects/touch"));
    EXPECT_TRUE(IsRegularFile(project + "/Listings/touch.M51"));
    EXPECT_FALSE(IsRegularFile(project + "/Objects/_output_"));
    std::string calls = Calls();
    // The linker still gets the backslash paths of the link file, while the hex converter is given
    // ./Objects/touch with forward slashes.
    EXPECT_NE(calls.find("TO \".\\Objects\\_output_\" PRINT(\".\\Listings\\_output_.m51\")\n"), std::string::npos)
        << calls;
    EXPECT_NE(calls.find("/jvHexo\n./Objects/touch\n"), std::string::npos);
}

TEST_F(BuildRunner, OnlyTheOutputNameIsReplaced) {
    // The output name "main" is also part of an input name: only the name behind TO changes.
    WriteFile(project + "/touch.lnp", "\"main.obj\" \r\nTO \"main\"\r\nPRINT(\"main.m51\")\r\n");
    WriteTool(tools, "jvFen", kCleanLink);
    std::string name;
    ASSERT_TRUE(frame.Build(project, tools, &name)) << output.Text();
    EXPECT_EQ(name, "main");
    // Line ends are dropped with nothing put in their place. There is no blank after "main" in the
    // link file, so PRINT follows the closing quote directly.
    EXPECT_NE(Calls().find("\",\"main.obj\" TO \"_output_\"PRINT(\"_output_.m51\")\n"), std::string::npos) << Calls();
}

TEST_F(BuildRunner, LinkFileErrors) {
    // Without a TO line there is no output name to replace, so the build fails on the link file.
    WriteFile(project + "/touch.lnp", "\"main.obj\"\r\n");
    EXPECT_FALSE(frame.Build(project, tools, nullptr));
    EXPECT_TRUE(output.Has(0, "lnp file error ..."));
    ::unlink((project + "/touch.lmproj").c_str());
    EXPECT_FALSE(frame.Build(project, tools, nullptr));
    EXPECT_TRUE(output.Has(0, "project file error ..."));
}

TEST_F(BuildRunner, MissingLinkerOutputIsAnOutputFileError) {
    // The linker reports no errors but leaves no map file, so success depends on its files as well
    // as on its words. The _output_ it did write must not remain.
    WriteTool(tools, "jvFen", "touch _output_; echo '0 ERROR(S)'");
    EXPECT_FALSE(frame.Build(project, tools, nullptr));
    EXPECT_TRUE(output.Has(0, "output file error ..."));
    EXPECT_FALSE(IsRegularFile(project + "/_output_"));
}

// The project folder's preparation adds the object (tkcore_e2e builds an exported project with it).
TEST_F(BuildRunner, IicObjectGoesBeforeTheToLine) {
    ASSERT_TRUE(frame.AddIicModuleToLinkFile(project));
    // The former last input gets a comma in place of its trailing blank, and the new object takes
    // over that blank before the TO line. The rest of the file stays as it was.
    EXPECT_EQ(
        test::ReadFile(project + "/touch.lnp"),
        "\"main.obj\",\r\n\"start.obj\",\r\n\"iic.obj\" \r\nTO \"touch\" \r\nPRINT(\".\\touch.m51\") RAMSIZE(256)\r\n");
}

// A closing tag on the next line, a missing tag and a missing file all count as not found: the
// text reader then returns "jorv_error" and the number reader the default it was given.
TEST(ProjectTags, ValuesBetweenTagsOnOneLine) {
    test::TempFolder dir;
    WriteFile(dir / "p.lmproj", "<a><OutputName>x</OutputName>\n<MemoryModel>2z</MemoryModel>\n<ListingPath>.\\\n"
                                "</ListingPath>\n");
    EXPECT_EQ(GetProjectTagText(dir / "p.lmproj", "<OutputName>", "</OutputName>"), "x");
    // Reading a number stops at the first character that is not a digit, so "2z" gives 2 and not
    // the default 0.
    EXPECT_EQ(GetProjectTagInt(dir / "p.lmproj", "<MemoryModel>", "</MemoryModel>", 0), 2);
    EXPECT_EQ(GetProjectTagText(dir / "p.lmproj", "<ListingPath>", "</ListingPath>"), "jorv_error");
    EXPECT_EQ(GetProjectTagInt(dir / "p.lmproj", "<RomSize>", "</RomSize>", 2), 2);
    EXPECT_EQ(GetProjectTagText(dir / "missing", "<a>", "</a>"), "jorv_error");
}

} // namespace
} // namespace touchtool

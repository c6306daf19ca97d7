// rq36host from the driver folder the build assembles, as a user runs it: the identification
// commands and the IDE's road into debugging and out of it, on rq36sim.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <thread>
#include <utility>

#include "tool_runner.h"

namespace {

using testsupport::FinishTool;
using testsupport::RunTool;
using testsupport::StartTool;
using testsupport::TempDir;
using testsupport::ToolResult;
using testsupport::ToolRun;

// A program for RQ36F16: a jump to 0x40 and a loop there.
constexpr const char *kProgramHex = ":03000000020040BB\n:0400400080FE00003E\n:00000001FF\n";

// rq36host of a driver folder (the assembled one unless another is named) with the chip (none: no
// --chip) and the project "prog" of the folder.
ToolResult Host(const TempDir &dir, const std::vector<std::string> &args, const std::string &answers = "",
                const char *chip = "RQ36F16", const std::string &driverFolder = RQ36_DRIVER_FOLDER) {
    ToolRun run;
    run.program = driverFolder + "/rq36host";
    run.args = {"--driver", driverFolder + "/RQ36Dll.so", "--project", dir.File("prog")};
    if (chip) run.args.insert(run.args.begin(), {"--chip", chip});
    run.args.insert(run.args.end(), args.begin(), args.end());
    run.workDir = dir.path();
    run.unsetEnv = {"RQ36_BOARD", "RQ36_DEBUG_OUTPUT"};
    run.env = {{"RQ36_UI", "none"}}; // headless: notices instead of dialogs
    if (!answers.empty()) run.env.push_back({"RQ36_NOTICE_ANSWERS", answers});
    return RunTool(run);
}

bool Has(const ToolResult &r, const std::string &line) { return r.output.find(line + "\n") != std::string::npos; }

// The number of lines that begin with the text.
int CountLines(const std::string &output, const std::string &start) {
    std::istringstream lines(output);
    int n = 0;
    for (std::string line; std::getline(lines, line);) n += line.compare(0, start.size(), start) == 0;
    return n;
}

// A child whose output is read as it comes: up to a line that begins with a text, then to its end.
struct Child {
    pid_t pid = -1;
    int fd = -1;
    std::string output;

    explicit Child(const ToolRun &run) { pid = StartTool(run, &fd); }
    // Reads until a line begins with the text (false when the output ends first).
    bool ReadUntil(const std::string &start) {
        for (;;) {
            for (size_t at = 0; (at = output.find(start, at)) != std::string::npos; ++at)
                if (at == 0 || output[at - 1] == '\n') return true;
            char buffer[512];
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n <= 0) return false;
            output.append(buffer, static_cast<size_t>(n));
        }
    }
    ToolResult Finish() {
        ToolResult r = FinishTool(pid, fd);
        r.output = output + r.output;
        return r;
    }
};

// The simulated board of a chip on the folder's socket "board", of a kind (hid, scsi), with its
// faults; running once it has said "ready".
ToolRun Simulator(const TempDir &dir, const std::string &chip, const std::vector<std::string> &faults = {},
                  const std::string &kind = "hid") {
    ToolRun run;
    run.program = std::string(RQ36_DRIVER_FOLDER) + "/rq36sim";
    run.args = {"--driver-dir", RQ36_DRIVER_FOLDER, "--chip", chip, "--socket", dir.File("board"), "--kind", kind};
    for (const std::string &fault : faults) run.args.insert(run.args.end(), {"--inject", fault});
    run.workDir = dir.path();
    return run;
}

// A program of the driver folder (rq36host, rq36probe) run on the folder's simulated board,
// headless; the board's request log goes to "sim.log" when the board was started with it.
ToolResult OnBoard(const TempDir &dir, const std::string &program, const std::vector<std::string> &args) {
    ToolRun run;
    run.program = std::string(RQ36_DRIVER_FOLDER) + "/" + program;
    run.args = args;
    run.workDir = dir.path();
    run.unsetEnv = {"RQ36_DEBUG_OUTPUT"};
    run.env = {{"RQ36_UI", "none"}, {"RQ36_BOARD", "sim:" + dir.File("board")}};
    return RunTool(run);
}

// The flash of the folder's simulated board, read by rq36probe (empty when the read fails).
std::string ReadFlash(const TempDir &dir, const std::string &chip) {
    ToolResult r = OnBoard(dir, "rq36probe", {"read", chip, "--out", dir.File("flash.bin")});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    return r.exitCode == 0 ? dir.Read("flash.bin") : std::string();
}

// rq36sim and rq36probe of the driver folder find the folder beside themselves without
// --driver-dir, wherever they are started from: the board comes up and the probe reads its chip ID.
TEST(DriverFolder, ItsProgramsFindTheFolderBesideThemselves) {
    TempDir dir;
    ToolRun sim;
    sim.program = std::string(RQ36_DRIVER_FOLDER) + "/rq36sim";
    sim.args = {"--chip", "RQ36F16", "--socket", dir.File("board")};
    sim.workDir = dir.path();
    Child board(sim);
    ASSERT_TRUE(board.ReadUntil("ready")) << board.output;
    ToolRun probe;
    probe.program = std::string(RQ36_DRIVER_FOLDER) + "/rq36probe";
    probe.workDir = dir.path();
    probe.env = {{"RQ36_BOARD", "sim:" + dir.File("board")}};
    for (const auto &[args, line] : std::vector<std::pair<std::vector<std::string>, std::string>>{
             {{"chips"}, "RQ36F16 id=0x3616A0\n"}, {{"readid", "RQ36F16"}, "id=0x3616A0\n"}}) {
        probe.args = args;
        ToolResult r = RunTool(probe);
        EXPECT_EQ(r.exitCode, 0) << r.output;
        EXPECT_NE(r.output.find(line), std::string::npos) << r.output;
    }
    kill(board.pid, SIGTERM);
    board.Finish();
}

TEST(Rq36Host, NamesTheChipsAndTheVersion) {
    TempDir dir;
    ToolResult r = Host(dir, {"chips", "version"});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    for (const char *line :
         {"CHIP RQ36F16", "CHIP RQ36F64", "CHIP RQ36KA1100", "RESULT chips 1", "RESULT version 1.00"})
        EXPECT_TRUE(Has(r, line)) << line << "\n" << r.output;
}

// The chip list a host gets tells each chip whose two chip IDs differ (here RQ36F16's chip list
// entry beside its option file), naming both lines.
TEST(Rq36Host, AListedChipWhoseTwoChipIdsDifferIsTold) {
    TempDir dir;
    const std::string folder = dir.File("driver");
    std::filesystem::create_directory(folder);
    for (const char *part : {"RQ36Dll.so", "tin"})
        std::filesystem::copy(std::string(RQ36_DRIVER_FOLDER) + "/" + part, folder + "/" + part,
                              std::filesystem::copy_options::recursive);
    std::string list = testsupport::ReadFile(std::string(RQ36_DRIVER_FOLDER) + "/ChipInfo.xml");
    const std::string stated = "<Default>3616A0</Default>";
    const size_t at = list.find(stated);
    ASSERT_NE(at, std::string::npos);
    list.replace(at, stated.size(), "<Default>3617A0</Default>");
    dir.Write("driver/ChipInfo.xml", list);
    const std::string line = std::to_string(1 + std::count(list.begin(), list.begin() + static_cast<long>(at), '\n'));

    ToolResult r = Host(dir, {"--driver", folder + "/RQ36Dll.so", "chips"}, "", nullptr);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(Has(r, "CHIP RQ36F16")) << r.output;
    EXPECT_TRUE(Has(r, "RESULT chips 1")) << r.output;
    EXPECT_TRUE(Has(r, "RQ36 NOTICE: " + folder + "/ChipInfo.xml:" + line +
                           ": the chip ID of RQ36F16 is 3617A0 here (InsideID Default) but 3616A0 at " + folder +
                           "/tin/Option/RQ36F16.tin:32 ([CHIP_ID])"))
        << r.output;
    EXPECT_EQ(CountLines(r.output, "RQ36 NOTICE: "), 1) << r.output;
}

// The version is the driver folder's: no chip is needed to ask for it.
TEST(Rq36Host, TellsTheVersionWithoutAChip) {
    TempDir dir;
    ToolResult r = Host(dir, {"version"}, "", nullptr);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(Has(r, "RESULT version 1.00")) << r.output;
    EXPECT_EQ(r.output.find("NOTICE"), std::string::npos) << r.output;
}

// uninit's connection-lost message is the session's normal end: END, not the LOST of a failed link.
TEST(Rq36Host, StartsAndEndsADebuggingSessionOnTheSimulatedBoard) {
    TempDir dir;
    dir.Write("prog.hex", kProgramHex);
    ToolResult r = Host(dir, {"--sim", "init", "uninit"});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    for (const char *line :
         {"PROGRESS START Initialize target board...", "HOSTCMD U $", "RESULT init 0", "END", "RESULT uninit 0"})
        EXPECT_TRUE(Has(r, line)) << line << "\n" << r.output;
    EXPECT_LT(r.output.find("RESULT init 0"), r.output.find("END"));
    EXPECT_EQ(CountLines(r.output, "LOST"), 0) << r.output;
}

// init needs the chip: without --chip the host says so and asks the driver nothing.
TEST(Rq36Host, InitWithoutAChipSaysThatNoneWasGiven) {
    TempDir dir;
    ToolResult r = Host(dir, {"init"}, "", nullptr);
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find("rq36host: init: no chip was given: give --chip NAME"), std::string::npos) << r.output;
    EXPECT_TRUE(Has(r, "RESULT init -1")) << r.output;
    EXPECT_EQ(r.output.find("NOTICE"), std::string::npos) << r.output;
}

// RQ36L16 is of the LCD-mirror family: on the simulated board its external data F02B-F03F reads
// 99 and F040-F06A the low two bits of the LCD RAM bytes there.
TEST(Rq36Host, TheLcdMirrorFamilyReadsItsLcdRamsLowBits) {
    TempDir dir;
    dir.Write("prog.hex", kProgramHex);
    ToolResult r = Host(dir,
                        {"--sim", "init", "reset", "write x:F028 A1 A2 A3 A4", "write x:F03F 5C F1 F2 F3 F7 FE",
                         "read x:F028 4", "read x:F03E 7", "uninit"},
                        "", "RQ36L16");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    for (const char *line : {"MEM x:0xF028 A1 A2 A3 99", "MEM x:0xF03E 99 99 01 02 03 03 02"})
        EXPECT_TRUE(Has(r, line)) << line << "\n" << r.output;
}

// RQ36L16 has LCD RAM. With the LCD page's "show LCD in debug" on (a new project's setting), a go
// resumes after each breakpoint for the LCD editor, says so once, and ends only on a stop request,
// here the time limit (the commands go on, the run fails); with lcd-view off, each go ends at the
// breakpoint.
TEST(Rq36Host, TheLcdViewKeepsAGoRunningPastItsBreakpoints) {
    TempDir dir;
    dir.Write("prog.hex", kProgramHex);
    const std::vector<std::string> road = {"--sim", "init", "download", "reset", "break c:0x40", "go", "read d:0x10 1"};
    std::vector<std::string> on = {"--time-limit", "3", "lcd-view on"};
    on.insert(on.end(), road.begin(), road.end());
    ToolResult viewOn = Host(dir, on, "", "RQ36L16");
    EXPECT_EQ(viewOn.exitCode, 1) << viewOn.output;
    EXPECT_EQ(CountLines(viewOn.output, "TEXT The LCD view is on (\"show LCD in debug\"): the go resumes after the "
                                        "stop at 0040 until a stop request or the LCD editor's hold."),
              1)
        << viewOn.output;
    EXPECT_NE(viewOn.output.find("rq36host: the time limit of 3 s is reached"), std::string::npos) << viewOn.output;
    EXPECT_EQ(CountLines(viewOn.output, "STOP"), 2) << viewOn.output; // the reset's and the stopped go's
    EXPECT_TRUE(Has(viewOn, "RESULT go 0")) << viewOn.output;
    EXPECT_TRUE(Has(viewOn, "RESULT read 0")) << viewOn.output;

    std::vector<std::string> off = {"lcd-view off"};
    off.insert(off.end(), road.begin(), road.end());
    off.push_back("go");
    ToolResult viewOff = Host(dir, off, "", "RQ36L16");
    EXPECT_EQ(viewOff.exitCode, 0) << viewOff.output;
    EXPECT_EQ(CountLines(viewOff.output, "STOP 0x0040"), 2) << viewOff.output;
    EXPECT_EQ(viewOff.output.find("The LCD view is on"), std::string::npos) << viewOff.output;
    EXPECT_NE(dir.Read("prog_.tin").find("LCD_VIEW = 0"), std::string::npos) << dir.Read("prog_.tin");

    // The switch comes before the driver reads the project.
    ToolResult late = Host(dir, {"version", "lcd-view on"}, "", "RQ36L16");
    EXPECT_EQ(late.exitCode, 1) << late.output;
    EXPECT_NE(late.output.find("rq36host: lcd-view on: the driver has read the project's settings already"),
              std::string::npos)
        << late.output;
}

// A driver folder of links to the built one whose chip-data folder holds, in the LCD editor's place,
// nothing (no text) or a script with that text.
std::string DriverFolderWithEditor(const TempDir &dir, const char *editor) {
    const std::string folder = dir.File("driver"), built = RQ36_DRIVER_FOLDER;
    mkdir(folder.c_str(), 0700);
    mkdir((folder + "/ChipData").c_str(), 0700);
    for (const char *name :
         {"RQ36Dll.so", "rq36sim", "RQ36Dll.ini", "DebugInfo.xml", "ChipInfo.xml", "appCheck", "tin"})
        symlink((built + "/" + name).c_str(), (folder + "/" + name).c_str());
    for (const char *name :
         {"RQ36Dll.tic", "RQ36Dll.xml", "RQ36ICE16.bin", "RQ36ICEKA.bin", "RQ36ICE64.bin", "RQ36Board.hex"})
        symlink((built + "/ChipData/" + name).c_str(), (folder + "/ChipData/" + name).c_str());
    if (editor) {
        dir.Write("driver/ChipData/Segmora", editor);
        chmod(dir.File("driver/ChipData/Segmora").c_str(), 0700);
    }
    return folder;
}

// An LCD editor that is missing, or that ends without answering, is named in plain words: the
// start fails for it, not for the board, and a download after it says that no session runs; the
// board's own text ("No target board") is kept for a board that is not there.
TEST(Rq36Host, AnLcdEditorThatFailsIsNamedAndTheBoardIsNotBlamed) {
    const struct {
        const char *what, *editor, *notice;
    } cases[] = {
        {"missing", nullptr, " cannot be started (No such file or directory), so debugging did not start."},
        {"ending at once", "#!/bin/sh\nexit 3\n",
         " ended (exit status 3) before it answered, so debugging did not start."},
    };
    for (const auto &c : cases) {
        TempDir dir;
        dir.Write("prog.hex", kProgramHex);
        const std::string driver = DriverFolderWithEditor(dir, c.editor);
        ToolResult r =
            Host(dir, {"--driver", driver + "/RQ36Dll.so", "--sim", "--keep-going", "lcd-view on", "init", "download"},
                 "", "RQ36KA1100");
        EXPECT_EQ(r.exitCode, 1) << c.what << "\n" << r.output;
        EXPECT_NE(r.output.find("RQ36 NOTICE: The LCD editor " + driver + "/ChipData/Segmora" + c.notice),
                  std::string::npos)
            << c.what << "\n"
            << r.output;
        EXPECT_TRUE(Has(r, "RESULT init 1")) << c.what << "\n" << r.output;
        EXPECT_NE(r.output.find("*** Error: No debugging session: its start failed or it has ended"), std::string::npos)
            << c.what << "\n"
            << r.output;
        for (const char *blame : {"Timeout_Msg_SetFileMapDate", "No target board", "recheck target board"})
            EXPECT_EQ(r.output.find(blame), std::string::npos) << c.what << ": " << blame << "\n" << r.output;
    }
}

// An LCD editor that runs and never answers is told as one that did not answer, and it does not
// outlive the session that started it: the host ends, and so has the editor.
TEST(Rq36Host, AnLcdEditorThatNeverAnswersIsEnded) {
    TempDir dir;
    dir.Write("prog.hex", kProgramHex);
    const std::string driver = DriverFolderWithEditor(
        dir, ("#!/bin/sh\necho $$ > '" + dir.File("editor.pid") + "'\nexec sleep 600\n").c_str());
    ToolResult r = Host(dir, {"--driver", driver + "/RQ36Dll.so", "--sim", "lcd-view on", "init"}, "", "RQ36KA1100");
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find("RQ36 NOTICE: The LCD editor " + driver +
                            "/ChipData/Segmora did not answer within 10 seconds, so debugging did not start."),
              std::string::npos)
        << r.output;
    ASSERT_TRUE(dir.Exists("editor.pid"));
    const pid_t editor = static_cast<pid_t>(std::stol(dir.Read("editor.pid")));
    bool ended = false;
    for (int i = 0; i < 100 && !ended; ++i) {
        ended = kill(editor, 0) != 0;
        if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(ended) << "the editor " << editor << " still runs";
}

// Sessions side by side, each a host on its own simulated board with the LCD view on: each
// session's editor hears its own session only (one exchange of blocks, its own project's folder),
// and no session waits for an editor or fails. RQ36_TEST_LCD_SESSION_ROUNDS rounds of three
// sessions (two by default; CTest's rq36host_lcd_sessions_full, of the label full, runs thirty).
TEST(Rq36Host, SessionsSideBySideKeepTheirLcdEditorsApart) {
    constexpr int kSessions = 3;
    const char *roundsText = std::getenv("RQ36_TEST_LCD_SESSION_ROUNDS");
    const int rounds = roundsText && std::atoi(roundsText) > 0 ? std::atoi(roundsText) : 2;
    TempDir runtime; // the user's runtime folder, which the sessions share
    int failures = 0;
    for (int round = 0; round < rounds; ++round) {
        std::vector<std::unique_ptr<TempDir>> projects;
        std::vector<std::unique_ptr<Child>> hosts;
        for (int i = 0; i < kSessions; ++i) {
            projects.push_back(std::make_unique<TempDir>());
            const TempDir &dir = *projects.back();
            dir.Write("prog.hex", kProgramHex);
            ToolRun run;
            run.program = std::string(RQ36_DRIVER_FOLDER) + "/rq36host";
            run.args = {"--chip", "RQ36KA1100",  "--project", dir.File("prog"), "--sim", "--time-limit",
                        "60",     "lcd-view on", "init",      "download",       "uninit"};
            run.workDir = dir.path();
            run.unsetEnv = {"RQ36_BOARD", "RQ36_DEBUG_OUTPUT", "RQ36_WINDOW_FOLDER"};
            run.env = {{"RQ36_UI", "none"},
                       {"XDG_RUNTIME_DIR", runtime.path()},
                       {"RQ36_STANDIN_LOG", dir.File("segmora.log")}};
            hosts.push_back(std::make_unique<Child>(run));
        }
        for (int i = 0; i < kSessions; ++i) {
            ToolResult r = hosts[i]->Finish();
            const TempDir &dir = *projects[i];
            const std::string log = dir.Exists("segmora.log") ? dir.Read("segmora.log") : "";
            const std::string where = "round " + std::to_string(round) + " session " + std::to_string(i);
            const bool ok = r.exitCode == 0 && Has(r, "RESULT init 0") && Has(r, "RESULT download 0") &&
                            r.output.find("NOTICE") == std::string::npos && CountLines(log, "MSG 0x408 ") == 1 &&
                            CountLines(log, "BLOCK shareProjectPath_") == 1 &&
                            log.find(" " + dir.path() + "/\n") != std::string::npos;
            EXPECT_TRUE(ok) << where << "\n" << r.output << "editor's log:\n" << log;
            failures += !ok;
        }
    }
    EXPECT_EQ(failures, 0) << "of " << rounds * kSessions << " sessions";
    EXPECT_TRUE(std::filesystem::is_empty(runtime.path() + "/rq36")) << "a session's folder of windows stayed";
}

// Each failing command names itself, its arguments and the reason.
TEST(Rq36Host, AFailingCommandSaysWhy) {
    TempDir dir;
    dir.Write("prog.hex", kProgramHex);
    dir.Write("prog.M51", "SYMBOL TABLE OF MODULE:  PROG (PROG)\n  C:0040H         PUBLIC        MAIN\n");
    const struct {
        const char *command, *says;
    } cases[] = {
        {"break nosuch",
         "rq36host: break nosuch: nosuch is no c:, d:, i:, x: or sfr: address nor a public or module symbol of"},
        {"break", "rq36host: break: the location is missing"},
        {"break main count x", "rq36host: break main count x: after the location: count N"},
        {"kill c:0x1234", "rq36host: kill c:0x1234: no breakpoint there"},
        {"read x:zz 2", "rq36host: read x:zz 2: x:zz is not x: and a hex address from 0 to FFFF"},
        {"read d:0x10", "rq36host: read d:0x10: read takes a location and a length (read LOC LEN)"},
        {"read d:0x10 0", "rq36host: read d:0x10 0: 0 is no length from 1 to 65536"},
        {"go nosuch",
         "rq36host: go nosuch: nosuch is no c:, d:, i:, x: or sfr: address nor a public or module symbol of"},
        {"step x", "rq36host: step x: x is no count of steps"},
        {"write d:0x30 1G2", "rq36host: write d:0x30 1G2: 1G2 is no hex byte"},
        {"lcd-view maybe", "rq36host: lcd-view maybe: lcd-view takes on or off"},
        {"frobnicate 3", "rq36host: frobnicate 3: unknown command"},
    };
    std::vector<std::string> commands = {"--sim", "--keep-going", "init"};
    for (const auto &c : cases) commands.push_back(c.command);
    commands.push_back("uninit");
    ToolResult r = Host(dir, commands);
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_TRUE(Has(r, "RESULT init 0")) << r.output;
    for (const auto &c : cases) EXPECT_NE(r.output.find(c.says), std::string::npos) << c.command << "\n" << r.output;
    // Before init, the debugging commands have no session to ask.
    ToolResult early = Host(dir, {"read x:0 4"});
    EXPECT_EQ(early.exitCode, 1) << early.output;
    EXPECT_TRUE(Has(early, "RESULT read -1")) << early.output;
    EXPECT_NE(early.output.find("rq36host: read x:0 4: no debugging session: give init first"), std::string::npos)
        << early.output;
}

// Names resolve from the map's publics and from its module symbols: a static function or variable,
// as a program linked with DEBUG lists them (SYMBOL rows of the module, outside its procedures). A
// procedure's locals are no names of the module, and a name that two modules give different
// addresses names neither: the host asks for the address.
TEST(Rq36Host, NamesComeFromThePublicsAndTheModuleSymbols) {
    TempDir dir;
    dir.Write("prog.hex", kProgramHex);
    dir.Write("prog.M51", "SYMBOL TABLE OF MODULE:  prog (PID)\n\n"
                          "  VALUE           TYPE          NAME\n"
                          "  ----------------------------------\n\n"
                          "  -------         MODULE        PID\n"
                          "  C:0040H         SYMBOL        _PID_STEP\n"
                          "  D:0040H         SYMBOL        X1\n"
                          "  D:0050H         SYMBOL        SHARED\n"
                          "  C:0000H         PUBLIC        MAIN\n"
                          "  -------         PROC          _PID_STEP\n"
                          "  D:0030H         SYMBOL        ERR\n"
                          "  -------         ENDPROC       _PID_STEP\n"
                          "  C:0040H         LINE#         12\n"
                          "  -------         ENDMOD        PID\n\n"
                          "  -------         MODULE        OTHER\n"
                          "  D:0058H         SYMBOL        SHARED\n"
                          "  -------         ENDMOD        OTHER\n");
    ToolResult r =
        Host(dir, {"--sim", "--keep-going", "--time-limit", "20", "init", "download", "init", "reset", "write x1 12 34",
                   "read X1 2", "break pid_step", "go", "read err 1", "read shared 1", "uninit"});
    EXPECT_EQ(r.exitCode, 1) << r.output; // the two refused reads
    EXPECT_TRUE(Has(r, "MEM d:0x0040 12 34")) << r.output;
    EXPECT_TRUE(Has(r, "RESULT break 0")) << r.output;
    EXPECT_TRUE(Has(r, "STOP 0x0040")) << r.output;
    EXPECT_TRUE(Has(r, "RESULT go 0")) << r.output;
    EXPECT_TRUE(Has(r, "rq36host: read err 1: err is no c:, d:, i:, x: or sfr: address nor a public or module symbol "
                       "of " +
                           dir.File("prog.M51")))
        << r.output;
    EXPECT_TRUE(Has(r, "rq36host: read shared 1: shared is a symbol of more than one module of " +
                           dir.File("prog.M51") + " (PID, OTHER): give its address"))
        << r.output;
    EXPECT_EQ(r.output.find("time limit"), std::string::npos) << r.output;
}

// A time limit beyond the clock's nanoseconds (from about 9.3e9 s) is as good as none: the go runs to
// its breakpoint instead of ending at once as if the limit were reached.
TEST(Rq36Host, ALongTimeLimitLetsTheGoRunToItsBreakpoint) {
    TempDir dir;
    dir.Write("prog.hex", kProgramHex);
    for (const char *limit : {"1e10", "1e300"}) {
        ToolResult r = Host(
            dir, {"--sim", "--time-limit", limit, "init", "download", "init", "reset", "break c:0x40", "go", "uninit"});
        EXPECT_EQ(r.exitCode, 0) << limit << "\n" << r.output;
        EXPECT_TRUE(Has(r, "STOP 0x0040")) << limit << "\n" << r.output;
        EXPECT_EQ(r.output.find("time limit"), std::string::npos) << limit << "\n" << r.output;
    }
}

// download and load go into the board of a session that init started: before init (also without
// --chip) the host says so instead of a driver failure with no text; an uninit after a download
// that no init followed has no session of the driver's to end (the download let its program go)
// and says so, while one after a new init ends it with END.
TEST(Rq36Host, DownloadNeedsASessionAndUninitSaysWhenNoneRan) {
    TempDir dir;
    dir.Write("prog.hex", kProgramHex);
    for (const char *chip : {"RQ36F16", static_cast<const char *>(nullptr)}) {
        ToolResult early = Host(dir, {"--keep-going", "download", "load"}, "", chip);
        EXPECT_EQ(early.exitCode, 1) << early.output;
        for (const char *line : {"rq36host: download: no debugging session: give init first", "RESULT download -1",
                                 "rq36host: load: no debugging session: give init first", "RESULT load -1"})
            EXPECT_TRUE(Has(early, line)) << line << "\n" << early.output;
        EXPECT_EQ(early.output.find("is not exist"), std::string::npos) << early.output;
    }
    ToolResult once = Host(dir, {"--sim", "init", "download", "uninit"});
    EXPECT_EQ(once.exitCode, 0) << once.output;
    EXPECT_TRUE(Has(once, "RESULT download 0")) << once.output;
    EXPECT_NE(once.output.find("rq36host: uninit: the driver had no session to end: the download let its program go"),
              std::string::npos)
        << once.output;
    EXPECT_EQ(CountLines(once.output, "END"), 0) << once.output;
    ToolResult again = Host(dir, {"--sim", "init", "download", "init", "uninit"});
    EXPECT_EQ(again.exitCode, 0) << again.output;
    EXPECT_LT(again.output.find("RESULT download 0"), again.output.find("END\n")) << again.output;
    EXPECT_EQ(again.output.find("rq36host: uninit:"), std::string::npos) << again.output;
}

// Without --project the driver's logs go beside a project base in the user's state folder, never
// into the working folder under an empty name; init, which debugs the project's HEX file, asks for
// the project.
TEST(Rq36Host, WithoutAProjectTheLogsGoToTheUsersStateFolder) {
    TempDir dir;
    std::filesystem::create_directory(dir.File("work"));
    ToolRun run;
    run.program = std::string(RQ36_DRIVER_FOLDER) + "/rq36host";
    run.args = {"--chip", "RQ36F16", "version", "init"};
    run.workDir = dir.File("work");
    run.unsetEnv = {"RQ36_BOARD", "RQ36_DEBUG_OUTPUT"};
    run.env = {{"RQ36_UI", "none"}, {"XDG_STATE_HOME", dir.File("state")}};
    ToolResult r = RunTool(run);
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_TRUE(Has(r, "RESULT version 1.00")) << r.output;
    EXPECT_TRUE(Has(r, "rq36host: init: no project was given: give --project BASE (the driver debugs BASE.hex)"))
        << r.output;
    EXPECT_TRUE(Has(r, "RESULT init -1")) << r.output;
    EXPECT_EQ(r.output.find(" is not exist"), std::string::npos) << r.output;
    EXPECT_TRUE(std::filesystem::is_empty(dir.File("work"))) << "the host wrote into the working folder";
    EXPECT_TRUE(dir.Exists("state/rq36host/no-project.log"));
    EXPECT_TRUE(dir.Exists("state/rq36host/no-project_Driver.log"));
}

// A read or write stays in the space its location names: sfr: 80H-FFH, d: 00H-7FH, i: the internal
// RAM (00H-FFH), x: 0000H-FFFFH, c: the chip's code memory (RQ36F16: 16 KB, 0000H-3FFFH). Bytes
// past a space's end are refused by the host, before the driver reads another space or nothing.
TEST(Rq36Host, ReadsAndWritesStayInTheSpaceTheyName) {
    TempDir dir;
    dir.Write("prog.hex", kProgramHex);
    const struct {
        const char *command, *says; // null: the command is carried out
    } cases[] = {
        {"read sfr:0x10 1", "sfr:0x10 is outside the special function registers (sfr:0x80-0xFF)"},
        {"read sfr:0x80 1", nullptr},
        {"read sfr:0xFF 2", "sfr:0xFF-0x100 runs past the end of the special function registers (sfr:0x80-0xFF)"},
        {"read d:0x7F 1", nullptr},
        {"read d:0x80 1", "d:0x80 is outside the directly addressed internal RAM (d:0x00-0x7F)"},
        {"read d:0x100 2", "d:0x100-0x101 is outside the directly addressed internal RAM (d:0x00-0x7F)"},
        {"write d:0x7F 1 2", "d:0x7F-0x80 runs past the end of the directly addressed internal RAM (d:0x00-0x7F)"},
        {"read i:0xFF 1", nullptr},
        {"read i:0x100 1", "i:0x100 is outside the internal RAM (i:0x00-0xFF)"},
        {"write i:0xFE 1 2 3", "i:0xFE-0x100 runs past the end of the internal RAM (i:0x00-0xFF)"},
        {"read x:0xFFFF 1", nullptr},
        {"read x:0xFFFF 2", "x:0xFFFF-0x10000 runs past the end of the chip's external data memory "
                            "(x:0x0000-0x00FF, x:0xFE00-0xFFFF)"},
        {"read x:0xFE 2", nullptr},
        {"write x:0x200 AA BB", "x:0x0200-0x0201 is outside the chip's external data memory "
                                "(x:0x0000-0x00FF, x:0xFE00-0xFFFF)"},
        {"write x:0xFE 55 66 77 88", "x:0x00FE-0x0101 runs past the end of the chip's external data memory "
                                     "(x:0x0000-0x00FF, x:0xFE00-0xFFFF)"},
        {"read c:0x3FFF 1", nullptr},
        {"read c:0x3FFF 2", "c:0x3FFF-0x4000 runs past the end of the chip's code memory (c:0x0000-0x3FFF)"},
        {"read c:0xFFFF 2", "c:0xFFFF-0x10000 is outside the chip's code memory (c:0x0000-0x3FFF)"},
    };
    std::vector<std::string> commands = {"--sim", "--keep-going", "init", "reset"};
    for (const auto &c : cases) commands.push_back(c.command);
    commands.push_back("uninit");
    ToolResult r = Host(dir, commands);
    EXPECT_EQ(r.exitCode, 1) << r.output;
    int refused = 0;
    for (const auto &c : cases) {
        if (!c.says) continue;
        ++refused;
        EXPECT_NE(r.output.find(std::string("rq36host: ") + c.command + ": " + c.says + "\n"), std::string::npos)
            << c.command << "\n"
            << r.output;
    }
    // The accepted reads each show their bytes, the refused commands reach the driver not at all.
    EXPECT_EQ(CountLines(r.output, "MEM"), static_cast<int>(std::size(cases)) - refused) << r.output;
    EXPECT_EQ(CountLines(r.output, "RESULT read -1") + CountLines(r.output, "RESULT write -1"), refused) << r.output;
}

// RQ36F16BP (a fixture chip) keeps its breakpoints in four board slots: a go with five is refused
// with the limit named and runs nothing (the host shows the reset address again); with one, the go
// stops there.
TEST(Rq36Host, AGoWithMoreBreakpointsThanTheBoardsSlotsIsRefused) {
    TempDir dir;
    dir.Write("prog.hex", kProgramHex);
    std::vector<std::string> commands = {"--sim", "init", "download", "init", "reset"};
    for (int i = 0; i < 5; ++i) commands.push_back("break c:0x40");
    commands.insert(commands.end(), {"go", "kill c:0x40", "break c:0x40", "go", "uninit"});
    ToolResult r = Host(dir, commands, "", "RQ36F16BP", RQ36_FIXTURE_DRIVER_FOLDER);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(CountLines(r.output, "RQ36 NOTICE: Too many breakpoints: this chip takes at most 4."), 1) << r.output;
    EXPECT_EQ(CountLines(r.output, "STOP 0x0000"), 2) << r.output;
    EXPECT_TRUE(Has(r, "RESULT kill 5")) << r.output;
    EXPECT_EQ(CountLines(r.output, "STOP 0x0040"), 1) << r.output;
}

// The debugger follows the chip's emulation type (fixture chips). RQ36F16T2 (type 2, its XRAM
// special case 1) writes its extra window at EE00 to the board and, loaded again after a step, shows
// the window's odd bytes as 0. RQ36F16T7 (type 7, in no group) shows no code and no extra window
// (8000-80FF) and refuses a go that needs a planted breakpoint, naming its type.
TEST(Rq36Host, TheDebuggerFollowsTheChipsEmulationType) {
    const struct {
        const char *chip;
        std::vector<std::string> commands;
        std::vector<std::pair<std::string, int>> lines; // a line's start and how often it is shown
    } cases[] = {
        {"RQ36F16T2",
         {"write x:0xEE00 11 22 33 44", "step", "read x:0xEE00 4"},
         {{"RESULT write 0", 1}, {"MEM x:0xEE00 11 00 33 00", 1}}},
        {"RQ36F16T7",
         {"read c:0x0000 2", "read x:0x8000 2", "break c:0x40", "go"},
         {{"rq36host: read c:0x0000 2: the driver could not read it from the board", 1},
          {"rq36host: read x:0x8000 2: the driver could not read it from the board", 1},
          {"RQ36 NOTICE: This chip's emulation type 7 plants no breakpoints: remove the breakpoints and the go-to "
           "address, and stop the program with the stop request.",
           1},
          {"STOP 0x0000", 2}}}, // the reset's, and the go's, which did not run
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.chip);
        TempDir dir;
        dir.Write("prog.hex", kProgramHex);
        std::vector<std::string> commands = {"--sim", "--keep-going", "init", "download", "init", "reset"};
        commands.insert(commands.end(), c.commands.begin(), c.commands.end());
        commands.push_back("uninit");
        ToolResult r = Host(dir, commands, "", c.chip, RQ36_FIXTURE_DRIVER_FOLDER);
        for (const auto &[line, count] : c.lines)
            EXPECT_EQ(CountLines(r.output, line), count) << line << "\n" << r.output;
        EXPECT_TRUE(Has(r, "RESULT uninit 0")) << r.output;
    }
}

// A project downloaded for one chip and then opened with another: its configuration word was the
// other chip's (on RQ36F64 RQ36F16's E4 turns the code protection on), so the chip's defaults take
// its place with a notice naming both chips, and the download works. Each shipped chip gets a
// project made for the chip before it in the list.
TEST(Rq36Host, AProjectOfAnotherChipDownloadsWithTheChipsDefaults) {
    struct Case {
        const char *chip, *madeFor, *defaults;
    } cases[] = {{"RQ36F16", "RQ36P16", "E4 7F"},   {"RQ36KA1100", "RQ36F16", "00 C3 00"},
                 {"RQ36F64", "RQ36KA1100", "64"},   {"RQ36K1139", "RQ36F64", "00 C3 00"},
                 {"RQ36L16", "RQ36K1139", "E4 7F"}, {"RQ36P16", "RQ36L16", "E4 7F"}};
    for (const Case &c : cases) {
        const std::string notice = std::string("RQ36 NOTICE: The project was made for ") + c.madeFor +
                                   ": the configuration word is set to the defaults of " + c.chip + ";";
        SCOPED_TRACE(std::string(c.madeFor) + " then " + c.chip);
        TempDir dir;
        dir.Write("prog.hex", kProgramHex);
        ToolResult first = Host(dir, {"--sim", "init", "download"}, "", c.madeFor);
        ASSERT_EQ(first.exitCode, 0) << first.output;
        ToolResult r = Host(dir, {"--sim", "init", "download"}, "", c.chip);
        EXPECT_EQ(r.exitCode, 0) << r.output;
        EXPECT_TRUE(Has(r, "RESULT download 0")) << r.output;
        EXPECT_NE(r.output.find(notice), std::string::npos) << r.output;
        const std::string settings = dir.Read("prog_.tin");
        EXPECT_NE(settings.find(std::string("SYSCFG = ") + c.defaults + " \r\n"), std::string::npos) << settings;
        EXPECT_NE(settings.find(std::string("CONFIG_CHIP = ") + c.chip + "\r\n"), std::string::npos) << settings;
        // Opened again with the same chip, the project keeps its word without a notice.
        ToolResult again = Host(dir, {"--sim", "init"}, "", c.chip);
        EXPECT_EQ(again.output.find(notice), std::string::npos) << again.output;
        EXPECT_EQ(again.output.find("RQ36 NOTICE: New project"), std::string::npos) << again.output;
    }
}

namespace {

// The IDE's road (lcd-view off, init, then download) for a chip on an rq36sim of a kind started
// with a fault ("" for none); `flash`, when given, receives the board's flash after it.
ToolResult DownloadOnBoard(const TempDir &dir, const char *chip, const char *fault, const std::string &kind = "hid",
                           std::string *flash = nullptr) {
    std::vector<std::string> faults;
    if (*fault) faults.push_back(fault);
    Child sim(Simulator(dir, chip, faults, kind));
    EXPECT_TRUE(sim.ReadUntil("ready")) << sim.output;
    ToolResult r =
        OnBoard(dir, "rq36host", {"--chip", chip, "--project", dir.File("prog"), "lcd-view off", "init", "download"});
    if (flash) *flash = ReadFlash(dir, chip);
    kill(sim.pid, SIGTERM);
    sim.Finish();
    return r;
}

} // namespace

// The IDE's road on a board that loses configuration bits on every write of the byte: a lost bit
// that is 1 in the word written (RQ36F16: E4 7F) fails it, one that is 0 passes.
TEST(Rq36Host, ALostConfigurationBitFailsTheDownload) {
    struct Case {
        const char *fault;
        bool passes;
    } cases[] = {{"config-clear:04", false},
                 {"config-clear:20", false},
                 {"config-clear:10", true},
                 {"config-clear:01@1", false},
                 {"config-clear:80@1", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        TempDir dir;
        dir.Write("prog.hex", kProgramHex);
        ToolResult r = DownloadOnBoard(dir, "RQ36F16", c.fault);
        EXPECT_EQ(r.exitCode, c.passes ? 0 : 1) << r.output;
        EXPECT_EQ(Has(r, "RESULT download 0"), c.passes) << r.output;
        EXPECT_EQ(r.output.find("Flash Verify Done") != std::string::npos, c.passes) << r.output;
    }
}

// The IDE's road on a board that loses bits of the emulator's marker (32 32 32 32 32 00 00 00 at
// 0033H) or of an on-chip CRC16 byte as they are written: the download reads both back, and a lost
// bit that is 1 in the byte written fails it with the byte's address (the download's result); one
// that is 0 anyway changes nothing. RQ36F16 has no on-chip CRC16; RQ36KA1100's is on by default,
// and its emulator image's jump holds 0033H-0035H first (a page-select flash only clears bits), so
// its marker bytes from 0036H are the marker's own. Its CRC16 bytes for this program are nonzero:
// losing all eight bits of either changes it.
TEST(Rq36Host, ALostMarkerOrCrcBitFailsTheDownload) {
    struct Case {
        const char *chip, *fault;
        int failsAt; // 0: the download passes
    } cases[] = {{"RQ36F16", "", 0},
                 {"RQ36F16", "marker-clear:02", 0x33},
                 {"RQ36F16", "marker-clear:20@3", 0x36},
                 {"RQ36F16", "marker-clear:FF@5", 0},
                 {"RQ36F16", "crc-clear:FF", 0},
                 {"RQ36KA1100", "", 0},
                 {"RQ36KA1100", "marker-clear:10@4", 0x37},
                 {"RQ36KA1100", "marker-clear:FF@6", 0},
                 {"RQ36KA1100", "crc-clear:FF", 0x4018},
                 {"RQ36KA1100", "crc-clear:FF@1", 0x4019}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.chip) + " " + c.fault);
        TempDir dir;
        dir.Write("prog.hex", kProgramHex);
        ToolResult r = DownloadOnBoard(dir, c.chip, c.fault);
        EXPECT_EQ(r.exitCode, c.failsAt == 0 ? 0 : 1) << r.output;
        EXPECT_TRUE(Has(r, "RESULT download " + std::to_string(c.failsAt))) << r.output;
        EXPECT_EQ(r.output.find("Flash Verify Done") != std::string::npos, c.failsAt == 0) << r.output;
        if (c.failsAt == 0) continue;
        char text[80];
        std::snprintf(text, sizeof text, "Flash Verify Failed!! Please download again!! ***(Addr:0x%04X)", c.failsAt);
        EXPECT_NE(r.output.find(text), std::string::npos) << r.output;
    }
}

// What the IDE's download leaves in the vector area 0033H-003AH of each chip: the emulator
// image's jump to the monitor there first, then the emulator's marker (32 32 32 32 32 00 00 00)
// over it; on a flash that only clears bits (RQ36KA1100, RQ36K1139) the two ANDed.
constexpr uint8_t kMarker[8] = {0x32, 0x32, 0x32, 0x32, 0x32, 0x00, 0x00, 0x00};
constexpr uint8_t kJumpAndMarker[8] = {0x02, 0x30, 0x00, 0x32, 0x32, 0x00, 0x00, 0x00};
constexpr uint32_t kVectorArea = 0x33;

struct VectorAreaRoad {
    const char *chip, *kind;
    const uint8_t *held;
};

class VectorAreaDownload : public ::testing::TestWithParam<VectorAreaRoad> {};

// The IDE's road on every chip and both board kinds: the download leaves the vector area as it
// must be, and a board that loses a bit of any byte of the area as it is written (rq36sim's
// marker-clear, the lowest bit the byte must hold) fails the download at the byte's address with
// the verify message. A byte that must hold 00 has no bit to lose: losing all eight changes
// nothing.
TEST_P(VectorAreaDownload, ALostBitOfAnyByteFailsTheDownload) {
    const VectorAreaRoad &road = GetParam();
    {
        TempDir dir;
        dir.Write("prog.hex", kProgramHex);
        std::string flash;
        ToolResult r = DownloadOnBoard(dir, road.chip, "", road.kind, &flash);
        ASSERT_TRUE(Has(r, "RESULT download 0")) << r.output;
        ASSERT_GT(flash.size(), kVectorArea + 8);
        for (uint32_t n = 0; n < 8; ++n)
            EXPECT_EQ(static_cast<uint8_t>(flash[kVectorArea + n]), road.held[n]) << "byte " << n;
    }
    for (uint32_t n = 0; n < 8; ++n) {
        const uint8_t held = road.held[n];
        const uint8_t lost = held ? static_cast<uint8_t>(held & -held) : 0xFF;
        char fault[32];
        std::snprintf(fault, sizeof fault, "marker-clear:%02X@%u", lost, n);
        SCOPED_TRACE(fault);
        TempDir dir;
        dir.Write("prog.hex", kProgramHex);
        ToolResult r = DownloadOnBoard(dir, road.chip, fault, road.kind);
        const uint32_t at = kVectorArea + n;
        EXPECT_EQ(r.exitCode, held ? 1 : 0) << r.output;
        EXPECT_TRUE(Has(r, "RESULT download " + std::to_string(held ? at : 0))) << r.output;
        if (!held) continue;
        char text[80];
        std::snprintf(text, sizeof text, "Flash Verify Failed!! Please download again!! ***(Addr:0x%04X)", at);
        EXPECT_NE(r.output.find(text), std::string::npos) << r.output;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Roads, VectorAreaDownload,
    ::testing::Values(VectorAreaRoad{"RQ36F16", "hid", kMarker}, VectorAreaRoad{"RQ36F16", "scsi", kMarker},
                      VectorAreaRoad{"RQ36F64", "hid", kMarker}, VectorAreaRoad{"RQ36F64", "scsi", kMarker},
                      VectorAreaRoad{"RQ36L16", "hid", kMarker}, VectorAreaRoad{"RQ36L16", "scsi", kMarker},
                      VectorAreaRoad{"RQ36P16", "hid", kMarker}, VectorAreaRoad{"RQ36P16", "scsi", kMarker},
                      VectorAreaRoad{"RQ36KA1100", "hid", kJumpAndMarker},
                      VectorAreaRoad{"RQ36KA1100", "scsi", kJumpAndMarker},
                      VectorAreaRoad{"RQ36K1139", "hid", kJumpAndMarker},
                      VectorAreaRoad{"RQ36K1139", "scsi", kJumpAndMarker}),
    [](const ::testing::TestParamInfo<VectorAreaRoad> &i) { return std::string(i.param.chip) + "_" + i.param.kind; });

// A HEX file cut short at a record boundary reads as whole records; without its end record it is
// refused, naming the file and the line where the end record belongs, before the board is asked
// to write anything: init fails with the driver's notice and the host's download refuses the file.
TEST(Rq36Host, AHexFileWithoutItsEndRecordIsRefusedAndNothingIsWritten) {
    const std::string records[] = {":03000000020040BB\n", ":0400400080FE00003E\n"};
    for (size_t cut = 1; cut <= std::size(records); ++cut) {
        SCOPED_TRACE("cut after record " + std::to_string(cut));
        TempDir dir;
        std::string text;
        for (size_t i = 0; i < cut; ++i) text += records[i];
        dir.Write("prog.hex", text);
        ToolRun board = Simulator(dir, "RQ36F16");
        board.env = {{"RQ36_SIM_LOG", dir.File("sim.log")}};
        Child sim(board);
        ASSERT_TRUE(sim.ReadUntil("ready")) << sim.output;
        ToolResult r = OnBoard(
            dir, "rq36host", {"--chip", "RQ36F16", "--project", dir.File("prog"), "--keep-going", "init", "download"});
        kill(sim.pid, SIGTERM);
        sim.Finish();
        const std::string says = dir.File("prog.hex") + ":" + std::to_string(cut + 1) +
                                 ": the end-of-file record (:00000001FF) is missing: the file is cut short";
        EXPECT_EQ(r.exitCode, 1) << r.output;
        EXPECT_NE(r.output.find("RQ36 NOTICE: " + says), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("rq36host: download: " + says), std::string::npos) << r.output;
        EXPECT_TRUE(Has(r, "RESULT init 1")) << r.output;
        EXPECT_TRUE(Has(r, "RESULT download -1")) << r.output;
        EXPECT_EQ(r.output.find("verified"), std::string::npos) << r.output;
        EXPECT_EQ(dir.Read("sim.log").find("WriteCode"), std::string::npos) << dir.Read("sim.log");
    }
}

// A run ends at its first failing command, as a debugger's batch mode stops a command file: the
// commands after it (a go after a refused break would run to the time limit) are not carried out,
// and the run says so. --keep-going runs them.
TEST(Rq36Host, ARunEndsAtTheFirstFailingCommandUnlessToldToGoOn) {
    TempDir dir;
    dir.Write("prog.hex", kProgramHex);
    dir.Write("prog.M51", "SYMBOL TABLE OF MODULE:  PROG (PROG)\n  C:0040H         PUBLIC        MAIN\n");
    dir.Write("script", "# a comment\nbreak nosuch\ngo\nversion\n");
    const std::string stopped =
        "rq36host: the run ends at the failed command (--keep-going runs the commands after it)";
    const struct {
        const char *name;
        std::vector<std::string> args;
        bool goesOn;
    } cases[] = {
        {"a script",
         {"--sim", "--time-limit", "30", "init", "download", "init", "reset", "--script", dir.File("script")},
         false},
        {"the command line",
         {"--sim", "--time-limit", "30", "init", "download", "init", "reset", "break nosuch", "go", "version"},
         false},
        {"the command line before a script", {"--sim", "nosuchcommand", "--script", dir.File("script")}, false},
        {"told to go on",
         {"--sim", "--keep-going", "--time-limit", "2", "init", "download", "init", "reset", "--script",
          dir.File("script")},
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto start = std::chrono::steady_clock::now();
        ToolResult r = Host(dir, c.args);
        const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(r.exitCode, 1) << r.output;
        EXPECT_EQ(CountLines(r.output, "RESULT break -1") + CountLines(r.output, "RESULT nosuchcommand -1"), 1)
            << r.output;
        EXPECT_EQ(Has(r, "RESULT version 1.00"), c.goesOn) << r.output;
        EXPECT_EQ(CountLines(r.output, "RESULT go"), c.goesOn ? 1 : 0) << r.output;
        EXPECT_EQ(CountLines(r.output, stopped), c.goesOn ? 0 : 1) << r.output;
        if (!c.goesOn) {
            EXPECT_LT(seconds, 20) << r.output;
        }
    }
    // A failed init says why, and with --keep-going the script goes on after it.
    TempDir empty; // no prog.hex: init fails
    empty.Write("script", "# a comment\ninit\nnosuchcommand\nversion\n");
    ToolResult r = Host(empty, {"--sim", "--keep-going", "--script", empty.File("script")});
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_TRUE(Has(r, "TEXT FAIL : the driver could not do it: the messages before say why")) << r.output;
    EXPECT_TRUE(Has(r, "RESULT nosuchcommand -1")) << r.output;
    EXPECT_TRUE(Has(r, "RESULT version 1.00")) << r.output;
}

TEST(Rq36Host, HeadlessNoticesAreLinesOnStandardError) {
    TempDir dir; // a new project: the configuration-reset notice
    ToolResult r = Host(dir, {"version"}, "no");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("RQ36 NOTICE: "), std::string::npos) << r.output;
}

// The library exports the host interface's functions, all of them and nothing else.
TEST(Rq36Dll, ExportsOnlyTheHostInterface) {
    const std::set<std::string> allowed = {"DllLm3Cap", "EnumLm351", "AG_Init", "AG_MemAcc", "AG_MemAtt", "AG_AllReg",
                                           "AG_RegAcc", "AG_GoStep", "AG_BpInfo", "AG_BreakFunc", "AG_Serial",
                                           "AG_HistFunc", "GetDllVersion", "InitJorv", "InitJorv_2", "InitJorv_3",
                                           "GetChipList", "DownloadHex", "Load_Bin_File", "Jorv2Bin", "Load_Hex_File",
                                           "CheckJorvFileID", "Load_JorvFile", "Load_Jorv_Hex_File", "MakeJorv",
                                           "GenerateHexFile", "SetConfigWord", "SetConfig", "CalAppChecksum", "ReadROM",
                                           // InitJorv's signature form, SetParam and GetParam under their C++ names
                                           "_Z8InitJorvPKcS0_S0_S0_b", "_Z8SetParamPKhb", "_Z8GetParamRiPc"};
    ToolRun run;
    run.program = "/usr/bin/nm";
    run.args = {"-D", "--defined-only", std::string(RQ36_DRIVER_FOLDER) + "/RQ36Dll.so"};
    ToolResult r = RunTool(run);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::istringstream lines(r.output);
    std::string line;
    std::set<std::string> exported;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string address, kind, name;
        words >> address >> kind >> name;
        if (kind != "T") continue;
        EXPECT_TRUE(allowed.count(name)) << name;
        exported.insert(name);
    }
    // Every one of them is there.
    for (const std::string &name : allowed) EXPECT_TRUE(exported.count(name)) << "missing: " << name;
}

TEST(Rq36Host, ABadCommandLineShowsTheUsage) {
    TempDir dir;
    ToolResult r = Host(dir, {"--frobnicate"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.output.find("usage: rq36host"), std::string::npos) << r.output;
}

} // namespace

namespace {

// Waits up to ten seconds for a file to hold the text.
bool WaitFor(const TempDir &dir, const std::string &file, const std::string &text) {
    for (int i = 0; i < 200; ++i) {
        if (dir.Exists(file) && dir.Read(file).find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// Starts rq36host on the folder's project and simulated board in the background, `launcher`
// ("", or "setsid " for a process group of its own) before it, its output in run.out; its pid
// (0 when it could not be started).
int StartBackgroundHost(const TempDir &dir, const std::string &launcher, const std::string &commands) {
    const std::string host = "RQ36_UI=none TMPDIR='" + dir.path() + "' " + launcher + "'" +
                             std::string(RQ36_DRIVER_FOLDER) + "/rq36host' --chip RQ36F16 --project '" +
                             dir.File("prog") + "' --sim " + commands;
    FILE *run = popen((host + " >'" + dir.File("run.out") + "' 2>&1 & echo $!").c_str(), "r");
    if (!run) return 0;
    int pid = 0;
    if (std::fscanf(run, "%d", &pid) != 1) pid = 0;
    pclose(run);
    return pid;
}

// Waits up to five seconds for the process to end; true when it has.
bool Ends(int pid) {
    for (int i = 0; i < 100 && kill(pid, 0) == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return kill(pid, 0) != 0;
}

} // namespace

// One session per board, whatever path reaches it: while host A holds the simulated board, host B
// is told "board in use" and sends it nothing, by the socket's own path, a symlink to the socket
// and a path through a symlinked folder; once A has ended, B's session starts through the symlink.
// When the board ends, nothing of it is left beside its socket.
TEST(Rq36Host, TwoHostsDoNotShareABoard) {
    TempDir dir;
    dir.Write("prog.hex", kProgramHex);
    const std::string folder = RQ36_DRIVER_FOLDER, socket = dir.File("board");
    // The simulated board, a child of this process (it ends with its starter).
    Child sim(Simulator(dir, "RQ36F16"));
    ASSERT_TRUE(sim.ReadUntil("ready")) << sim.output;
    ASSERT_EQ(symlink(socket.c_str(), dir.File("link").c_str()), 0);
    ASSERT_EQ(symlink(dir.path().c_str(), dir.File("alias").c_str()), 0);
    const std::string env = "RQ36_UI=none RQ36_BOARD='sim:" + socket + "' ";
    const std::string host = "'" + folder + "/rq36host' --chip RQ36F16 --project '" + dir.File("prog") + "' ";
    // A runs for twelve seconds (its time limit stops the go, the commands go on, the run fails)
    // and holds the board meanwhile.
    FILE *a =
        popen((env + host + "--time-limit 12 init reset go uninit >'" + dir.File("a.out") + "' 2>&1").c_str(), "r");
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(WaitFor(dir, "a.out", "RESULT init 0"));

    ToolRun b;
    b.program = folder + "/rq36host";
    b.args = {"--chip", "RQ36F16", "--project", dir.File("prog"), "init"};
    b.workDir = dir.path();
    // The board is the same however its socket is spelled: through a symlink to it or to its folder.
    for (const std::string &path : {socket, dir.File("link"), dir.File("alias/board")}) {
        SCOPED_TRACE(path);
        b.env = {{"RQ36_UI", "none"}, {"RQ36_BOARD", "sim:" + path}};
        ToolRun refusedRun = b;
        // The refused host has no session: nothing it asks of the board succeeds or shows a value.
        refusedRun.args.insert(refusedRun.args.end(), {"--keep-going", "reset", "read x:0 4", "step", "regs"});
        ToolResult refused = RunTool(refusedRun);
        EXPECT_EQ(refused.exitCode, 1);
        EXPECT_NE(refused.output.find("board in use"), std::string::npos) << refused.output;
        for (const char *line :
             {"RESULT init 1", "RESULT reset 1", "RESULT read 1", "RESULT step -1", "RESULT regs -1"})
            EXPECT_TRUE(Has(refused, line)) << line << "\n" << refused.output;
        EXPECT_EQ(CountLines(refused.output, "STOP"), 0) << refused.output;
        EXPECT_EQ(CountLines(refused.output, "MEM"), 0) << refused.output;
    }

    const int aStatus = pclose(a);
    EXPECT_TRUE(WIFEXITED(aStatus) && WEXITSTATUS(aStatus) == 1) << dir.Read("a.out"); // stopped by its limit
    EXPECT_TRUE(dir.Read("a.out").find("RESULT uninit 0") != std::string::npos) << dir.Read("a.out");
    b.env = {{"RQ36_UI", "none"}, {"RQ36_BOARD", "sim:" + dir.File("link")}};
    ToolResult later = RunTool(b);
    EXPECT_EQ(later.exitCode, 0) << later.output;
    kill(sim.pid, SIGTERM);
    sim.Finish();
    EXPECT_FALSE(dir.Exists("board"));
    EXPECT_FALSE(dir.Exists("board.lock"));
    EXPECT_FALSE(dir.Exists("link.lock"));
}

// rq36host tells its usage for no arguments and -h; a go that is never stopped ends on SIGINT
// with a stop request, the host exits and its private folder goes; after a failed download go
// and step refuse.
TEST(Rq36Host, UsageInterruptAndAFailedDownload) {
    TempDir dir;
    ToolRun usage;
    usage.program = std::string(RQ36_DRIVER_FOLDER) + "/rq36host";
    usage.workDir = dir.path();
    ToolResult none = RunTool(usage);
    EXPECT_EQ(none.exitCode, 0);
    EXPECT_NE(none.output.find("usage: rq36host"), std::string::npos) << none.output;
    usage.args = {"-h"};
    ToolResult help = RunTool(usage);
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.output.find("usage: rq36host"), std::string::npos) << help.output;

    dir.Write("prog.hex", kProgramHex);
    const int pid = StartBackgroundHost(dir, "", "init go");
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(WaitFor(dir, "run.out", "RESULT init 0"));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    kill(pid, SIGINT);
    EXPECT_TRUE(WaitFor(dir, "run.out", "RESULT go"));
    EXPECT_TRUE(Ends(pid)) << "rq36host still runs";
    for (const std::string &name : dir.List()) EXPECT_EQ(name.rfind("rq36host-", 0), std::string::npos) << name;

    dir.Write("prog.hex", ":03000000020040BB\n:00000001FE\n"); // a bad end record: the download fails
    ToolResult refused = Host(dir, {"--sim", "--keep-going", "init", "download", "go", "step"});
    EXPECT_TRUE(Has(refused, "RESULT go -1")) << refused.output;
    EXPECT_TRUE(Has(refused, "RESULT step -1")) << refused.output;
}

// Ctrl-C on the terminal reaches the host's whole process group: the host stops the go and ends
// the run, and the simulated board, in a group of its own, is not cut off under the session (no
// "Board link lost", no LOST).
TEST(Rq36Host, CtrlCOnTheTerminalStopsTheHostNotTheSimulatedBoard) {
    TempDir dir;
    dir.Write("prog.hex", kProgramHex);
    // setsid makes the host the leader of a group of its own, as a terminal's job is.
    const int pid = StartBackgroundHost(dir, "setsid ", "init reset go regs");
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(WaitFor(dir, "run.out", "STOP 0x0000"));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500)); // the go runs
    kill(-pid, SIGINT);
    EXPECT_TRUE(WaitFor(dir, "run.out", "RESULT go"));
    EXPECT_TRUE(Ends(pid)) << "rq36host still runs";
    const std::string output = dir.Read("run.out");
    EXPECT_NE(output.find("RESULT go 0"), std::string::npos) << output;
    for (const char *lost : {"Board link lost", "LOST", "ChipDead"})
        EXPECT_EQ(output.find(lost), std::string::npos) << lost << "\n" << output;
    for (const std::string &name : dir.List()) EXPECT_EQ(name.rfind("rq36host-", 0), std::string::npos) << name;
}

namespace {

// What happens to the board while a host debugs on it.
enum class BoardFate {
    Missing, // RQ36_BOARD names a socket nobody listens on
    Killed,  // SIGKILL
    Frozen,  // SIGSTOP: it holds the socket and answers nothing
    Kept,    // it lives on (its fault is the point)
};

struct LostBoardCase {
    const char *name;
    std::vector<std::string> faults; // rq36sim --inject
    BoardFate fate;
    // The board's fate comes after the line beginning with this text plus the pause (the first
    // commands ran, or the go polls), before the script's commands.
    const char *after;
    int pauseMs;
    std::vector<std::string> commands; // on the command line, in order, before the script
    std::vector<std::string> script;   // given once the board's fate has come
    std::vector<std::string> expected; // whole lines
    std::vector<std::string> texts;    // parts of the output
};

// After a failed or lost board link every host call fails: results of failure, no STOP of a chip
// that never stopped, no bytes the board never sent, a short say-so, and exit 1.
TEST(Rq36Host, EveryCallFailsAfterTheBoardLinkIsLost) {
    const std::vector<std::string> after = {"go",           "step", "read x:0 4", "read d:0x10 2", "write d:0x30 01",
                                            "write x:0 01", "regs", "reset",      "uninit"};
    const std::vector<std::string> failed = {"RESULT go -1",  "RESULT step -1", "RESULT read 1",  "RESULT write 1",
                                             "RESULT regs 1", "RESULT reset 1", "RESULT uninit 0"};
    const std::vector<LostBoardCase> cases = {
        {"no board",
         {},
         BoardFate::Missing,
         nullptr,
         0,
         {"init", "reset", "read x:0 4", "step", "write d:0x30 01", "regs", "go", "download"},
         {},
         {"RESULT init 1", "RESULT reset 1", "RESULT read 1", "RESULT step -1", "RESULT write 1", "RESULT regs -1",
          "RESULT go -1", "RESULT download 1"},
         {"cannot connect to the simulated board", "No target board: none was found or another program uses it",
          "rq36host: read x:0 4: no debugging session"}},
        {"killed before go",
         {},
         BoardFate::Killed,
         "STOP 0x0000",
         0,
         {"init", "download", "reset"},
         after,
         failed,
         {"Board link lost: ", "rq36host: go: the board link is lost"}},
        {"killed during go",
         {},
         BoardFate::Killed,
         "STOP 0x0000",
         300,
         {"init", "download", "reset", "go"},
         {"step", "read x:0 4", "write d:0x30 01", "regs", "reset"},
         {"RESULT go -1", "RESULT step -1", "RESULT read 1", "RESULT write 1", "RESULT regs 1", "RESULT reset 1"},
         {"Board link lost: ReadPC failed."}},
        {"frozen during go",
         {},
         BoardFate::Frozen,
         "STOP 0x0000",
         300,
         {"init", "download", "reset", "go"},
         {"read x:0 4", "regs", "step", "reset"},
         {"RESULT go -1", "RESULT read 1", "RESULT regs 1", "RESULT step -1", "RESULT reset 1"},
         {"Command time-out", "Board link lost: ReadPC failed."}},
        {"stop request unanswered",
         {"no-stop"},
         BoardFate::Kept,
         "STOP 0x0000",
         0,
         {"--time-limit", "1", "init", "download", "reset", "go"},
         {"read x:0 4", "regs", "step"},
         {"RESULT go -1", "RESULT read 1", "RESULT regs 1", "RESULT step -1",
          "TEXT The chip does not answer the stop request."},
         {}},
    };
    for (const LostBoardCase &c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        dir.Write("prog.hex", kProgramHex);
        std::unique_ptr<Child> sim;
        if (c.fate != BoardFate::Missing) {
            sim = std::make_unique<Child>(Simulator(dir, "RQ36F16", c.faults));
            ASSERT_TRUE(sim->ReadUntil("ready")) << sim->output;
        }
        // The script is a FIFO: the host reads it only after its command-line commands, and it
        // gets its lines once the board's fate has come.
        const std::string fifo = dir.File("script");
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        ToolRun run;
        run.program = std::string(RQ36_DRIVER_FOLDER) + "/rq36host";
        run.args = {"--chip", "RQ36F16", "--project", dir.File("prog"), "--keep-going", "--script", fifo};
        run.args.insert(run.args.end(), c.commands.begin(), c.commands.end());
        run.workDir = dir.path();
        run.env = {{"RQ36_UI", "none"}, {"RQ36_BOARD", "sim:" + dir.File("board")}};
        Child host(run);
        if (c.after) {
            ASSERT_TRUE(host.ReadUntil(c.after)) << host.output;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(c.pauseMs));
        if (c.fate == BoardFate::Killed) kill(sim->pid, SIGKILL);
        if (c.fate == BoardFate::Frozen) kill(sim->pid, SIGSTOP);
        // From the board's fate on (init and the download before it take as long as the machine
        // lets them), the host ends within a time-out or two: no command waits out its own.
        const auto start = std::chrono::steady_clock::now();
        {
            std::FILE *script = std::fopen(fifo.c_str(), "w");
            ASSERT_NE(script, nullptr);
            for (const std::string &line : c.script) std::fprintf(script, "%s\n", line.c_str());
            std::fclose(script);
        }
        ToolResult r = host.Finish();
        const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (sim) {
            kill(sim->pid, SIGCONT);
            kill(sim->pid, SIGTERM);
            sim->Finish();
        }
        EXPECT_EQ(r.exitCode, 1) << r.output;
        for (const std::string &line : c.expected) EXPECT_TRUE(Has(r, line)) << line << "\n" << r.output;
        for (const std::string &text : c.texts)
            EXPECT_NE(r.output.find(text), std::string::npos) << text << "\n" << r.output;
        // Only the reset before the board's fate stopped the chip; no bytes came after it.
        EXPECT_LE(CountLines(r.output, "STOP"), c.after ? 1 : 0) << r.output;
        EXPECT_EQ(CountLines(r.output, "MEM"), 0) << r.output;
        EXPECT_LE(CountLines(r.output, "LOST"), 1) << r.output;
        EXPECT_LE(CountLines(r.output, "TEXT Board link lost"), 1) << r.output;
        EXPECT_LT(CountLines(r.output, "TEXT Running...."), 40) << r.output;
        EXPECT_LT(seconds, 30) << r.output;
    }
}

} // namespace

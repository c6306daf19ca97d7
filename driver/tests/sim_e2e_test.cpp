// rq36probe against rq36sim, as a user runs them: for each board kind and chip, the chip ID, a
// download read back, a verify that fails at its address, an erase, another chip's board named,
// an injected fault that fails the download, and a run to a breakpoint.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <poll.h>

#include "tests/link_fixtures.h"
#include "tool_runner.h"

using namespace testsupport;

namespace {

// MOV 30h,#55h / MOV A,#1 / INC A / INC A / SJMP $ at 0, and 16 data bytes at 0x100.
const std::vector<uint8_t> kProgram = {0x75, 0x30, 0x55, 0x74, 0x01, 0x04, 0x04, 0x80, 0xFE};
std::vector<uint8_t> DataBytes() {
    std::vector<uint8_t> d(16);
    for (size_t i = 0; i < d.size(); ++i) d[i] = static_cast<uint8_t>(0xC0 + i);
    return d;
}

std::string Image(const std::vector<uint8_t> &data) {
    std::string program = linktest::HexText(0, kProgram), rest = linktest::HexText(0x100, data);
    return program.substr(0, program.rfind(":00000001FF")) + rest;
}

// rq36sim for a chip, listening in the test's folder until the test ends.
class Sim {
  public:
    Sim(const TempDir &dir, const std::string &chip, const std::string &kind,
        const std::vector<std::string> &faults = {})
        : socket_(dir.File("board-" + chip + "-" + kind)) {
        ToolRun run;
        run.program = RQ36SIM_PATH;
        run.args = {"--driver-dir", DRIVER_DATA_DIR, "--chip", chip, "--socket", socket_, "--kind", kind};
        for (const std::string &f : faults) run.args.insert(run.args.end(), {"--inject", f});
        pid_ = StartTool(run, &fd_);
        std::string got;
        char c;
        while (got.find("ready\n") == std::string::npos && read(fd_, &c, 1) == 1) got += c;
        EXPECT_NE(got.find("ready\n"), std::string::npos) << got;
    }
    // Stops the board and returns what it printed after "ready".
    std::string Stop() {
        if (pid_ <= 0) return "";
        kill(pid_, SIGTERM);
        ToolResult r = FinishTool(pid_, fd_);
        pid_ = 0;
        EXPECT_EQ(r.exitCode, 0);
        return r.output;
    }
    ~Sim() { Stop(); }
    std::string Board() const { return "sim:" + socket_; }

  private:
    std::string socket_;
    pid_t pid_ = 0;
    int fd_ = -1;
};

ToolResult Probe(const Sim &sim, std::vector<std::string> args) {
    args.insert(args.begin(), {"--driver-dir", DRIVER_DATA_DIR});
    ToolRun run;
    run.program = RQ36PROBE_PATH;
    run.args = args;
    run.env = {{"RQ36_BOARD", sim.Board()}};
    return RunTool(run);
}

std::vector<uint8_t> ReadBytes(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct BoardCase {
    const char *chip;
    const char *kind;
    uint32_t codeEnd;
    const char *idLine; // the chip ID of the chip's option file
};

// The text each board's command set shows when the board reports its busy time-out (the SCSI set's
// comes from the message file's WaitBusyTimeout).
std::string BusyText(const std::string &kind) {
    return kind == "hid" ? "Waiting BUSY Timeout!!" : "Time-out while the chip was busy.";
}

class ProbeOnSim : public ::testing::TestWithParam<BoardCase> {};

TEST_P(ProbeOnSim, IdDownloadReadVerifyErase) {
    const BoardCase &c = GetParam();
    TempDir dir;
    dir.Write("image.hex", Image(DataBytes()));
    std::vector<uint8_t> other = DataBytes();
    other[0x0F] ^= 0xFF;
    dir.Write("other.hex", Image(other));
    Sim sim(dir, c.chip, c.kind);

    ToolResult r = Probe(sim, {"readid", c.chip});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find(c.idLine), std::string::npos) << r.output;

    r = Probe(sim, {"download", c.chip, dir.File("image.hex")});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    r = Probe(sim, {"read", c.chip, "--out", dir.File("flash.bin")});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::vector<uint8_t> flash = ReadBytes(dir.File("flash.bin"));
    ASSERT_GT(flash.size(), 0x110u);
    EXPECT_EQ(std::vector<uint8_t>(flash.begin(), flash.begin() + kProgram.size()), kProgram);
    EXPECT_EQ(std::vector<uint8_t>(flash.begin() + 0x100, flash.begin() + 0x110), DataBytes());

    r = Probe(sim, {"verify", c.chip, dir.File("other.hex")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.output.find("failed at 0x10F"), std::string::npos) << r.output;

    r = Probe(sim, {"erase", c.chip});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    r = Probe(sim, {"read", c.chip, "--out", dir.File("erased.bin")});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    flash = ReadBytes(dir.File("erased.bin"));
    ASSERT_GT(flash.size(), c.codeEnd);
    EXPECT_EQ(std::count(flash.begin(), flash.begin() + c.codeEnd + 1, 0), c.codeEnd + 1);

    std::string end = sim.Stop();
    EXPECT_NE(end.find("reports="), std::string::npos) << end;
    EXPECT_EQ(end.find("reports=0\n"), std::string::npos);
}

TEST_P(ProbeOnSim, ABoardOfAnotherChipIsNamed) {
    const BoardCase &c = GetParam();
    TempDir dir;
    Sim sim(dir, c.chip, c.kind);
    const char *selected = std::string(c.chip) == "RQ36F64" ? "RQ36F16" : "RQ36F64";
    ToolResult r = Probe(sim, {"readid", selected});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.output.find(std::string("connected=") + c.chip), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("notice: "), std::string::npos); // the mismatch text
}

TEST_P(ProbeOnSim, ABusyTimeOutFailsTheDownload) {
    const BoardCase &c = GetParam();
    TempDir dir;
    dir.Write("image.hex", Image(DataBytes()));
    Sim sim(dir, c.chip, c.kind, {"busy-timeout"});
    ToolResult r = Probe(sim, {"download", c.chip, dir.File("image.hex")});
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find(BusyText(c.kind)), std::string::npos) << r.output;
}

// A board lost at the final reset, after the verify, leaves the program unstarted: the download
// fails (exit 1) and never says "Flash Write Done".
TEST_P(ProbeOnSim, ABoardLostAtTheFinalResetFailsTheDownload) {
    const BoardCase &c = GetParam();
    TempDir dir;
    dir.Write("image.hex", Image(DataBytes()));
    Sim sim(dir, c.chip, c.kind, {"lost-at-reset"});
    ToolResult r = Probe(sim, {"download", c.chip, dir.File("image.hex")});
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_EQ(r.output.find("Flash Write Done"), std::string::npos) << r.output;
}

// A board that loses configuration bits on every write of the byte (rq36sim's config-clear): a lost
// bit that is 1 in the written word fails rq36probe's download, a bit that is 0 anyway changes
// nothing. RQ36F16 writes E4 7F; RQ36KA1100 (page-select) writes 00 C3.
TEST(ProbeOnSim, ALostConfigurationBitFailsTheDownload) {
    struct Case {
        const char *chip, *fault;
        bool passes;
    } cases[] = {{"RQ36F16", "config-clear:04", false},      {"RQ36F16", "config-clear:80", false},
                 {"RQ36F16", "config-clear:08", true},       {"RQ36F16", "config-clear:40@1", false},
                 {"RQ36F16", "config-clear:80@1", true},     {"RQ36KA1100", "config-clear:FF", true},
                 {"RQ36KA1100", "config-clear:80@1", false}, {"RQ36KA1100", "config-clear:01@1", false},
                 {"RQ36KA1100", "config-clear:3C@1", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.chip) + " " + c.fault);
        TempDir dir;
        dir.Write("image.hex", Image(DataBytes()));
        Sim sim(dir, c.chip, "hid", {c.fault});
        ToolResult r = Probe(sim, {"download", c.chip, dir.File("image.hex")});
        EXPECT_EQ(r.exitCode, c.passes ? 0 : 1) << r.output;
        if (!c.passes || std::string(c.chip) != "RQ36F16") continue;
        r = Probe(sim, {"read", c.chip, "--out", dir.File("flash.bin")});
        ASSERT_EQ(r.exitCode, 0) << r.output;
        const std::vector<uint8_t> flash = ReadBytes(dir.File("flash.bin"));
        ASSERT_EQ(flash.size(), 0x4000u);
        EXPECT_EQ(flash[0x3FFE], 0xE4);
        EXPECT_EQ(flash[0x3FFF], 0x7F);
    }
}

// A board that loses bits of the emulator's marker (32 32 32 32 32 00 00 00 at 0033H) or of an
// on-chip CRC16 byte as they are written (rq36sim's marker-clear and crc-clear): rq36probe's
// download reads the marker back and fails at the byte's address when a lost bit is 1 in it; a bit
// that is 0 anyway changes nothing. The probe's download writes no CRC16 bytes (the tool's download
// of the code image leaves them to the burn file), so a lost CRC16 bit cannot fail it.
TEST(ProbeOnSim, ALostMarkerBitFailsTheDownload) {
    struct Case {
        const char *chip, *fault;
        int failsAt; // -1: the download passes
    } cases[] = {{"RQ36F16", "", -1},
                 {"RQ36F16", "marker-clear:02", 0x33},
                 {"RQ36F16", "marker-clear:20@3", 0x36},
                 {"RQ36F16", "marker-clear:FF@5", -1},
                 {"RQ36F16", "marker-clear:CD", -1},
                 {"RQ36KA1100", "marker-clear:10@4", 0x37},
                 {"RQ36KA1100", "marker-clear:FF@7", -1},
                 {"RQ36KA1100", "crc-clear:FF", -1},
                 {"RQ36KA1100", "crc-clear:FF@1", -1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.chip) + " " + c.fault);
        TempDir dir;
        dir.Write("image.hex", Image(DataBytes()));
        std::vector<std::string> faults;
        if (*c.fault) faults.push_back(c.fault);
        Sim sim(dir, c.chip, "hid", faults);
        ToolResult r = Probe(sim, {"download", c.chip, dir.File("image.hex")});
        EXPECT_EQ(r.exitCode, c.failsAt < 0 ? 0 : 1) << r.output;
        if (c.failsAt < 0) continue;
        EXPECT_NE(r.output.find("Flash Verify Failed!! Please download again!! ***"), std::string::npos) << r.output;
        char line[32];
        std::snprintf(line, sizeof line, "failed at 0x%X\n", c.failsAt);
        EXPECT_NE(r.output.find(line), std::string::npos) << r.output;
    }
}

// A HEX file cut short at a record boundary (every record whole, no end record) is refused by
// each of rq36probe's readers as bad input (exit 2, docs/programs.md), naming the file and the line
// where the end record belongs, and the board is asked nothing: the flash stays as it was.
TEST(ProbeOnSim, AHexFileWithoutItsEndRecordIsRefused) {
    TempDir dir;
    const std::string whole = Image(DataBytes());
    const std::string cut = whole.substr(0, whole.rfind(":00000001FF"));
    dir.Write("cut.hex", cut);
    const std::string says = dir.File("cut.hex") + ":" + std::to_string(std::count(cut.begin(), cut.end(), '\n') + 1) +
                             ": the end-of-file record (:00000001FF) is missing: the file is cut short";
    Sim sim(dir, "RQ36F16", "hid");
    const std::vector<std::string> cases[] = {{"hex", "RQ36F16", dir.File("cut.hex")},
                                              {"download", "RQ36F16", dir.File("cut.hex")},
                                              {"verify", "RQ36F16", dir.File("cut.hex")},
                                              {"burn", "RQ36F16", dir.File("cut")}};
    for (const auto &args : cases) {
        SCOPED_TRACE(args[0]);
        ToolResult r = Probe(sim, args);
        EXPECT_EQ(r.exitCode, 2) << r.output;
        EXPECT_NE(r.output.find(says), std::string::npos) << r.output;
    }
    EXPECT_FALSE(dir.Exists("cut.jorv"));
    EXPECT_NE(sim.Stop().find("reports=0"), std::string::npos);
}

// An extended segment address record (type 2) places the data after it at the segment times 16
// plus the offset: segment 0010H and offset 0 are address 0100H, on the board as in the image.
TEST(ProbeOnSim, ASegmentAddressPlacesTheDataOnTheBoard) {
    TempDir dir;
    dir.Write("seg.hex", ":020000020010EC\n:0200000080FE80\n:00000001FF\n");
    Sim sim(dir, "RQ36F16", "hid");
    ToolResult r = Probe(sim, {"download", "RQ36F16", dir.File("seg.hex")});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    r = Probe(sim, {"verify", "RQ36F16", dir.File("seg.hex")});
    EXPECT_NE(r.output.find("verified\n"), std::string::npos) << r.output;
    ASSERT_EQ(Probe(sim, {"read", "RQ36F16", "--out", dir.File("flash.bin")}).exitCode, 0);
    const std::vector<uint8_t> flash = ReadBytes(dir.File("flash.bin"));
    ASSERT_EQ(flash.size(), 0x4000u);
    EXPECT_EQ(flash[0x100], 0x80);
    EXPECT_EQ(flash[0x101], 0xFE);
    EXPECT_FALSE(flash[0] == 0x80 && flash[1] == 0xFE) << "the bytes landed at the record's offset";
}

// With the disk full (a file-size limit stands for it), rq36probe's outputs fail whole: the flash
// read (16 KB) and the burn file are refused with a failure, not cut short nor left half written
// under a temporary name, and an older file of the name stays as it was. rq36probe is not killed
// by the limit's signal in the middle of a write.
TEST(ProbeOnSim, AFullDiskLeavesNoCutOutput) {
    TempDir dir;
    dir.Write("image.hex", Image(DataBytes()));
    Sim sim(dir, "RQ36F16", "hid");
    ASSERT_EQ(Probe(sim, {"download", "RQ36F16", dir.File("image.hex")}).exitCode, 0);
    const struct {
        std::vector<std::string> args;
        const char *output;
    } cases[] = {{{"read", "RQ36F16", "--out", dir.File("flash.bin")}, "flash.bin"},
                 {{"burn", "RQ36F16", dir.File("image")}, "image.jorv"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args[0]);
        dir.Write(c.output, "older\n");
        ToolRun run;
        run.program = RQ36PROBE_PATH;
        run.args = {"--driver-dir", DRIVER_DATA_DIR};
        run.args.insert(run.args.end(), c.args.begin(), c.args.end());
        run.env = {{"RQ36_BOARD", sim.Board()}};
        ToolResult r = RunToolWithFileLimit(run, kFullDiskBytes);
        EXPECT_EQ(r.exitCode, 1) << r.output;
        EXPECT_EQ(dir.Read(c.output), "older\n");
        for (const std::string &name : dir.List()) EXPECT_NE(name[0], '.') << name << ": a temporary file is left";
    }
}

INSTANTIATE_TEST_SUITE_P(Boards, ProbeOnSim,
                         ::testing::Values(BoardCase{"RQ36F16", "hid", 0x3FEF, "id=0x3616A0\n"},
                                           BoardCase{"RQ36F64", "hid", 0xFFEF, "id=0x3664A0\n"},
                                           BoardCase{"RQ36KA1100", "hid", 0x3FEF, "id=0x36B1A0\n"},
                                           BoardCase{"RQ36K1139", "hid", 0x3FEF, "id=0x36B2A0\n"},
                                           BoardCase{"RQ36F16", "scsi", 0x3FEF, "id=0x3616A0\n"},
                                           BoardCase{"RQ36F64", "scsi", 0xFFEF, "id=0x3664A0\n"},
                                           BoardCase{"RQ36KA1100", "scsi", 0x3FEF, "id=0x36B1A0\n"},
                                           BoardCase{"RQ36K1139", "scsi", 0x3FEF, "id=0x36B2A0\n"}),
                         [](const ::testing::TestParamInfo<BoardCase> &i) {
                             return std::string(i.param.chip) + "_" + i.param.kind;
                         });

// A normal end leaves nothing in the socket's folder: the socket and the lock file its sessions
// held go with the board.
TEST(ProbeOnSim, TheBoardLeavesNothingBehind) {
    for (const char *kind : {"hid", "scsi"}) {
        SCOPED_TRACE(kind);
        TempDir dir;
        {
            Sim sim(dir, "RQ36F16", kind);
            EXPECT_EQ(Probe(sim, {"readid", "RQ36F16"}).exitCode, 0);
            EXPECT_TRUE(dir.Exists(std::string("board-RQ36F16-") + kind + ".lock")); // held while it ran
        }
        EXPECT_FALSE(dir.Exists(std::string("board-RQ36F16-") + kind));
        EXPECT_FALSE(dir.Exists(std::string("board-RQ36F16-") + kind + ".lock"));
    }
}

// A chip the driver folder does not list is named in a sentence, and the board does not start.
TEST(ProbeOnSim, AnUnknownChipIsNamed) {
    TempDir dir;
    ToolRun run;
    run.program = RQ36SIM_PATH;
    run.args = {"--driver-dir", DRIVER_DATA_DIR, "--chip", "NOSUCH", "--socket", dir.File("board")};
    ToolResult r = RunTool(run);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.output, "rq36sim: NOSUCH is not a known chip.\n");
    EXPECT_FALSE(dir.Exists("board"));
}

TEST(ProbeOnSim, RunsADownloadedProgramToABreakpoint) {
    TempDir dir;
    dir.Write("image.hex", Image(DataBytes()));
    Sim sim(dir, "RQ36F16", "hid");
    ASSERT_EQ(Probe(sim, {"download", "RQ36F16", dir.File("image.hex")}).exitCode, 0);
    ToolResult r = Probe(sim, {"run", "RQ36F16", "--break", "0x5", "--iram", "0x30"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("stopped pc=0x0005\n"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("iram[0x30]=0x55\n"), std::string::npos) << r.output;
}

} // namespace

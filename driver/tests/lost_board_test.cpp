// RQ36Dll.so, driven by rq36host's host code, on an rq36sim that is killed during the session:
// after the loss every memory and register call fails, whichever comes first (nothing is answered
// from what the last stop left, no write is kept where only a later run would find the board
// gone), with one message; a command whose own request the board was lost at fails and shows
// nothing; and an init after the loss finds a board that came back on the same socket, on which
// the download and debugging work again.
#include <gtest/gtest.h>

#include <signal.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>

#include "hostapp/host_tool.h"
#include "rq36_host_abi.h"
#include "tool_runner.h"

namespace {

using testsupport::TempDir;

// A program for RQ36F16: a jump to 0x40 and a loop there.
constexpr const char *kProgramHex = ":03000000020040BB\n:0400400080FE00003E\n:00000001FF\n";
constexpr const char *kChip = "RQ36F16";
constexpr const char *kLostText = "TEXT Board link lost: ReadIRAM failed. Debugging ends; start it again.";
constexpr uint8_t kUntouched = 0x5A;

// rq36sim for the chip on the folder's socket "board", until it is killed or the test ends, with
// the faults `inject` names; its request log is the folder's "requests".
class Board {
  public:
    explicit Board(const TempDir &dir, const std::vector<std::string> &inject = {}) {
        testsupport::ToolRun run;
        run.program = std::string(RQ36_DRIVER_FOLDER) + "/rq36sim";
        run.args = {"--driver-dir", RQ36_DRIVER_FOLDER, "--chip", kChip, "--socket", dir.File("board")};
        for (const std::string &fault : inject) run.args.insert(run.args.end(), {"--inject", fault});
        run.env = {{"RQ36_SIM_LOG", dir.File("requests")}};
        pid_ = testsupport::StartTool(run, &fd_);
        std::string got;
        char c;
        while (got.find("ready\n") == std::string::npos && read(fd_, &c, 1) == 1) got += c;
        ready = got.find("ready\n") != std::string::npos;
    }
    ~Board() { End(frozen_ ? SIGKILL : SIGTERM); }
    // The board dies at once, as a board pulled out does: no goodbye on its socket.
    void Kill() { End(SIGKILL); }
    // The board hangs: it holds its socket and answers nothing.
    void Freeze() {
        kill(pid_, SIGSTOP);
        frozen_ = true;
    }

    bool ready = false;

  private:
    void End(int signal) {
        if (pid_ <= 0) return;
        kill(pid_, signal);
        testsupport::FinishTool(pid_, fd_);
        pid_ = 0;
    }
    pid_t pid_ = 0;
    int fd_ = -1;
    bool frozen_ = false;
};

// The driver loaded by rq36host's host code, its board the folder's.
struct Host {
    explicit Host(const TempDir &dir) {
        setenv("RQ36_UI", "none", 1);
        unsetenv("RQ36_DEBUG_OUTPUT");
        setenv("RQ36_BOARD", ("sim:" + dir.File("board")).c_str(), 1);
        HostOptions options;
        options.driver = std::string(RQ36_DRIVER_FOLDER) + "/RQ36Dll.so";
        options.chip = kChip;
        options.project = dir.File("prog");
        tool = std::make_unique<HostTool>(options);
        loaded = tool->LoadDriver();
    }
    ~Host() { unsetenv("RQ36_BOARD"); }
    // Runs the commands in order; true when each succeeded.
    bool Run(const std::vector<std::string> &commands) {
        bool ok = loaded;
        for (const std::string &command : commands) ok = ok && tool->Run(command);
        return ok;
    }
    template <typename T> T Fn(const char *name) { return tool->Fn<T>(name); }

    std::unique_ptr<HostTool> tool;
    bool loaded = false;
};

// The host's output lines equal to the line.
int CountLines(const std::string &output, const std::string &line) {
    std::istringstream lines(output);
    int n = 0;
    for (std::string l; std::getline(lines, l);) n += l == line;
    return n;
}

// The host's output lines that begin with the prefix.
int CountLinesStarting(const std::string &output, const std::string &prefix) {
    std::istringstream lines(output);
    int n = 0;
    for (std::string l; std::getline(lines, l);) n += l.compare(0, prefix.size(), prefix) == 0;
    return n;
}

// The requests the board has logged so far.
int Requests(const TempDir &dir) {
    std::ifstream log(dir.File("requests"));
    int n = 0;
    for (std::string line; std::getline(log, line);) ++n;
    return n;
}

// A debugging session: the program downloaded, the chip stopped at its reset address, and the
// external data, code and registers read once (what the cache and the images then hold).
const std::vector<std::string> kSession = {"init", "download", "init", "reset", "read x:0 4", "read c:0x40 2", "regs"};

RQ36Address At(uint8_t space, uint32_t offset) { return RQ36Address{RQ36_ADDRESS(space, offset), 0}; }

// A memory or register call of the host; its result (for the view's calls, which return nothing
// or 1 for done: 0 done, 1 not).
struct Call {
    const char *name;
    std::function<uint32_t(Host &)> call;
};

uint32_t MemAcc(Host &h, uint16_t code, uint8_t space, uint32_t offset, uint32_t count) {
    uint8_t bytes[4];
    std::memset(bytes, kUntouched, sizeof bytes);
    RQ36Address address = At(space, offset);
    const uint32_t result = h.Fn<RQ36AgMemAcc>("AG_MemAcc")(code, bytes, &address, count);
    // A read that fails leaves the host's buffer as it was.
    const bool read = code == RQ36_MEM_READ || code == RQ36_MEM_RDOPC;
    for (uint32_t i = 0; read && result != RQ36_AG_OK && i < count; ++i) {
        EXPECT_EQ(bytes[i], kUntouched);
    }
    return result;
}

uint32_t RegAcc(Host &h, uint16_t code, uint32_t number, uint32_t value) {
    RQ36RegValue v = {};
    v.address = value;
    return h.Fn<RQ36AgRegAcc>("AG_RegAcc")(code, number, &v);
}

// The register view's row of the name.
RQ36RegViewRow *Row(Host &h, const char *name) {
    const RQ36RegisterView *view = h.tool->registerView;
    for (int i = 0; view && i < view->rowCount; ++i)
        if (std::strncmp(view->rows[i].name, name, sizeof view->rows[i].name) == 0) return &view->rows[i];
    ADD_FAILURE() << "no row " << name;
    return nullptr;
}

const Call kCalls[] = {
    // Reads the images of the last stop or the cache could answer.
    {"read d:0x10", [](Host &h) { return MemAcc(h, RQ36_MEM_READ, RQ36_SPACE_DATA, 0x10, 1); }},
    {"read i:0x90", [](Host &h) { return MemAcc(h, RQ36_MEM_READ, RQ36_SPACE_IDATA, 0x90, 1); }},
    {"read sfr:0x81", [](Host &h) { return MemAcc(h, RQ36_MEM_READ, RQ36_SPACE_DATA, 0x81, 1); }},
    {"read x:0", [](Host &h) { return MemAcc(h, RQ36_MEM_READ, RQ36_SPACE_XDATA, 0, 4); }},
    {"read c:0x40", [](Host &h) { return MemAcc(h, RQ36_MEM_READ, RQ36_SPACE_CODE, 0x40, 2); }},
    {"opcode read c:0x40", [](Host &h) { return MemAcc(h, RQ36_MEM_RDOPC, RQ36_SPACE_CODE, 0x40, 2); }},
    // Writes: kept in the images until the next run (the register banks, the data pointer of the
    // break context), or sent to the board at once.
    {"write d:0x10", [](Host &h) { return MemAcc(h, RQ36_MEM_WRITE, RQ36_SPACE_DATA, 0x10, 1); }},
    {"write d:0x30", [](Host &h) { return MemAcc(h, RQ36_MEM_WRITE, RQ36_SPACE_DATA, 0x30, 1); }},
    {"write i:0x90", [](Host &h) { return MemAcc(h, RQ36_MEM_WRITE, RQ36_SPACE_IDATA, 0x90, 1); }},
    {"write sfr:0x82 (DPL)", [](Host &h) { return MemAcc(h, RQ36_MEM_WRITE, RQ36_SPACE_DATA, 0x82, 1); }},
    {"write sfr:0x90 (P1)", [](Host &h) { return MemAcc(h, RQ36_MEM_WRITE, RQ36_SPACE_DATA, 0x90, 1); }},
    {"write x:0", [](Host &h) { return MemAcc(h, RQ36_MEM_WRITE, RQ36_SPACE_XDATA, 0, 2); }},
    {"opcode write c:0x100", [](Host &h) { return MemAcc(h, RQ36_MEM_WROPC, RQ36_SPACE_CODE, 0x100, 1); }},
    // Registers.
    {"AG_AllReg read", [](Host &h) { return h.Fn<RQ36AgAllReg>("AG_AllReg")(RQ36_REG_READ, nullptr); }},
    {"AG_AllReg write", [](Host &h) { return h.Fn<RQ36AgAllReg>("AG_AllReg")(RQ36_REG_WRITE, nullptr); }},
    {"AG_RegAcc read r0", [](Host &h) { return RegAcc(h, RQ36_REG_READ, 0, 0); }},
    {"AG_RegAcc write r0", [](Host &h) { return RegAcc(h, RQ36_REG_WRITE, 0, 0x11); }},
    {"AG_RegAcc write a", [](Host &h) { return RegAcc(h, RQ36_REG_WRITE, RQ36_REGNUM_ACC, 0x22); }},
    {"AG_RegAcc write PC", [](Host &h) { return RegAcc(h, RQ36_REG_WRITE, RQ36_REGNUM_PC, 0xFF000040); }},
    {"view refresh",
     [](Host &h) {
         const uint32_t pc = h.tool->pc;
         h.tool->registerView->value(Row(h, "a"), RQ36_REG_FLAGS_REFRESH_FIRST);
         return h.tool->pc == pc && h.tool->linkLost ? RQ36_AG_BUSY : RQ36_AG_OK;
     }},
    {"view set a",
     [](Host &h) {
         RQ36RegValue v = {};
         v.address = 0x33;
         return h.tool->registerView->set(Row(h, "a"), &v) ? RQ36_AG_OK : RQ36_AG_BUSY;
     }},
    {"view set b",
     [](Host &h) {
         RQ36RegValue v = {};
         v.address = 0x44;
         return h.tool->registerView->set(Row(h, "b"), &v) ? RQ36_AG_OK : RQ36_AG_BUSY;
     }},
};

} // namespace

// Each call, as the first after the board died or hung, fails (busy, for the view's set 0) and
// ends the session with one message and one connection-lost post; the calls after it fail at
// once, with nothing more said. On a living board each call works. A hung board answers after the
// link's time-out only, so it is asked a read, a write and a register call.
TEST(LostBoard, EveryMemoryAndRegisterCallFailsAfterTheBoardDied) {
    const struct {
        const char *fate;
        void (Board::*strike)();
        std::vector<const char *> calls; // empty: every call
    } fates[] = {
        {"killed", &Board::Kill, {}},
        {"hung", &Board::Freeze, {"read d:0x10", "write x:0", "AG_RegAcc write a"}},
    };
    for (const auto &fate : fates) {
        for (const Call &c : kCalls) {
            if (!fate.calls.empty() && std::none_of(fate.calls.begin(), fate.calls.end(),
                                                    [&c](const char *name) { return std::strcmp(name, c.name) == 0; }))
                continue;
            SCOPED_TRACE(std::string(fate.fate) + ": " + c.name);
            TempDir dir;
            dir.Write("prog.hex", kProgramHex);
            Board board(dir);
            ASSERT_TRUE(board.ready);
            Host host(dir);
            ASSERT_TRUE(host.Run(kSession));
            EXPECT_EQ(c.call(host), RQ36_AG_OK) << "on the living board";
            (board.*fate.strike)();
            testing::internal::CaptureStdout();
            const uint32_t first = c.call(host);
            const uint32_t again = MemAcc(host, RQ36_MEM_READ, RQ36_SPACE_DATA, 0x10, 1);
            const std::string output = testing::internal::GetCapturedStdout();
            EXPECT_EQ(first, RQ36_AG_BUSY) << output;
            EXPECT_EQ(again, RQ36_AG_BUSY) << output;
            EXPECT_TRUE(host.tool->linkLost) << output;
            EXPECT_EQ(CountLines(output, kLostText), 1) << output;
            EXPECT_EQ(CountLines(output, "LOST"), 1) << output;
        }
    }
}

// The board dies during a session and a new one starts on the same socket: the next init opens
// the board links again and finds it, and the download and debugging (a go to a breakpoint, a
// stop, a read) work on it. Whether a call noticed the loss first, or nothing was asked of the
// dead board, or the session had ended before, makes no difference.
TEST(LostBoard, InitFindsABoardThatCameBack) {
    const struct {
        const char *name;
        std::vector<std::string> beforeDeath, whileDead;
    } cases[] = {
        {"loss noticed", kSession, {"read d:0x10 1"}},
        {"loss not noticed", kSession, {}},
        {"after the session's end", {"init", "download", "uninit"}, {}},
        {"loss noticed at init", kSession, {"init"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        dir.Write("prog.hex", kProgramHex);
        auto board = std::make_unique<Board>(dir);
        ASSERT_TRUE(board->ready);
        Host host(dir);
        ASSERT_TRUE(host.Run(c.beforeDeath));
        board->Kill();
        for (const std::string &command : c.whileDead) EXPECT_FALSE(host.Run({command})) << command;
        board = std::make_unique<Board>(dir);
        ASSERT_TRUE(board->ready);
        testing::internal::CaptureStdout();
        const bool debugged = host.Run({"init", "download", "init", "reset", "break c:0x40", "go", "stop",
                                        "read d:0x10 1", "write d:0x30 7F", "read d:0x30 1", "uninit"});
        const std::string output = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(debugged) << output;
        EXPECT_EQ(CountLines(output, "STOP 0x0040"), 1) << output;
        EXPECT_EQ(CountLines(output, "MEM d:0x0030 7F"), 1) << output;
        EXPECT_EQ(CountLines(output, "LOST"), 0) << output;
    }
}

// The board is lost as it replies to one of the requests a command of the host makes (the relay
// that kills the board at a frame): the command fails and shows no values, whichever of its
// requests it was (regs reads the registers twice, AG_AllReg and the view's refresh: 1, busy; a
// read or write 1 when the board is lost at the request every call makes first, else the driver's
// failed read or write), and the session ends with one message and one connection-lost post.
TEST(LostBoard, ACommandFailsWhenTheBoardIsLostAtAnyOfItsRequests) {
    const struct {
        const char *command;
        const char *values;                // the prefix of the lines that show what the command read
        std::vector<std::string> failures; // its result lines that may tell the failure
    } commands[] = {
        {"regs", "REG ", {"RESULT regs 1"}},
        {"read d:0x10 1", "MEM ", {"RESULT read 1"}},
        {"read i:0x90 1", "MEM ", {"RESULT read 1"}},
        {"read x:0x10 4", "MEM ", {"RESULT read 1", "RESULT read 2"}},
        {"read c:0x40 2", "MEM ", {"RESULT read 1", "RESULT read 2"}},
        {"write d:0x30 7F", "MEM ", {"RESULT write 1", "RESULT write 5"}},
        {"write sfr:0x90 55", "MEM ", {"RESULT write 1", "RESULT write 5"}},
    };
    for (const auto &c : commands) {
        SCOPED_TRACE(c.command);
        // The requests of the session and of the command, on a board that stays.
        int before = 0, after = 0;
        {
            TempDir dir;
            dir.Write("prog.hex", kProgramHex);
            Board board(dir);
            ASSERT_TRUE(board.ready);
            Host host(dir);
            ASSERT_TRUE(host.Run(kSession));
            before = Requests(dir);
            testing::internal::CaptureStdout();
            const bool done = host.Run({c.command});
            const std::string output = testing::internal::GetCapturedStdout();
            ASSERT_TRUE(done) << output;
            after = Requests(dir);
        }
        ASSERT_GT(after, before);
        for (int k = before + 1; k <= after; ++k) {
            SCOPED_TRACE("lost at request " + std::to_string(k - before) + " of " + std::to_string(after - before));
            TempDir dir;
            dir.Write("prog.hex", kProgramHex);
            Board board(dir, {"lost-at-request:" + std::to_string(k)});
            ASSERT_TRUE(board.ready);
            Host host(dir);
            ASSERT_TRUE(host.Run(kSession));
            testing::internal::CaptureStdout();
            const bool done = host.Run({c.command});
            const std::string output = testing::internal::GetCapturedStdout();
            EXPECT_FALSE(done) << output;
            int failures = 0;
            for (const std::string &line : c.failures) failures += CountLines(output, line);
            EXPECT_EQ(failures, 1) << output;
            EXPECT_EQ(CountLinesStarting(output, c.values), 0) << output;
            EXPECT_EQ(CountLinesStarting(output, "TEXT Board link lost: "), 1) << output;
            EXPECT_EQ(CountLines(output, "LOST"), 1) << output;
            EXPECT_TRUE(host.tool->linkLost);
        }
    }
}

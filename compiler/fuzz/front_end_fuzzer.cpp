// libFuzzer target for the front end: the input is a C source file, compiled through the
// preprocessor and the parse pass as `tamsk input.c NOPRINT` does.
//
// The compiler keeps its state in globals and ends a fatal error with exit(), so each input runs
// in a forked child: a crash or sanitizer report of the child is reported as a crash here, and
// its normal ends (exit codes 0 to 3) are not. The child hands its coverage counters back through
// shared memory, so the fuzzer stays guided by what the front end did with the input.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/diagnostics.h"
#include "base/work_files.h"
#include "driver/passes.h"

namespace {

// The inline 8-bit coverage counters of the program, as their registration (below) reports them.
uint8_t *CountersStart = nullptr;
uint8_t *CountersStop = nullptr;

} // namespace

// The link wraps the registration of the coverage counters (-Wl,--wrap) to learn where they are.
extern "C" void __real___sanitizer_cov_8bit_counters_init(uint8_t *start, uint8_t *stop);
extern "C" void __wrap___sanitizer_cov_8bit_counters_init(uint8_t *start, uint8_t *stop) {
    // One module (the program is linked statically): a second registration would be lost.
    if (!CountersStart) {
        CountersStart = start;
        CountersStop = stop;
    }
    __real___sanitizer_cov_8bit_counters_init(start, stop);
}

namespace {

constexpr int kHighestCompilerExit = 3; // 0 clean .. 3 fatal error
constexpr rlim_t kChildCpuSeconds = 20; // a child the fuzzer's timeout missed ends here

std::string Folder; // private folder of the source file and the work files
uint8_t *SharedCounters = nullptr;

size_t CounterCount() { return static_cast<size_t>(CountersStop - CountersStart); }

void RemoveFolder() {
    std::remove((Folder + "/input.c").c_str());
    ::rmdir(Folder.c_str());
}

void Setup() {
    char templ[] = "/tmp/tamsk-fuzz-XXXXXX";
    if (!::mkdtemp(templ)) std::abort();
    Folder = templ;
    std::atexit(RemoveFolder);
    if (size_t n = CounterCount()) {
        void *m = ::mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (m == MAP_FAILED) std::abort();
        SharedCounters = static_cast<uint8_t *>(m);
    }
}

// Child: its coverage goes back to the parent, then the child ends with the compiler's code.
void HandBackAndExit(int status, void *) {
    if (SharedCounters) std::memcpy(SharedCounters, CountersStart, CounterCount());
    ::_exit(status);
}

[[noreturn]] void CompileInChild() {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    rlimit cpu{kChildCpuSeconds, kChildCpuSeconds};
    ::setrlimit(RLIMIT_CPU, &cpu);
    int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDOUT_FILENO);
    if (::chdir(Folder.c_str()) != 0) ::_exit(kHighestCompilerExit + 1);
    // Registered last, so a fatal error's exit() reaches it before the fuzzer's own handler.
    ::on_exit(HandBackAndExit, nullptr);
    char program[] = "tamsk", source[] = "input.c", noprint[] = "NOPRINT";
    char *argv[] = {program, source, noprint, nullptr};
    StartRun(3, argv);
    FrontEndPasses();
    RemoveWorkFiles();
    std::exit(ErrorCount ? 2 : WarningCount ? 1 : 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (Folder.empty()) Setup();
    std::string path = Folder + "/input.c";
    if (FILE *f = std::fopen(path.c_str(), "wb")) {
        if (size) std::fwrite(data, 1, size, f); // an empty input comes as a null pointer
        std::fclose(f);
    } else {
        std::abort();
    }
    if (SharedCounters) std::memset(SharedCounters, 0, CounterCount());
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid < 0) std::abort();
    if (pid == 0) CompileInChild();
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        ;
    if (WIFSIGNALED(status) || WEXITSTATUS(status) > kHighestCompilerExit) {
        std::fprintf(stderr, "front end child ended with %s %d\n", WIFSIGNALED(status) ? "signal" : "exit code",
                     WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status));
        std::abort();
    }
    if (SharedCounters) std::memcpy(CountersStart, SharedCounters, CounterCount());
    return 0;
}

// Fuzz target: a whole link, pass 1 and pass 2 together. The input is an object module (or a
// library) linked against a small run-time module (runtime/rt.obj), with the cross-reference, the
// register-usage file and the debugger symbol file on; the outputs go to the null device or a
// temporary folder.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "driver/main_program.h"

namespace {

std::string TempFolder;

// The side files and the folder go when the fuzzer ends.
void RemoveTempFolder() {
    for (const char *name : {"/prog.reg", "/prog.gd"}) ::unlink((TempFolder + name).c_str());
    ::rmdir(TempFolder.c_str());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    // The console output of the runs is not of interest here.
    if (!std::freopen("/dev/null", "w", stdout)) return 1;
    char folder[] = "/tmp/fennic_link_fuzz_XXXXXX";
    if (!::mkdtemp(folder)) return 1;
    TempFolder = folder;
    std::atexit(RemoveTempFolder);
    ::setenv("TAMSKTMP", folder, 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    int fd = ::memfd_create("fuzz.obj", 0);
    if (fd < 0) return 0;
    if (size > 0 && ::write(fd, data, size) != static_cast<ssize_t>(size)) {
        ::close(fd);
        return 0;
    }
    std::string input = "/proc/self/fd/" + std::to_string(fd) + "," FUZZ_RUNTIME;
    std::string regFile = "REGFILE(" + TempFolder + "/prog.reg)";
    std::string gdFile = "GD_FILE(" + TempFolder + "/prog.gd)";
    std::vector<std::string> args{"fennic",           input,   "TO",    "NUL",   "NOPRINT",
                                  "NODEFAULTLIBRARY", "IXREF", "AMAKE", regFile, gdFile};
    std::vector<char *> argv;
    for (std::string &a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    FennicMain(static_cast<int>(args.size()), argv.data());
    ::close(fd);
    return 0;
}

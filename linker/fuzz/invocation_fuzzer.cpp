// Fuzz target: a command file through the command-file reader, the scanner, the input list and
// every control's argument parser.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "base/messages.h"
#include "driver/invocation.h"
#include "driver/main_program.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    // Messages and the echoed command file are not of interest; the console has no lines to give.
    if (!std::freopen("/dev/null", "w", stdout) || !std::freopen("/dev/null", "r", stdin)) return 1;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    ResetRun();
    int fd = ::memfd_create("fuzz.lnk", 0);
    if (fd < 0) return 0;
    if (size > 0 && ::write(fd, data, size) != static_cast<ssize_t>(size)) {
        ::close(fd);
        return 0;
    }
    std::string argument = "@/proc/self/fd/" + std::to_string(fd);
    char program[] = "fennic";
    char *argv[] = {program, argument.data(), nullptr};
    try {
        ReadInvocation(2, argv);
    } catch (const FatalStop &) {
    } catch (const CommandFileError &) {}
    ::close(fd);
    return 0;
}

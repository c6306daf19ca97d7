// Fuzz target: an object file through the record reader and pass 1's module framing.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>

#include "core_tables.h"
#include "main_program.h"
#include "messages.h"
#include "pass1.h"
#include "record_reader.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    // The messages of rejected inputs are not of interest here.
    if (!std::freopen("/dev/null", "w", stdout)) return 1;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    ResetRun();
    int fd = ::memfd_create("fuzz.obj", 0);
    if (fd < 0) return 0;
    if (size > 0 && ::write(fd, data, size) != static_cast<ssize_t>(size)) {
        ::close(fd);
        return 0;
    }
    ::lseek(fd, 0, SEEK_SET);
    try {
        ClearSegmentIndexTable();
        P1.currentFile = AddInputFile("fuzz.obj", 8, 0);
        MsgContext.currentName = "fuzz.obj";
        if (ResetReader(fd)) ReadObjectFile();
    } catch (const FatalStop &) {
    }
    ::close(fd);
    return 0;
}

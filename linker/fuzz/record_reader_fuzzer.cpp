// Fuzz target: an object file or a library through the record reader and pass 1 (module framing,
// definitions, the library index and its search).
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>

#include "base/controls.h"
#include "base/messages.h"
#include "driver/main_program.h"
#include "objio/record_reader.h"
#include "objio/record_writer.h"
#include "pass1/pass1.h"
#include "tables/core_tables.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    // The messages of rejected inputs are not of interest here.
    if (!std::freopen("/dev/null", "w", stdout)) return 1;
    return 0;
}

namespace {

// Reads every record of the file field by field, with the record type choosing the fields, and
// skips or seeks now and then: the reader primitives on any byte sequence.
void WalkRecords(uint32_t size) {
    uint8_t name[kMaxNameLength + 2];
    while (InputOffset() < size) {
        Rdr.unchecked = false;
        ReadRecordHeader();
        uint8_t type = Rdr.recordType;
        if (type % 5 == 0) {
            SkipRecord();
        } else {
            while (Rdr.remaining > 0) {
                switch ((type + Rdr.remaining) % 6) {
                case 0: ReadWord(); break;
                case 1: ReadIndex(type & 1); break;
                case 2: ReadTypeIndex(); break;
                case 3: ReadName(name, type % 2 ? kMaxNameLength : 8); break;
                case 4: ReadZeroByte(); break;
                default: ReadRecordByte(); break;
                }
            }
        }
        EndInputRecord();
        if (type % 7 == 0) SeekInput(InputOffset() + (type & 3));
    }
}

} // namespace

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
        // Make information is copied to the absolute module: here the null device.
        Ctl.outputName = "NUL";
        OpenAbsoluteOutput();
        ClearSegmentIndexTable();
        P1.currentFile = AddInputFile("fuzz.obj", 8, 0);
        MsgContext.currentName = "fuzz.obj";
        // The first byte chooses: pass 1's module reading, or a walk over the records.
        bool walk = size > 0 && (data[0] & 0x80);
        if (ResetReader(fd)) {
            if (walk)
                WalkRecords(static_cast<uint32_t>(size));
            else
                ReadObjectFile();
        }
        CloseAbsoluteOutput();
    } catch (const FatalStop &) {
        CloseAbsoluteOutput();
    }
    ::close(fd);
    return 0;
}

/*
 * Reads object records from an open file through one buffer, with all state in the shared Rdr. A
 * record goes through fixed steps: ReadRecordHeader takes type and length and restarts the sum,
 * ReadRecordByte and the readers built on it use up the content, and EndInputRecord takes the
 * checksum byte and tests the sum. SkipRecord and DropRecord are two ways to pass over unread
 * content. ResetReader must come first for each newly opened file.
 */
#include "objio/record_reader.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/messages.h"
#include "omf51_format.h"
#include "paths.h"

RecordReaderState Rdr;

namespace {

// Leaves bufferOffset alone, so callers must set it to the file offset of the next read.
void FillBuffer() {
    ssize_t n;
    do {
        n = ::read(Rdr.fd, Rdr.buffer, kInputBufferSize);
    } while (n < 0 && errno == EINTR);
    Rdr.fill = n > 0 ? static_cast<uint32_t>(n) : 0;
    Rdr.position = 0;
}

// The next byte of the file; the input ending inside a record is invalid input.
uint8_t NextByte() {
    if (Rdr.position >= Rdr.fill) {
        // The offset must advance before the refill, which overwrites the old fill count.
        Rdr.bufferOffset += Rdr.fill;
        FillBuffer();
        if (Rdr.fill == 0) FatalError(kFatalInvalidModule);
    }
    uint8_t b = Rdr.buffer[Rdr.position++];
    Rdr.byteSum = static_cast<uint8_t>(Rdr.byteSum + b);
    return b;
}

} // namespace

bool ResetReader(int fd) {
    Rdr.fd = fd;
    Rdr.bufferOffset = 0;
    Rdr.remaining = 0;
    Rdr.byteSum = 0;
    Rdr.unchecked = false;
    FillBuffer();
    // False means that nothing could be read, as with an empty file.
    return Rdr.fill > 0;
}

uint8_t ReadRecordByte() {
    // An entry that runs past the end of its record's content is invalid input.
    if (Rdr.remaining == 0) FatalError(kFatalInvalidModule);
    --Rdr.remaining;
    return NextByte();
}

uint16_t ReadWord() {
    // The low byte is read in its own statement, because two reads in one expression would have no
    // fixed order.
    uint16_t low = ReadRecordByte();
    return static_cast<uint16_t>(low | ReadRecordByte() << 8);
}

uint16_t ReadIndex(bool wide) { return wide ? ReadWord() : ReadRecordByte(); }

void ReadZeroByte() {
    if (ReadRecordByte() != 0) FatalError(kFatalInvalidModule);
}

// The buffer needs maxLength + 2 bytes: the length byte, the characters and a closing zero.
void ReadName(uint8_t *buffer, int maxLength) {
    uint8_t length = ReadRecordByte();
    if (length > maxLength) FatalError(kFatalInvalidModule);
    buffer[0] = length;
    for (int i = 0; i < length; ++i) buffer[1 + i] = ReadRecordByte();
    buffer[1 + length] = 0;
}

uint16_t ReadTypeIndex() {
    uint8_t b = ReadRecordByte();
    // After the escape byte the index follows high byte first, unlike ReadWord: 01H, 05H gives
    // 0105H.
    if (b != omf51::kTypeIndexEscape) return b;
    uint16_t high = ReadRecordByte();
    return static_cast<uint16_t>(high << 8 | ReadRecordByte());
}

void ReadRecordHeader() {
    Rdr.byteSum = 0;
    Rdr.recordType = NextByte();
    uint16_t low = NextByte();
    uint16_t length = static_cast<uint16_t>(low | NextByte() << 8);
    // A length of 0 leaves no room for the checksum: the record is invalid input.
    if (length == 0) FatalError(kFatalInvalidModule);
    // The stored length includes the checksum byte: 5 means four bytes of content.
    Rdr.remaining = static_cast<uint16_t>(length - 1);
}

void EndInputRecord() {
    // The checksum is not counted in `remaining`, so it is read directly. The content must be used
    // up by then, or a content byte would be taken for it. All bytes from the type on must add up
    // to 0 modulo 256.
    NextByte();
    if (!Rdr.unchecked && Rdr.byteSum != 0) FatalError(kFatalChecksum);
}

void SkipRecord() {
    SeekInput(InputOffset() + Rdr.remaining);
    Rdr.remaining = 0;
    // The skipped bytes are missing from the sum, so the next EndInputRecord must not test it.
    // ReadRecordHeader does not clear this flag.
    Rdr.unchecked = true;
}

// Reads the rest instead of seeking past it, so the checksum can still be tested.
void DropRecord() {
    while (Rdr.remaining > 0) ReadRecordByte();
}

void ReadHeaderPastMakeInformation(void (*take)()) {
    Rdr.unchecked = false;
    ReadRecordHeader();
    while (Rdr.recordType == omf51::kMakeInfo) {
        take();
        EndInputRecord();
        // Cleared again in case `take` skipped its record, so that the next one is checked.
        Rdr.unchecked = false;
        ReadRecordHeader();
    }
}

void SeekInput(uint32_t offset) {
    // A target inside the buffer only moves the position and needs no system call.
    if (Rdr.fill > 0 && offset >= Rdr.bufferOffset && offset < Rdr.bufferOffset + Rdr.fill) {
        Rdr.position = offset - Rdr.bufferOffset;
        return;
    }
    if (::lseek(Rdr.fd, static_cast<off_t>(offset), SEEK_SET) < 0) {
        MsgContext.ioError = kIoWriteFailed;
        FatalError(kFatalInputIo);
    }
    Rdr.bufferOffset = offset;
    FillBuffer();
}

uint32_t InputOffset() { return Rdr.bufferOffset + Rdr.position; }

uint32_t InputSize() {
    struct stat st;
    if (::fstat(Rdr.fd, &st) != 0) {
        MsgContext.ioError = kIoWriteFailed;
        FatalError(kFatalInputIo);
    }
    // Larger files report the highest 32-bit value instead of a wrapped size.
    return st.st_size > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(st.st_size);
}

void WithInputFile(const std::string &name, const std::function<void(int fd)> &read) {
    int fd = ::open(platform::ResolveCaseBlind(name).c_str(), O_RDONLY);
    if (fd < 0) {
        MsgContext.ioError = kIoNotFound;
        FatalError(kFatalInputIo);
    }
    try {
        read(fd);
    } catch (...) {
        ::close(fd);
        // The descriptor is closed when `read` throws too, and the exception goes on to the
        // caller.
        throw;
    }
    if (::close(fd) != 0) {
        MsgContext.ioError = kIoWriteFailed;
        FatalError(kFatalInputIo);
    }
}

/*
 * Writes the records of the absolute module through one shared state, Wtr. PutByte sends a byte
 * straight to the file buffer or, while assembledType is nonzero, to the assembly area. For a
 * direct record the caller puts type and length itself; for an assembled one the header is made
 * when the content is complete. EndOutputRecord finishes both kinds, and CloseAbsoluteOutput must
 * run last to flush the buffer.
 */
#include "objio/record_writer.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "base/controls.h"
#include "base/messages.h"
#include "base/output_files.h"
#include "objio/record_reader.h"
#include "omf51_format.h"

RecordWriterState Wtr;

namespace {

void OutputFailure(uint8_t ioError) {
    MsgContext.ioError = ioError;
    FatalError(kFatalOutputIo);
}

void FlushOutput() {
    if (Wtr.fill == 0) return;
    ssize_t n;
    do {
        n = ::write(Wtr.fd, Wtr.buffer, Wtr.fill);
    } while (n < 0 && errno == EINTR);
    // A short write counts as a failure too; only an interrupted call is retried.
    if (n != static_cast<ssize_t>(Wtr.fill)) OutputFailure(kIoWriteFailed);
    Wtr.bytesWritten += Wtr.fill;
    Wtr.fill = 0;
}

// One byte into the output buffer, counted in the checksum.
void BufferByte(uint8_t b) {
    Wtr.buffer[Wtr.fill++] = b;
    Wtr.checksum = static_cast<uint8_t>(Wtr.checksum + b);
    if (Wtr.fill == kOutputBufferSize) FlushOutput();
}

void WriteChecksum() {
    // The negated sum makes all bytes of the record add up to 0 modulo 256: a sum of 0x3A gives
    // 0xC6.
    uint8_t sum = static_cast<uint8_t>(-Wtr.checksum);
    BufferByte(sum);
    Wtr.checksum = 0;
}

// The assembled bytes as one complete record.
void WriteAssembled() {
    uint8_t type = Wtr.assembledType;
    // The length counts the checksum byte: 3 content bytes give 4, written as 04 00. BufferByte is
    // used below because PutByte would append to the assembly area while assembledType is set.
    uint32_t length = Wtr.assemblyFill + 1;
    Wtr.checksum = 0;
    BufferByte(type);
    BufferByte(static_cast<uint8_t>(length));
    BufferByte(static_cast<uint8_t>(length >> 8));
    for (uint32_t i = 0; i < Wtr.assemblyFill; ++i) BufferByte(Wtr.assembly[i]);
    WriteChecksum();
    Wtr.assemblyFill = 0;
}

} // namespace

void OpenAbsoluteOutput() {
    // "NUL" (or ":BB:") is the null device: the module is made but kept nowhere.
    Wtr.fd =
        IsNullName(Ctl.outputName) ? ::open("/dev/null", O_WRONLY) : BeginOutput(OutputKind::Absolute, Ctl.outputName);
    if (Wtr.fd < 0) OutputFailure(kIoCannotCreate);
    Wtr.fill = 0;
    Wtr.bytesWritten = 0;
    Wtr.checksum = 0;
    Wtr.assembledType = 0;
    Wtr.assemblyFill = 0;
}

bool ReopenAbsoluteOutput(uint32_t position) {
    if (IsNullName(Ctl.outputName)) return false;
    Wtr.fd = ReopenOutput(OutputKind::Absolute);
    if (Wtr.fd < 0 || ::lseek(Wtr.fd, static_cast<off_t>(position), SEEK_SET) < 0) OutputFailure(kIoCannotCreate);
    Wtr.fill = 0;
    // Counting on from the seek position keeps OutputPosition a file offset.
    Wtr.bytesWritten = position;
    Wtr.checksum = 0;
    Wtr.assembledType = 0;
    Wtr.assemblyFill = 0;
    return true;
}

void PutByte(uint8_t b) {
    if (Wtr.assembledType) {
        // Callers reserve room for whole entries, so the area never overflows; guard it anyway.
        if (Wtr.assemblyFill == kRecordContentLimit) FatalError(kFatalInternal);
        Wtr.assembly[Wtr.assemblyFill++] = b;
        return;
    }
    BufferByte(b);
}

void PutWord(uint16_t w) {
    PutByte(static_cast<uint8_t>(w));
    PutByte(static_cast<uint8_t>(w >> 8));
}

void PutName(const uint8_t *name) {
    PutByte(name[0]);
    for (int i = 0; i < name[0]; ++i) PutByte(name[1 + i]);
}

void PutTypeIndex(uint16_t t) {
    // The high byte goes first, unlike PutWord: 0x0123 becomes the escape, 01, 23, while 0x45 is
    // the single byte 45.
    if (t > 0xFF) {
        PutByte(omf51::kTypeIndexEscape);
        PutByte(static_cast<uint8_t>(t >> 8));
    }
    PutByte(static_cast<uint8_t>(t));
}

void EndOutputRecord() {
    if (Wtr.assembledType) {
        WriteAssembled();
        Wtr.assembledType = 0;
        return;
    }
    WriteChecksum();
}

void StartAssembledRecord(uint8_t type) {
    Wtr.assembledType = type;
    Wtr.assemblyFill = 0;
}

void ReserveAssembly(size_t n) {
    // assembledType stays set, so the entry that did not fit starts another record of the same
    // type. With 65530 bytes held, 5 more fit but 6 write the record out first.
    if (Wtr.assemblyFill + n > kRecordContentLimit) WriteAssembled();
}

void CopyRecord() {
    PutByte(Rdr.recordType);
    // The added 1 is for the checksum, which is computed afresh here. No record may be under
    // assembly, or these bytes would join it.
    PutWord(static_cast<uint16_t>(Rdr.remaining + 1));
    while (Rdr.remaining > 0) PutByte(ReadRecordByte());
    EndOutputRecord();
}

void CloseAbsoluteOutput() {
    if (Wtr.fd < 0) return;
    FlushOutput();
    if (::close(Wtr.fd) != 0) {
        // Cleared before the error is raised, so another call returns at once instead of closing
        // the descriptor twice.
        Wtr.fd = -1;
        OutputFailure(kIoWriteFailed);
    }
    Wtr.fd = -1;
}

uint32_t OutputPosition() { return Wtr.bytesWritten + Wtr.fill + Wtr.assemblyFill; }

// The record writer of the absolute module: bytes through a 65535-byte buffer with a running
// checksum, and an assembly area for records whose length is known only when they are complete.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

constexpr size_t kOutputBufferSize = 65535;
constexpr size_t kAssemblyAreaSize = 65536;
constexpr size_t kRecordContentLimit = 65535; // content bytes of one assembled record

struct RecordWriterState {
    int fd = -1;
    unsigned char buffer[kOutputBufferSize];
    uint32_t fill = 0;
    uint32_t bytesWritten = 0; // bytes in the file before the buffer's first byte
    uint8_t checksum = 0;
    uint8_t assembledType = 0; // 0 when no record is being assembled
    unsigned char assembly[kAssemblyAreaSize];
    uint32_t assemblyFill = 0;
};
extern RecordWriterState Wtr;

// Creates the absolute module (a temporary file until the run keeps it); failure is fatal error 211.
void OpenAbsoluteOutput();
void PutByte(uint8_t b);
void PutWord(uint16_t w);
// A name as length byte and characters (`name` points at the length byte).
void PutName(const uint8_t *name);
void PutTypeIndex(uint16_t t);
void EndOutputRecord();
void StartAssembledRecord(uint8_t type);
void ReserveAssembly(size_t n);
// Copies the current input record unchanged (the caller then calls EndInputRecord).
void CopyRecord();
void CloseAbsoluteOutput();
// Opens the closed absolute module again at `position` to write a record over the one there (the
// null device has nothing to rewrite: false); failure is fatal error 211.
bool ReopenAbsoluteOutput(uint32_t position);
// Where the next byte will land in the output file.
uint32_t OutputPosition();

// The record reader: every byte of an object file or library comes through ReadRecordByte, from a
// 65535-byte buffer, with the current record's remaining length and running byte sum.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

constexpr size_t kInputBufferSize = 65535;

struct RecordReaderState {
    int fd = -1; // opened by the pass drivers
    unsigned char buffer[kInputBufferSize];
    uint32_t fill = 0;         // valid bytes in the buffer
    uint32_t position = 0;     // next byte in the buffer
    uint32_t bufferOffset = 0; // file offset of the buffer's first byte
    uint8_t recordType = 0;
    uint16_t remaining = 0; // content bytes of the current record not yet read
    uint8_t byteSum = 0;
    bool unchecked = false; // the content was skipped, not read
};
extern RecordReaderState Rdr;

// Opens the input file `name` (found case-blind), runs `read` with its descriptor and closes it,
// also when `read` ends in a fatal error. A file that cannot be opened or closed is the fatal
// input error naming the current file (MsgContext.currentName).
void WithInputFile(const std::string &name, const std::function<void(int fd)> &read);

// Starts reading a file from its beginning: empties the buffer and reads the first block.
// Returns false when the file is empty.
bool ResetReader(int fd);

uint8_t ReadRecordByte();
uint16_t ReadWord();
uint16_t ReadIndex(bool wide);
void ReadZeroByte();
// A length byte and the characters into `buffer` as length byte, characters and a zero.
void ReadName(uint8_t *buffer, int maxLength);
uint16_t ReadTypeIndex();
void ReadRecordHeader();
void EndInputRecord();
// Moves past the current record's content without reading it: EndInputRecord then does not check
// the record's checksum.
void SkipRecord();
// Reads the current record's content and drops it: EndInputRecord checks the checksum as for a
// record a handler reads.
void DropRecord();
// Reads record headers from the reader's position, handing each make-information record (any
// number may lead a module or a library) to `take`, which reads or skips its content; stops with
// the header of the first other record read.
void ReadHeaderPastMakeInformation(void (*take)());
void SeekInput(uint32_t offset);
// The file offset of the next byte.
uint32_t InputOffset();
// The size of the file being read (indexes that point into it are checked against it).
uint32_t InputSize();

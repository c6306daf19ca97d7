// CLinkMapInfo: the stack numbers of the linker's map listing (.M51): where the stack segment
// ?STACK starts in internal RAM and how many bytes are left above it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Free stack bytes before any listing was read (no warning then).
constexpr int32_t kNoListingFreeStack = 256;
// The highest internal RAM address; the free bytes are counted up to it.
constexpr int32_t kLastIdataAddress = 0xFF;

class CLinkMapInfo {
  public:
    // Reads the listing line by line and takes the stack numbers from its DATA memory map. Always
    // returns 0; a listing that cannot be read or lacks the sections in their order leaves both
    // numbers as they were (one that cannot be read whole, or holds more than kReadFileMaxBytes,
    // is named in `problem`; a missing one is not).
    int ParseMapFile(const std::string &path);

    int32_t freeStackBytes = kNoListingFreeStack;
    int32_t stackStart = 0;
    // "FILE:LINE: what" for a listing or a ?STACK row the last parse could not read, else "".
    std::string problem;

  private:
    // A row of the DATA memory map: type, base, length, relocation, segment name.
    void TakeDataRow(const std::string &row, const std::string &path, size_t lineNumber);
};

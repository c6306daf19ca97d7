// The driver's picture of the chip's program memory: one buffer addressed by code address, the
// address ranges a loaded file filled, and the values taken from a burn file.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct DRIVER_RECORDS;
struct IC_INFO;
enum class HexAfterEnd; // emulink/intel_hex.h

struct AddressRange {
    uint32_t start = 0;
    uint32_t length = 0;
    uint8_t *data = nullptr; // the image buffer the range lives in
    void Reset() { *this = AddressRange(); }
    void Assign(const AddressRange &other) { *this = other; }
};

// Results of the file readers.
enum CodeImageResult {
    IMAGE_LOADED = 0,
    IMAGE_NOT_READ = 1,      // file missing or not Intel HEX
    IMAGE_OVER_BUFFER = 2,   // data beyond the buffer length
    IMAGE_OVER_CODE_END = 3, // data (or the insert-code range) beyond the chip's code end
    IMAGE_LOCKED = 4,        // data inside a locked address range
    IMAGE_LOCKED_END_4K = 5, // (overlay) data inside the end-4K lock window
};

// Addresses 51 to 58 that a burn-file load may clear: the marker bytes the maker writes.
constexpr uint32_t kReservedMarkerStart = 0x33;
constexpr uint32_t kReservedMarkerBytes = 8;
// Offsets in the information area.
constexpr uint32_t kInfoIapByte = 7;
constexpr uint32_t kInfoCodeEndHi = 14;
constexpr uint32_t kInfoCodeEndLo = 15;

class CCodeImage {
  public:
    void Bind(DRIVER_RECORDS *records);
    // A new buffer of n bytes filled with the blank byte (0xFF from the flash size up), which no
    // range fills yet.
    void Allocate(size_t n);

    int LoadBinFile(const std::string &file, size_t n);
    int SaveBinFile(const std::string &file, size_t n) const;
    int LoadHexFile(const std::string &file, size_t bufferLength);
    int OverlayHexFile(const std::string &file, size_t bufferLength);
    int LoadBurnFile(const std::string &file, uint32_t infoStart, bool clearReserved, bool takeHighest);
    bool CheckBurnFileId(const std::string &file);
    // Joins ranges of which one starts where another ends.
    static void MergeRanges(std::vector<AddressRange> &ranges);

    std::vector<AddressRange> ranges;
    uint32_t recordByteTotal = 0; // byte counts of every record of the last HEX or burn file read
    uint32_t codeEnd = 0;
    std::vector<uint8_t> data;
    uint16_t configWord[2] = {}; // the configuration word and a zero word after it
    uint8_t infoByte = 0;
    uint8_t blank = 0;

    // What the last failed read found ("FILE:LINE: what"), or the text of a locked-range hit.
    const std::string &ErrorText() const { return error_; }

  private:
    int ReadHex(const std::string &file, size_t bufferLength, bool overlay);
    // The records of the file with the ranges their data fills; false (error_ set) when unreadable.
    bool ReadRecords(const std::string &file, std::vector<struct HexRecord> &records, HexAfterEnd after);

    DRIVER_RECORDS *records_ = nullptr;
    IC_INFO *chip_ = nullptr;
    std::string error_;
};

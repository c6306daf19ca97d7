// CBurnFileMaker: builds the burn file of a chip from the project's Intel HEX file (checks of the
// reserved areas, configuration bytes, checksums, CRCs, information area, identification block),
// its side files and summary, and the stand-alone make package.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct DRIVER_RECORDS;
struct IC_INFO;

// Flags of MakeBurnFile.
constexpr unsigned kBurnBlankImage = 0x01;     // no HEX file is read; the code checks are skipped
constexpr unsigned kBurnShowSummary = 0x02;    // the summary in a message box when done
constexpr unsigned kBurnCheckRanges = 0x04;    // run the code-range checks
constexpr unsigned kBurnSkipBootVector = 0x20; // skip the boot-vector checks

// Results of MakeBurnFile.
constexpr int kBurnFailed = 0; // a check failed
constexpr int kBurnMade = 1;
constexpr int kBurnIapRangeError = 11;
constexpr int kBurnConvertError = 12; // HEX or monitor file unreadable, or code too large
constexpr int kBurnCrc16Error = 13;
constexpr int kBurnBootChecksumOverlap = 34;

// Results of WriteMakePackage.
constexpr int kPackageWritten = 0;
constexpr int kPackageSwitchedOff = 1;
constexpr int kPackageNoFolder = 2;
constexpr int kPackageUpToDate = 3;
constexpr int kPackageNotWritten = 4; // a file of the package cannot be copied or written (PackageFaultText)

// The image of one run: 128 KB of code with a reservation map behind it.
constexpr uint32_t kBurnImageBytes = 0x20000;
constexpr uint32_t kIdBlockBytes = 64;
constexpr size_t kOnChipCrcBytes = 6; // where CBurnFileMaker::crcBytes holds the on-chip CRC16 pair
constexpr uint8_t kMarkerBytes[8] = {0x32, 0x32, 0x32, 0x32, 0x32, 0x00, 0x00, 0x00}; // "22222" and three zeros
constexpr int kHexExpirySeconds = 181;    // a HEX file this old is reported as expired
constexpr uint32_t kLinkLineBytes = 0x10; // the code-range hint names the first line above the vector area
// The addresses a program for the chip is linked to: from the first 16-byte line above the
// emulator's vector area up to the chip's code end, or to the byte below the emulator's monitor
// section when that lies below the code end.
struct LINK_RANGE {
    uint32_t first = 0, last = 0;
};
LINK_RANGE ProgramLinkRange(const IC_INFO &chip);
// The hint that follows a code-range message: the fennic CODE control with ProgramLinkRange
// (message key CodeRangeLinkHint, the two addresses filled in; this text without the key).
constexpr const char *kCodeRangeLinkHintText =
    "\n\n2.Link the program with fennic's CODE(%04XH-%04XH) control: the emulator keeps the addresses outside it "
    "for its vector area and its monitor.";
std::string CodeRangeLinkHint(const DRIVER_RECORDS &ctx, const IC_INFO &chip);
// The message for a program that reaches into the monitor's section while debugging (message key
// MonitorSectionOverlap: the first such address, the section's first and last; this text without
// the key), which CodeRangeLinkHint follows.
constexpr const char *kMonitorOverlapText =
    "1.The program reaches into the emulator's monitor at 0x%04X (its section is 0x%04X~0x%04X).";
// The message for code in the emulator's vector area (unVECTOR + unBootVector and the 7 bytes after
// it), followed by CodeRangeLinkHint: the keyed text CodeRangeError with the area's first and last
// address, or without the message table the fixed text. The burn-file road and the download road
// both show it.
std::string VectorAreaRangeMessage(const DRIVER_RECORDS &ctx, const IC_INFO &chip);

class CBurnFileMaker {
  public:
    void Bind(DRIVER_RECORDS *records);

    int MakeBurnFile(IC_INFO &chip, const std::string &burnFile, const std::string &projectBase, unsigned flags);
    void CheckHexFileAge(const std::string &hexFile);
    // Fills `image` (kBurnImageBytes bytes) with the program: the project's HEX file or the driver
    // context's code image; checks the code size and the chip's monitor file.
    bool ConvertHexToBin(IC_INFO &chip, std::vector<uint8_t> &image, const std::string &projectBase, unsigned flags);
    int ReadHexFile(std::vector<uint8_t> &image, const std::string &hexFile, const std::string &binFile,
                    uint32_t multiplier, uint32_t &size);
    int WriteMakePackage();
    // After WriteMakePackage gave kPackageNotWritten: the notice that names the file and why
    // (message key MakePackageIncomplete). The caller shows it: the driver's unload only logs it.
    std::string PackageFaultText() const;

    // One Intel HEX data record appended to `out`.
    static void WriteHexRecord(std::string &out, const uint8_t *data, uint32_t address, size_t count);
    static void WriteInfoRecord(std::string &out, const uint8_t *data, uint32_t address, size_t count) {
        WriteHexRecord(out, data, address, count);
    }
    // CRC-16 over 16-bit little-endian words (polynomial 0x8005, MSB first, start 0xFFFF), traced
    // to `traceFile` when it is not empty ("%04X-%04X\t%04X\t%04X\t%04X" a word: its byte indices,
    // word index, word and the CRC after it); when the trace cannot be written whole,
    // `traceFailure` (when given) gets why, else it is left as it was.
    static uint16_t CalcWordCrc16(const uint8_t *data, size_t words, const std::string &traceFile,
                                  std::string *traceFailure = nullptr);

    // State and results.
    uint8_t status = 0;
    uint16_t imageChecksum = 0, idBlockCrc = 0, onChipCrc16 = 0;
    // The on-chip CRC16 bytes at kOnChipCrcBytes + address parity, boot checksum bytes at 8 + parity.
    uint8_t crcBytes[10] = {};
    bool useContextImage = false;
    bool appChecksumRequest = false;
    uint32_t appChecksumLength = 0;
    bool makePackage = false;
    bool suppressSideFiles = false;
    bool codeRangeWarning = false;
    uint32_t iapSize = 0;
    uint8_t blank = 0;
    uint32_t codeSize = 0;
    uint32_t vectorAddress = 0, ispVector = 0, monitorStart = 0, monitorEnd = 0;
    std::string compileDateLine, packageBatchPath, summary;
    std::string packageFolder, packageFault; // the last WriteMakePackage's folder, and what it could not write

  private:
    DRIVER_RECORDS *records_ = nullptr;
};

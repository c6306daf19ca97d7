// The tool exports' work on one loaded driver: production and conversion tools initialise the
// driver for a chip without an IDE, load code images in the driver's formats, make burn files,
// set configuration words, and download or read the chip. Progress and errors go to notices.
// Every export refuses (result 0) until an InitJorv form has bound the session, and refuses null
// pointers and sizes beyond the chip; it never writes past the caller's buffer.
#pragma once
#include <cstdint>
#include <string>

#include "emulink/burn_maker.h"
#include "host/driver_session.h"
#include "rq36_host_abi.h"

// The driver library's file name that the InitJorv forms put into the module folder.
constexpr const char *kToolDriverFile = "RQ36Dll.so";
// The option rows the burn-file loader selects.
constexpr const char *kOnChipCrcOption = "On Chip CRC16";
constexpr const char *kOnChipCrcEnable = "Enable";
// The fill values of GenerateHexFile: blank flash, zeros; other values give random bytes.
constexpr int kGenerateFillBlank = 255;
constexpr int kGenerateFillZero = 0;
// The maker's flags for a tool's burn file: the code-range checks, no boot-vector checks.
constexpr unsigned kToolBurnFlags = kBurnCheckRanges | kBurnSkipBootVector;
// The 8 marker bytes the download writes at this offset (and behind the boot vector).
constexpr uint32_t kDownloadMarkerOffset = 50;

class CToolSession {
  public:
    // `moduleFolder` ends in '/': the folder the InitJorv forms take the driver and project from.
    CToolSession(DriverSession &session, std::string moduleFolder)
        : s_(session), moduleFolder_(std::move(moduleFolder)) {}

    int InitJorv(const char *chipName, const char *projectBase, const char *projectFolder, const char *driverName,
                 bool makePackage);
    int InitJorv(RQ36InitJorvBlock *block);
    int InitJorv2(const char *chipName);
    int InitJorv3(const char *chipName, const char *driverFile);

    int LoadBinFile(const char *path, const uint8_t *config);
    int Jorv2Bin();
    int LoadHexFile(const char *path);
    int CheckJorvFileId(const char *path);
    int LoadJorvFile(const char *path, uint8_t *image, char *name);
    int LoadJorvHexFile(const char *burnPath, const char *hexPath);
    int MakeJorv(char *text);
    void SetParam(const uint8_t *config, bool noMessageBox);
    void GetParam(int &checksum, char *text);
    int GenerateHexFile(const char *path, int fill);
    int SetConfigWord(int mode, uint16_t word1, uint16_t word2);
    int SetConfig(const char *option, const char *choice);
    int CalAppChecksum(uint32_t length);

    // Board side (tool_target.cpp).
    int DownloadHex(const char *path, int erase);
    int ReadRom(uint8_t *buffer);

    bool Bound() const { return bound_; }

  private:
    int Bind();
    // The project base of a load: the file cut before its extension, with the local time.
    void StampBase(const std::string &path);
    // A loader's result for a reader's code (shown text for the failures).
    int LoadResult(int code);
    void Show(const std::string &text);
    void DecodeChoices();
    // Closes the board after a failed download step; always 0.
    int DownloadFailed(const std::string &text);

    DriverSession &s_;
    std::string moduleFolder_;
    bool bound_ = false;
    bool imageLoaded_ = false;
    RQ36InitJorvBlock *block_ = nullptr; // the block form's caller block, kept for MakeJorv's summary
};

// The emulator test panel without windows: its typed fields (hexadecimal numbers and byte lists),
// one operation per numbered button sent to the board through the driver context's emulator
// driver, and the result line and mode text each operation leaves. The page of the settings sheet
// shows the fields and calls these operations; the file dialogs stay with the page.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "context/board_session.h"

class CJorvInfo;

// Reads fill a buffer of this size; a length past it is refused.
constexpr size_t kIceTestBufferSize = 0x20000;
// "12.Go/Run" lets the chip run this long before it reads the program counter.
constexpr int kIceTestRunMs = 1000;

struct ICE_TEST_FIELDS {
    std::string result;                              // 5166
    std::string e2Address = "0", e2Length = "8";     // 5085, 5086
    std::string codeAddress = "0", codeLength = "1"; // 5087, 5088
    std::string codeData;                            // 5089, bytes separated by blanks
    bool infoArea = false;                           // 5174 "InfoRom"
    std::string bpAddress = "0", bpData = "A5";      // 5090, 5091
    std::string modeText;                            // 5178
    int erasePage = 0;                               // 5093
    bool saveFile = false;                           // 5185 "SaveFile"
};

class CIceTestPanel;

// A button of the panel that needs no file: its dialog id, its text and its operation.
struct ICE_BUTTON {
    int id;
    const char *text;
    void (CIceTestPanel::*run)();
};
// In the order of their numbers.
const std::vector<ICE_BUTTON> &IceTestButtons();
constexpr int kIceReadCodeButton = 5173, kIceWriteBinButton = 5184, kIceWriteHexButton = 5186;
constexpr const char *kIceNoBoard = "No emulator board";

class CIceTestPanel {
  public:
    explicit CIceTestPanel(CJorvInfo &context);

    ICE_TEST_FIELDS fields;

    // A button of IceTestButtons(); without an emulator driver the result says so and nothing is
    // sent. False for an id that is not in the table.
    bool Press(int id);
    // Whether the emulator driver is there (otherwise the result line says so).
    bool HasBoard();

    void Init();         // 0.Init
    void Stop();         // Stop
    void EnterIceMode(); // 1
    void SetChipReset(); // 2
    void SetHwBreak();   // 3
    void ReadPc();       // 4
    void Step();         // 5
    void ResetNoBreak(); // 6
    void ReadEeprom();   // 7
    void WriteCode();    // 8
    // 9: the read into the buffer; false when the length was refused (nothing was read).
    bool ReadCode();
    // 9 with "SaveFile": the codeLength bytes of the buffer into the file (false when it cannot
    // be written, `notice` then naming the file and why).
    bool SaveReadCode(const std::string &path, std::string &notice) const;
    void SetCtrlBp();                           // 10
    void SetRetroCode();                        // 11
    void GoRun();                               // 12
    void ReadIram();                            // 13
    void WriteIram();                           // 14
    void EraseRom();                            // 15
    void WriteBinFile(const std::string &path); // 16, after the file dialog's OK
    void WriteHexFile(const std::string &path); // 17, after the file dialog's OK
    void ReadXram();
    void WriteXram();
    // "InfoRom" checked: the chip ID into the data field.
    void SetInfoArea(bool checked);

    bool RearmBreak() const { return rearmBreak_; }
    const uint8_t *ReturnRecord() const { return record_; }
    const uint8_t *Status() const { return status_; }

  private:
    void RefreshModeText();
    // The status block into the return record; with `withStack` the stack byte too.
    void CopyStatus(bool withStack);
    bool ReadPcInto(std::string &text);
    // The flow step and the mode before a code or external-RAM access.
    void EnterIceAccess();
    // The bytes of codeData (each blank-separated piece read as hexadecimal).
    std::vector<uint8_t> DataBytes() const;
    // The first `count` bytes of the buffer as hexadecimal, or `failed` when the board did not read
    // them (the buffer then holds an earlier read's bytes, which are not shown as this one's).
    std::string ReadResult(bool read, size_t count, const char *failed) const;
    // A code write at the address field, in the area the info-area box chooses; `unchecked` skips
    // the check of the driver's protected bytes.
    bool CodeWrite(const uint8_t *bytes, size_t count, bool unchecked);

    CJorvInfo &context_;
    CBoardSession board_;
    bool rearmBreak_ = false;
    uint8_t status_[kBreakContextBytes] = {};
    uint8_t record_[kReturnRecordBytes] = {};
    std::vector<uint8_t> buffer_;
};

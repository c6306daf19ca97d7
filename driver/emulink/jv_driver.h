// CJvDriverBase and CJvDriver: the SCSI-class board's chip reset, ICE-type setting, unlock, code
// read and write of any length with the writer-mode entry and page functions, and the driver's
// connect and disconnect (the SCSI-class scan).
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "chipdb/ic_info.h"
#include "emulink/jv_ice_usb.h"
#include "emulink/scsi_control.h"

// The ICE-type setting the board last received.
struct ICE_TYPE_STATE {
    uint8_t type = 0;
    int powerOnWait = 0;
    int lastPositiveWait = 0;
    bool busyPin = false;
    bool iic2 = false;
    uint8_t lowVdd = 0, delay = 0, writeWord = 0;
};

// The writer-mode entry of the SCSI-class board's code read and write: t the ICROM type, the area,
// the delay-mode flag and the chip's control-value pairs.
std::vector<EntryStep> ScsiReadEntry(uint32_t t, int area, uint8_t delayMode, const SETCTRL_PAIR pairs[]);
std::vector<EntryStep> ScsiWriteEntry(uint32_t t, int area, uint8_t delayMode, const SETCTRL_PAIR pairs[]);

class CJvDriverBase : public CJV4410ICE_Control {
  public:
    using CJV4410ICE_Control::CJV4410ICE_Control;

    // Page select on page-select chips (SelectPageBy).
    int SelectPage(uint8_t delayMode, int region, uint8_t page, bool force) final;

  protected:
    int SetIceTypeBase(uint8_t type, uint8_t powerOnWait, bool busyPin, bool iic2, uint8_t lowVdd, uint8_t delay,
                       uint8_t writeWord, uint8_t byteDelay);
    int UnlockProtectBase(uint32_t t, bool eraseAfter, uint8_t fill);
    // The code read and write blocks of any length (split into commands of at most 64 KB).
    int ReadCodeBlocks(uint8_t *buffer, uint32_t address, size_t length, bool secondRegion);
    int WriteCodeBlocks(const uint8_t *data, uint32_t address, size_t length, bool secondRegion);
    ICE_TYPE_STATE iceType_;
    std::optional<uint8_t> lastPageControl_; // the page select's last control value
};

class CJvDriver : public CJvDriverBase {
  public:
    using CJvDriverBase::CJvDriverBase;

    // The driver context's records: the chip record and the first log.
    void Bind(DRIVER_RECORDS *records) { records_ = records; }

    // Connects the SCSI-class board whose inquiry name is the chip's ICE name: 0 when one is open.
    int API_JV4410_Init(bool showMessage);
    void API_JV4410_StopTarget();
    void EnableWriteSystemConfig2Byte(bool on);
    bool IsWriteSystemConfig2Byte() const { return writeConfig2Byte_; }
    // One log line for the board's error codes 1-7.
    void ReportIceError(uint8_t code);

    bool connected = false;

    // The SCSI-class board's link operations of the driver part: chip reset, ICE type, unlock,
    // code read and write of any length with the writer-mode entry (the chip's pair values are the
    // entry tables' own), the E2PROM read.
    int SetChipReset() final;
    int SetIceType(const ICE_TYPE_REQUEST &request) final;
    int UnlockProtect(uint32_t t, bool eraseAfter, uint8_t fill, std::optional<uint8_t> control) final;
    int ReadCode(uint8_t *buffer, uint32_t address, size_t length, uint32_t t, int area,
                 std::optional<uint8_t> control) final;
    int WriteCode(const uint8_t *data, uint32_t address, size_t length, uint32_t flashSize, uint32_t t, int area,
                  uint8_t delayMode, std::optional<uint8_t> control) final;
    int ReadE2prom(uint8_t *buffer, uint16_t address, size_t length) final;
    void ResetChipAfterWriterEntry(bool on) final { resetAfterWriterEntry_ = on; }

  private:
    bool writeConfig2Byte_ = false;
};

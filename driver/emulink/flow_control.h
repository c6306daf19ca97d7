// CFlowControl: the named download flow steps of a chip (from the chip database, or the chip's
// own option file), applied by name at fixed points of the flash controller's work, and written
// back into a chip's XML file by the settings dialog.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct DRIVER_RECORDS;
class CXmlReader;

// One flow step (made with an empty name, all flags false and 0).
struct FLOW_ITEM {
    std::string name;
    bool enable = false;
    bool changeHardwareReset = false; // hand the chip's access timing to the board again
    bool enterWriterMode = false;     // commands first enter writer mode
    bool hardwareReset = false;       // power-on reset of the chip now
    bool softwareReset = false;       // a chip reset follows each writer-mode entry
    bool changeDownloadTime = false;  // use this step's download time instead of the chip's
    int32_t downloadTime = 0;
    bool forceEmulatorMode = false;    // set the board mode to emulator mode
    bool delayedHardwareReset = false; // hand a download time (not 0) with the timing
};

// The suffix of a step's USB-board form.
constexpr const char *kUsbStepSuffix = "_QCORVEL";
// Board firmware older than this (plain text comparison) cannot make a hardware reset itself.
constexpr const char *kHardwareResetFirmware = "3.b9";

class CFlowControl {
  public:
    void Bind(DRIVER_RECORDS *records) { records_ = records; }
    // The default steps from the chip database, the chip's steps from its option file (or the
    // defaults), and the edit copy.
    void LoadFromChipXml();
    // Applies the chip step of that name (its USB form first when the USB board is connected).
    void ApplyStep(const std::string &name);
    // Writes the edit copy into a chip's XML file: each step line of its DownloadFlash block is
    // rewritten with the step its Name value names, or a block is inserted before "</ChipInfo>".
    // False when the file does not load as XML or nothing was written; the file is replaced only
    // when complete, and when it cannot be (a full disk) `*failure` (when given) says why.
    bool SaveToChipXml(const std::string &file, std::string *failure = nullptr);
    // The first chip step whose name occurs anywhere inside the text, -1 when none.
    int FindItem(const std::string &text) const;
    // One step as a line of the DownloadFlash block.
    std::string FormatItem(const FLOW_ITEM &item) const;

    // Reads the DownloadFlash steps of a document; false (nothing read) when it has a nonzero
    // StopFlow attribute.
    static bool ParseItems(CXmlReader &reader, std::vector<FLOW_ITEM> &out);

    std::vector<FLOW_ITEM> defaults; // the chip database's steps
    std::vector<FLOW_ITEM> steps;    // the chip's steps, which ApplyStep uses
    std::vector<FLOW_ITEM> edit;     // the copy the dialogs edit and SaveToChipXml writes
    int alignmentLength = 0;

  private:
    const FLOW_ITEM *Find(const std::string &name) const;

    DRIVER_RECORDS *records_ = nullptr;
};

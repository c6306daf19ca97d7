// The download flow steps the chip files state: the FlowControl element of the chip database (the
// default steps and the width of a written step line's head) and of a chip's option file (its own
// steps). CFlowControl (emulink/flow_control.h) applies them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class CNumberFields;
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

// The steps of the download flow, by the names the chip files give them (the flash controller
// applies each at its point of the flow); a step's USB-board form adds kUsbStepSuffix to its name.
constexpr const char *kFlowStepNames[] = {
    "InitialTarget_ReadID",
    "InitialTarget_ReadSystemConfig",
    "InitialTarget_After_ReadSystemConfig",
    "InitialTarget_Before_UnlockProtected",
    "InitialTarget_After_UnlockProtected",
    "Test_ReadRom",
    "Erase_Write_0",
    "Erase_WriteSystemConfig",
    "Write_ReadSystemConfig",
    "Verify_FlashRom",
    "Final_Reset_Chip",
};
// The suffix of a step's USB-board form.
constexpr const char *kUsbStepSuffix = "_QCORVEL";

// Whether a name is one of kFlowStepNames (with or without kUsbStepSuffix).
bool IsFlowStepName(const std::string &name);

// Whether the document has a FlowControl/DownloadFlash element.
bool HasDownloadFlash(CXmlReader &doc);

// Reads the DownloadFlash steps of a document into `out`; false (nothing read) when its StopFlow
// attribute is not 0. A step's missing attributes keep their defaults. StopFlow and the steps'
// number attributes (IsChangeICROM_DLTIME, ForceICE_MODE, DelayTime_HardwareReset: not 0 is true;
// ICROM_DLTIME) are decimal digits, each read whole (CNumberFields::Stated); one that is not, an
// empty one among them, reads as 0 and is kept in `numbers` for the file's reader to refuse the
// file with; so is a step whose Name is none of kFlowStepNames (it would never be applied) and an
// attribute the steps do not have (a misspelling, whose value would be skipped).
bool ReadFlowSteps(CXmlReader &doc, std::vector<FLOW_ITEM> &out, CNumberFields &numbers);

// The chip database's FlowControl/AlignmentLenght, decimal digits read whole as the steps' numbers
// are (0 when the element is missing).
int ReadFlowAlignment(CXmlReader &db, CNumberFields &numbers);

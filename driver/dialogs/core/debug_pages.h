// The engineering pages of the settings sheet without windows: the switches of the debug settings
// page and the Debug 2 page, the flow-step editor, the board actions (read and write the whole
// code memory, the bare HEX download) and the test-image generator with its burn-file conversion.
#pragma once
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "emulink/flow_control.h"

class CJorvInfo;

// The switches the two pages set, each with its project settings key (ProjectKey of the same or a
// like name; the updater switch has none, it is byte 1 of the shared target-state block). Some are
// kept in the project settings file at once (the page writes their key, creating the file first),
// the others in the driver context, which saves them with its project state.
enum class DebugSwitch {
    LogFile,     // the main log
    LogDriver,   // the driver log
    MakeAllJorv, // "Make *.jorv" makes every chip's burn files
    PageLockEnable,
    ShowFrcf,
    MsgBeforeDownload,
    MsgBeforeReadCode,
    UnlockPlusErase,
    ForceErase,
    WriteOneByte,
    SkipReadId,
    ShowUpdater,
    SkipReadSfr,
    SkipReadXram,
    SkipReadPc,
    Skip33To3ACheck,
    SkipCodeEndCheck,
    PageLock12K, // its key holds the inverse
};

// The state a switch's box shows when its page opens: the project settings file's key for the
// switches kept there (a missing key or file reads 0), the driver context's member otherwise;
// "Show FRCF" and "ShowUpdater" start cleared.
bool DebugSwitchOnOpen(const CJorvInfo &context, DebugSwitch which);
// The page's opening takes DBG_SKIP_READ_ID of the project settings file into the driver context,
// whatever it held before; returns the value.
int TakeSkipReadId(CJorvInfo &context);
// A click: the driver context's member (and the log it switches) and, for the switches kept in the
// project settings file, their key.
void SetDebugSwitch(CJorvInfo &context, DebugSwitch which, bool on);

// The seven boxes of a flow step, in the page's order.
enum class FlowBox {
    Enable,
    SetIceType,
    EnterWriterMode,
    HardwareReset,
    SoftwareReset,
    ForceIceMode,
    DelayHardwareReset
};
constexpr int kFlowBoxCount = 7;

struct FLOW_BOX_STATE {
    bool checked = false;
    bool enabled = false;
};
// How the boxes show a step: the step's fields; every box but Enable only while the step is
// enabled, "DelayTime Hardware Reset" only while "Set ICE Type" is also set.
FLOW_BOX_STATE FlowBoxState(const FLOW_ITEM &step, FlowBox box);
// A click on a box edits the step at `index` of the edit copy; false for an index outside it.
bool EditFlowStep(CFlowControl &flow, size_t index, FlowBox box, bool on);
// "Reset": the defaults over the edit copy and the active steps; no file is written.
void ResetFlowSteps(CFlowControl &flow);
// "Save": the edit copy becomes the active steps and is written into the option file named after the
// chip (tin/Option/NAME.tin of the driver folder), made writable first. `path` receives that file,
// and `failure` why it could not be written ("" when it was, or when it does not load as XML).
bool SaveFlowSteps(CJorvInfo &context, std::string &path, std::string &failure);

// Results of the board actions (what the page shows in its message box).
struct BOARD_ACTION_RESULT {
    bool done = false;
    std::string text; // the message to show; "" when the action ended without one
};

// "Read Rom", first half: the target session and the chip-ID check; on failure the session is
// stopped again.
bool OpenRomSession(CJorvInfo &context);
// "Read Rom", second half: reads the whole flash in emulator mode and writes it to `path` (beside
// it first, then renamed); a failed read writes no file. The session is stopped in every case.
BOARD_ACTION_RESULT ReadRomToFile(CJorvInfo &context, const std::string &path);
// "Write Rom": programs the file from address 0 and reads it back, then stops the session. A file
// larger than the flash (or unreadable) is refused before the board is touched.
BOARD_ACTION_RESULT WriteRomFromFile(CJorvInfo &context, const std::string &path);

// "Download Hex": the HEX file (the project's own when `path` is empty) written bare into the flash
// sized image, after an optional erase of the whole flash.
BOARD_ACTION_RESULT DownloadHexBare(CJorvInfo &context, const std::string &path, bool erase);

// "Read ID"'s dump of the information area: its first 32 bytes as "%02X " each, "\r\n" after the
// sixteenth.
std::string IdDumpText(const std::vector<uint8_t> &info);

// The fill of a test image.
enum class TestFill { Random, Full0xFF, Full0 };

// The largest "Code End" of a test image: below the generator's buffer and the chip's flash.
uint32_t TestImageLimit(const CJorvInfo &context);
// "Create Jorv+Hex": bytes 0..codeEnd as "_random.bin" in the project folder, the even count of them
// as "_random.hex" (16-byte records and the end record), that HEX copied over the project's HEX and
// converted into a burn file. A "Code End" past TestImageLimit is refused with a message and no
// file is written.
BOARD_ACTION_RESULT CreateTestImage(CJorvInfo &context, uint32_t codeEnd, TestFill fill, unsigned seed,
                                    const std::tm &now);

// The configuration values "Set Config Word" hands to the conversion.
struct CONFIG_WORDS {
    bool set = false;
    uint16_t a = 0, b = 0;
};
// The burn-file name base of a conversion: the HEX path up to its last '.', "_" and the time
// ("%04d%02d%02d%02d%02d%02d").
std::string TimeStampedBase(const std::string &hexPath, const std::tm &now);
// "Hex 2 Jorv": the HEX file into the code image and a burn file named from the time-stamped base
// (BASE.jorv); the project base is that base while the maker runs and the project's own again
// afterwards. `made` receives the burn file's path.
bool ConvertHexToJorv(CJorvInfo &context, const std::string &hexPath, const CONFIG_WORDS &words, const std::tm &now,
                      std::string &made);

// "Read Jorv": the burn file into the code image, sized for the flash and the information area,
// copied into `image`; the configuration bytes and option choices are taken from it and the
// 33-to-3A check is skipped from then on, as the tool export's loader does, but the project base
// stays the project's. False (a message shown) when the file cannot be read.
bool ReadBurnFile(CJorvInfo &context, const std::string &path, std::vector<uint8_t> &image);

/*
 * Loads the chip driver library and, through its exported functions, programs a project's image
 * into the target or reads the flash back. A download hands the driver parameter blocks, a message
 * window and a callback, then walks a fixed series of AG_Init codes. The driver fetches the image
 * piece by piece through TargetCallback and sends its text lines through the window. The callback
 * gets no context, so the running download is reached through one global pointer, which allows one
 * download at a time.
 */
#include "core/target_download.h"

#include "core/checked_format.h"
#include "core/files.h"
#include "core/main_frame.h"
#include "core/project_files.h"
#include "dynlib.h"
#include "rq36_host_abi.h"

#include <dlfcn.h>

#include <cstring>
#include <memory>

namespace touchtool {

// Capability, device-family and AG_Init codes of the host sequence.
constexpr uint32_t kToolHostCode = 3841;
constexpr uint32_t kCapProjectLookup = 109;
constexpr uint32_t kCapSettingsSheet = 110;
constexpr uint32_t kEnumProjectHandOver = 2;
constexpr uint32_t kDeviceFamily8051 = 8051;
constexpr uint16_t kItemHostWindow = 0x30A;
constexpr uint16_t kItemInstance = 0x30B;
constexpr uint16_t kItemPcSlot = 0x30F;
constexpr uint16_t kItemUnused = 0x310;
constexpr uint16_t kItemMessage = 0x311;
constexpr uint16_t kItemCallback = 0x312;
constexpr uint16_t kItemErase = 0x313;
constexpr uint16_t kItemDownload = 0x314;
constexpr uint16_t kInitFeatures = 0x100;
constexpr uint16_t kFirstFeature = 0x201;
constexpr uint16_t kLastFeature = 0x207;
// Host callback codes.
constexpr uint32_t kCallbackProgress = 2;
constexpr uint32_t kCallbackSegment = 15;
// Driver message kinds (wparam).
constexpr uintptr_t kMessageConnectionLost = 5;
constexpr uintptr_t kMessageDownloadText = 6;
constexpr uintptr_t kMessageText = 12;
// Driver texts longer than this are not shown.
constexpr size_t kDriverTextLimit = 1000;
// Texts of the parameter block and the project folder text.
constexpr size_t kParamTextSize = 512;

// The segment table: the code bytes handed out skip the spare bytes between the vectors.
static const SegmentSpan kSegmentTable[] = {{0x00, 0x12}, {0x13, 7}, {0x1B, 7}, {0x23, 6}, {0x2B, 6},
                                            {0x3B, 6},    {0x43, 3}, {0x4B, 3}, {0x53, 0}};
constexpr int kLastSegment = 8;

// The last segment is the rest of the image, so the length must not be below kMinimumImageLength
// or the unsigned subtraction wraps. The gaps between entries are the spare bytes: index 1 covers
// 0x13 to 0x19 and index 2 starts at 0x1B, so 0x1A is skipped. An index outside 0 to 8 gives a
// count of 0.
SegmentSpan SegmentOfImage(int index, size_t length) {
    if (index < 0 || index > kLastSegment) return {0, 0};
    if (index == kLastSegment) return {0x53, static_cast<uint32_t>(length - kMinimumImageLength)};
    return kSegmentTable[index];
}

namespace {

// The parameter block of capability call 110: four texts, referred to by the slot record.
struct CDriverParam {
    char driverPath[kParamTextSize] = {};
    char options[kParamTextSize] = {};
    char targetConfig[kParamTextSize] = {};
    char spare[kParamTextSize] = {};
    RQ36CapabilityRecord slots = {};
    // The slots point into this very object, so a copy would still refer to the arrays of the
    // original. It has to stay in one place while the driver uses it.
    CDriverParam() {
        slots.slot[RQ36_CAP_SLOT_TOOL_PATH] = driverPath;
        slots.slot[RQ36_CAP_SLOT_OPTIONS] = options;
        slots.slot[RQ36_CAP_SLOT_PROJECT] = targetConfig;
    }
};

// The state of the one download in progress, reached by the host callback, which has no context.
struct DownloadSession {
    CMainFrame &frame;
    std::string imagePath;
    std::vector<uint8_t> image;
    int segmentIndex = 0;
    // Its address also serves as a token: the driver passes it back to ask for the next segment.
    RQ36Segment record = {};
};
DownloadSession *g_download = nullptr;

// Cuts a long text to size - 1 characters, 511 for a field of 512; size must be at least 1.
void CopyText(char *field, size_t size, const std::string &text) {
    std::strncpy(field, text.c_str(), size - 1);
    field[size - 1] = '\0';
}

// A segment call with a null p starts over: the image is loaded and segment 0 is returned. Each
// later call passes the returned record back and gets the same record with the next span, so the
// second call yields start 0x13 and count 7. For a segment call, a result of 0 means that no
// segment is available.
uintptr_t TargetCallback(uint32_t code, void *p) {
    DebugTrace(" ----------------- pCBF nCode = %u, p = %p", code, p);
    DownloadSession *s = g_download;
    if (!s) return 0;
    if (code == kCallbackSegment) {
        ++s->segmentIndex;
        if (!p) {
            std::string bytes;
            DebugTrace("bin file: %s", s->imagePath.c_str());
            if (!IsRegularFile(s->imagePath) || !ReadWholeFile(s->imagePath, bytes)) {
                s->frame.ui.Notify("T_MEDIA_ERROR", s->frame.Text("T_MEDIA_ERROR"), s->frame.Text("ID_WIN_TITLE"),
                                   NoticeIcon::Error);
                return 0;
            }
            // Keeps the length subtraction in SegmentOfImage from wrapping.
            if (bytes.size() < kMinimumImageLength) {
                s->frame.LogOutput(kLevelError, "%s: %zu bytes, an image needs at least %zu", s->imagePath.c_str(),
                                   bytes.size(), kMinimumImageLength);
                return 0;
            }
            DebugTrace("bin file length: %zu", bytes.size());
            s->image.assign(bytes.begin(), bytes.end());
            s->segmentIndex = 0;
            s->record = {};
            s->record.total = static_cast<uint32_t>(s->image.size() - kSkippedVectorBytes);
        } else if (p != &s->record || s->image.empty()) {
            return 0;
        }
        SegmentSpan span = SegmentOfImage(s->segmentIndex, s->image.size());
        s->record.start = span.start;
        s->record.count = span.count;
        s->record.bytes = s->image.data() + span.start;
        return reinterpret_cast<uintptr_t>(&s->record);
    }
    if (code == kCallbackProgress && p && s->frame.downloadProgress) {
        const RQ36Progress *progress = static_cast<const RQ36Progress *>(p);
        s->frame.downloadProgress->Update(progress->job, progress->percent, progress->text ? progress->text : "");
    }
    return 0;
}

// The driver's text lines as the finish page shows them: one trailing line end dropped, twice.
intptr_t HostWindowSend(void *context, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    CMainFrame &frame = *static_cast<CMainFrame *>(context);
    DebugTrace("on plugin msg %lx %lx", static_cast<unsigned long>(wparam), static_cast<unsigned long>(lparam));
    if (message != kDriverMessage) return 0;
    if (wparam == kMessageConnectionLost) {
        frame.LogOutput(kLevelProgress, "terminate target!");
        return 0;
    }
    const char *text = reinterpret_cast<const char *>(lparam);
    // lparam is read as text only for the two text kinds, and kMessageText is shown only in debug
    // mode.
    if (!text || (wparam != kMessageDownloadText && !(wparam == kMessageText && frame.DebugMode()))) return 0;
    // Looks at no more than 1001 bytes, so an overlong text is dropped whole: 1000 characters are
    // shown, 1001 are not.
    size_t length = strnlen(text, kDriverTextLimit + 1);
    if (length > kDriverTextLimit) return 0;
    std::string line(text, length);
    for (int i = 0; i < 2 && !line.empty() && (line.back() == '\r' || line.back() == '\n'); ++i) line.pop_back();
    frame.LogText(kLevelProgress, line);
    return 0;
}

int HostWindowPost(void *context, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    HostWindowSend(context, message, wparam, lparam);
    return 1;
}

} // namespace

// Returns 1 when each AG_Init call gave 0, else 0. The driver gets raw pointers to ide,
// folderText, param and window, so these locals must live until the last call.
int DownloadToTarget(CMainFrame &frame, const std::string &name, const std::string &folder) {
    std::string driverPath = JoinPath(frame.appFolder, kDriverLibrary);
    platform::DynamicLibrary driver;
    RQ36DllLm3Cap dllLm3Cap = nullptr;
    RQ36EnumLm351 enumLm351 = nullptr;
    RQ36AgInit agInit = nullptr;
    if (driver.Open(driverPath)) {
        dllLm3Cap = reinterpret_cast<RQ36DllLm3Cap>(driver.Symbol("DllLm3Cap"));
        enumLm351 = reinterpret_cast<RQ36EnumLm351>(driver.Symbol("EnumLm351"));
        agInit = reinterpret_cast<RQ36AgInit>(driver.Symbol("AG_Init"));
    }
    // Also covers a library that did not open, since the three pointers are then still null.
    if (!dllLm3Cap || !enumLm351 || !agInit) {
        const char *reason = dlerror();
        frame.LogOutput(kLevelError, "%s: %s", driverPath.c_str(), reason ? reason : "an export is missing");
        frame.ui.Notify("T_MEDIA_ERROR", frame.Text("T_MEDIA_ERROR"), frame.Text("ID_WIN_TITLE"), NoticeIcon::Error);
        return 0;
    }
    // objectFolder is joined by plain concatenation and must bring its own separators: /p,
    // /Objects/ and demo give /p/Objects/demo, and the image is then /p/Objects/demo_bin.bin.
    std::string base = frame.objectsBesideSources ? JoinPath(folder, name) : folder + frame.objectFolder + name;
    auto ide = std::make_unique<RQ36IdeBlock>();
    std::memset(ide.get(), 0, sizeof *ide);
    auto folderText = std::make_unique<char[]>(kParamTextSize);
    CopyText(folderText.get(), kParamTextSize, folder);
    CopyText(ide->driverPath, sizeof ide->driverPath, driverPath);
    ide->projectPath = folderText.get();
    CopyText(ide->projectBase, sizeof ide->projectBase, base);
    CopyText(ide->vendor, sizeof ide->vendor, "jorv");
    CopyText(ide->device, sizeof ide->device, frame.CurrentType() ? frame.CurrentType()->deviceName : "");
    auto param = std::make_unique<CDriverParam>();
    CopyText(param->driverPath, kParamTextSize, driverPath);
    CopyText(param->targetConfig, kParamTextSize, JoinPath(folder, name + "_Target.cfg"));

    DownloadSession session{frame, base + "_bin.bin", {}, 0, {}};
    g_download = &session;
    // Clears the global on each way out, so a callback after the return finds no session instead
    // of a dead one.
    struct Unbind {
        ~Unbind() { g_download = nullptr; }
    } unbind;

    dllLm3Cap(kToolHostCode, nullptr);
    DebugTrace("fDllLm3Cap return %u", dllLm3Cap(kToolHostCode, nullptr));
    DebugTrace("fDllLm3Cap return %u", dllLm3Cap(kCapProjectLookup, ide.get()));
    DebugTrace("fDllLm3Cap return %u", dllLm3Cap(kCapSettingsSheet, &param->slots));
    // A failure to read the state is only logged; the download goes on.
    if (CChipType *type = frame.CurrentType()) {
        std::string tinFolder = frame.objectsBesideSources ? folder : folder + frame.objectFolder;
        std::string error;
        ReadStateFromTin(*type, tinFolder, error);
        if (!error.empty()) frame.LogText(kLevelError, error);
    }
    enumLm351(nullptr, kToolHostCode);
    uint32_t family = enumLm351(ide.get(), kEnumProjectHandOver);
    if (family != kDeviceFamily8051) {
        frame.LogOutput(kLevelError, "download: EnumLm351 2 returned %u, not 8051", family);
        return 0;
    }
    RQ36HostWindow window = {&frame, HostWindowSend, HostWindowPost};
    struct Item {
        uint16_t code;
        void *vp;
    };
    // What vp holds depends on the code: a pointer to data, the library handle, a function, or for
    // kItemMessage a plain number cast to a pointer. HostWindowSend later compares incoming
    // messages with that number.
    const Item items[] = {{kItemHostWindow, &window},
                          {kItemInstance, driver.Handle()},
                          {kItemPcSlot, nullptr},
                          {kItemUnused, nullptr},
                          {kItemMessage, reinterpret_cast<void *>(static_cast<uintptr_t>(kDriverMessage))},
                          {kItemCallback, reinterpret_cast<void *>(&TargetCallback)},
                          {kInitFeatures, nullptr}};
    std::vector<Item> sequence(std::begin(items), std::end(items));
    for (uint16_t code = kFirstFeature; code <= kLastFeature; ++code) sequence.push_back({code, nullptr});
    sequence.push_back({kItemErase, nullptr});
    sequence.push_back({kItemDownload, nullptr});
    // Runs 16 codes in order: the seven listed above, 0x201 to 0x207, erase, download. Stopping at
    // the first nonzero result means that no download is started after a failed erase.
    for (const Item &item : sequence) {
        uint32_t result = agInit(item.code, item.vp);
        if (result != 0) {
            frame.LogOutput(kLevelError, "download: AG_Init 0x%03X returned %u", item.code, result);
            return 0;
        }
    }
    return 1;
}

// Loads the driver by itself and needs no download session. The bytes are set only on success;
// each failure sets the error text.
bool ReadBackFlash(CMainFrame &frame, size_t length, std::vector<uint8_t> &bytes, std::string &error) {
    std::string driverPath = JoinPath(frame.appFolder, kDriverLibrary);
    platform::DynamicLibrary driver;
    if (!driver.Open(driverPath)) {
        error = driverPath + ": the driver cannot be loaded";
        return false;
    }
    auto initJorv = reinterpret_cast<RQ36InitJorv2>(driver.Symbol("InitJorv_2"));
    auto readRom = reinterpret_cast<RQ36ReadRom>(driver.Symbol("ReadROM"));
    if (!initJorv || !readRom) {
        error = driverPath + ": InitJorv_2 or ReadROM is missing";
        return false;
    }
    std::string device = frame.CurrentType() ? frame.CurrentType()->deviceName : "";
    // Success is 1 here and for ReadROM, unlike AG_Init, where it is 0.
    if (initJorv(device.c_str()) != 1) {
        error = "the driver could not be set up for " + device;
        return false;
    }
    // The driver fills a buffer of the chip's flash size; a buffer of the largest flash is given.
    std::vector<uint8_t> flash(std::max<size_t>(length, RQ36_ROM_BUFFER_MIN), 0xFF);
    // The call takes no length, so the buffer must have the full size even when few bytes are
    // wanted. Bytes the driver does not write stay 0xFF.
    if (readRom(flash.data()) != 1) {
        error = "the driver could not read the flash";
        return false;
    }
    bytes.assign(flash.begin(), flash.begin() + static_cast<std::ptrdiff_t>(length));
    return true;
}

} // namespace touchtool

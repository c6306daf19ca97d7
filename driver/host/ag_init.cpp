/*
 * Answers the host's AG_Init calls: the code's group picks initialisation, a feature query, an
 * item or an execute request, and the same epilogue follows whichever ran. Many items store host
 * pointers and values in the session's HOST_LINK, so they have to arrive before the call that uses
 * them, as the callback does before initialisation. A failed initialisation and an
 * uninitialisation both set the link's disconnected flag, and a reset is refused while it is set.
 * A static menu table ties the peripheral views to the update and close walks.
 */
#include "host/ag_init.h"

#include "context/project_settings.h"
#include "emulink/driver_router.h"
#include "host/capability.h"
#include "host/debug_output.h"
#include "host/lcd_view.h"
#include "host/peripheral_views.h"

namespace {

constexpr const char *kDefaultLcdPattern = "lib/Pat/ICEBM.PAT";
constexpr const char *kLcdFileExtension = ".LCD";
constexpr const char *kDisassembleCommand = "U $\n";

// The peripheral views: the touch-key watch view and the external RAM view. Their windows come
// with the dialog library (host/peripheral_views); without it a view has no window and nothing to
// update.
RQ36PeripheralView g_watchView = {0, nullptr, {-1, -1, -1, -1}, nullptr, CloseTouchWatchView};
RQ36PeripheralView g_xramView = {0, nullptr, {-1, -1, -1, -1}, nullptr, CloseXramView};
// The RQ36_MENU_END entry must stay last: the update and close loops stop on it and have no other
// bound. The host is given a pointer to this table itself, not a copy.
RQ36MenuEntry g_menuTable[] = {
    {RQ36_MENU_VIEW, "Display Touch Key AP and Run ", OpenTouchWatchView, {0, 0}, &g_watchView},
    {RQ36_MENU_VIEW, "Show XRam ", OpenXramView, {0, 0}, &g_xramView},
    {RQ36_MENU_END, nullptr, nullptr, {0, 0}, nullptr},
};

// Used for trace text only: where pointers are wider than unsigned, the upper bits are dropped.
unsigned VpWord(void *vp) { return static_cast<unsigned>(reinterpret_cast<uintptr_t>(vp)); }

// The LCD editor's two files in the project settings file: empty ones get their defaults.
void PresetLcdPaths(CJorvInfo &ctx, std::string &pattern, std::string &lcd) {
    const std::string file = ctx.ProjectStateFile();
    ReadSettingsKey(file, ProjectKey::LcdPattern, pattern);
    ReadSettingsKey(file, ProjectKey::LcdFile, lcd);
    // A default is also written to the settings file, so the file and the editor name the same
    // path.
    if (pattern.empty()) {
        pattern = ctx.Folder().folder + kDefaultLcdPattern;
        WriteSettingsKey(file, ProjectKey::LcdPattern, pattern);
    }
    if (lcd.empty()) {
        lcd = ctx.Project().m_strProjectBase + kLcdFileExtension;
        WriteSettingsKey(file, ProjectKey::LcdFile, lcd);
    }
}

// Shows the chip's LCD RAM in the LCD editor (started when it has no window): everything the
// editor needs, the target start, then the current LCD RAM. False when the editor does not answer.
bool StartLcdEditor(CJorvInfo &ctx, const std::string &pattern, const std::string &lcd) {
    if (!ctx.LcdLink().OpenLcdEditor(pattern, lcd)) return false;
    ctx.LcdLink().NotifyLcdEditorStart();
    // The SFR read is placed at the middle of the image; the lower half stays zero, and with no
    // router the whole image does.
    uint8_t sfrImage[kSfrImageBytes] = {};
    if (ctx.Router()) ctx.Router()->Call(API_JV4410_ReadAllSFR, sfrImage + kSfrImageBytes / 2);
    UpdateLcdEditorRam(ctx, sfrImage);
    return true;
}

// What vp means depends on the item: the address of a slot to fill, a slot to remember, or a value
// carried in the pointer itself. Erase and download return their own result; an unknown item is
// accepted with RQ36_AG_OK.
uint32_t InitItem(DriverSession &s, uint8_t item, void *vp) {
    HOST_LINK &link = s.link;
    switch (item) {
    case RQ36_ITEM_MENU_TABLE:
        if (vp) *static_cast<RQ36MenuEntry **>(vp) = g_menuTable;
        BindPeripheralViews(s);
        // InitTargetForDebug skips its LCD step in tool mode, so the items that clear toolMode
        // decide whether the LCD editor may start.
        s.ctx.Work().toolMode = false;
        return RQ36_AG_OK;
    case RQ36_ITEM_UPDATE_VIEWS:
        if (vp) *static_cast<void (**)(void)>(vp) = UpdatePeripheralViews;
        s.ctx.Work().toolMode = false;
        return RQ36_AG_OK;
    case RQ36_ITEM_ACTIVE_WINDOW:
        link.activeWindowSlot = vp;
        s.ctx.Work().toolMode = false;
        return RQ36_AG_OK;
    case RQ36_ITEM_HOST_WINDOW: link.window = static_cast<RQ36HostWindow *>(vp); return RQ36_AG_OK;
    case RQ36_ITEM_INSTANCE: link.instance = vp; return RQ36_AG_OK;
    case RQ36_ITEM_BREAK_LIST:
        link.breakListHead = static_cast<RQ36Breakpoint **>(vp);
        s.ctx.Work().toolMode = false;
        return RQ36_AG_OK;
    case RQ36_ITEM_PC_SLOT: link.pcSlot = static_cast<uint32_t *>(vp); return RQ36_AG_OK;
    case RQ36_ITEM_MESSAGE: link.message = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(vp)); return RQ36_AG_OK;
    case RQ36_ITEM_CALLBACK: link.callback = reinterpret_cast<RQ36HostCallback>(vp); return RQ36_AG_OK;
    case RQ36_ITEM_ERASE: return static_cast<uint32_t>(s.ctx.InitDevFlash());
    case RQ36_ITEM_DOWNLOAD: return static_cast<uint32_t>(s.ctx.FlashLoad());
    }
    return RQ36_AG_OK;
}

// Resets the link's flags, hands the bank table to the host, then initialises the target.
// inInitialisation is cleared before the result is looked at, so a failed start does not leave it
// set. The disassemble command is sent last, after the register view has been built.
uint32_t InitFeatures(DriverSession &s) {
    HOST_LINK &link = s.link;
    link.disconnected = 0;
    link.lostPosted = false;
    link.features = 0;
    if (link.callback) link.callback(RQ36_CB_BANK_TABLE, s.parts.bankTable);
    link.inInitialisation = 1;
    uint32_t result = InitTargetForDebug(s);
    link.inInitialisation = 0;
    if (result != RQ36_AG_OK) {
        // Nothing is connected: every later call fails at once instead of answering for a board
        // that is not there, until an initialisation succeeds.
        link.disconnected = 1;
        return result;
    }
    if (s.parts.buildRegisterView) s.parts.buildRegisterView();
    if (link.callback) link.callback(RQ36_CB_COMMAND, const_cast<char *>(kDisassembleCommand));
    return RQ36_AG_OK;
}

void Uninit(DriverSession &s) {
    CJorvInfo &ctx = s.ctx;
    // With both buffers empty there is nothing to end, and the link is left as it is.
    if (ctx.Work().romBuf.empty() && ctx.Work().nmiBuf.empty()) return;
    s.link.disconnected = 1;
    ClosePeripheralViews();
    ctx.StopTarget();
    // The options go back into the host's block through the pointer kept from an earlier
    // capability call, so that block must still exist here.
    if (RQ36IdeBlock *ide = s.link.ideBlock)
        std::snprintf(ide->targetOptions, sizeof ide->targetOptions, "%s",
                      FormatTargetOptions(s.ctx.Host().targetOptions).c_str());
    ctx.FlushProjectState();
}

// Fails (RQ36_AG_BUSY) without a session or when the board did not take the reset: the chip is
// not stopped at its reset address, and no later call may take it as stopped.
uint32_t Reset(DriverSession &s) {
    s.ctx.Work().toolMode = false;
    if (s.link.disconnected) return RQ36_AG_BUSY;
    if (!s.link.window) return RQ36_AG_OK;
    if (s.parts.resetTarget && !s.parts.resetTarget()) return RQ36_AG_BUSY;
    s.ctx.SendIdeText("dasm....OK.\n");
    return RQ36_AG_OK;
}

} // namespace

void UpdatePeripheralViews() {
    for (RQ36MenuEntry *entry = g_menuTable; entry->kind != RQ36_MENU_END; ++entry)
        if (entry->view && entry->view->update) entry->view->update();
}

void ClosePeripheralViews() {
    for (RQ36MenuEntry *entry = g_menuTable; entry->kind != RQ36_MENU_END; ++entry)
        if (entry->view && entry->view->window && entry->view->close) entry->view->close(entry->view);
}

// Brings the target up step by step and returns at the first failure, so SetTargetReady is reached
// only when the steps before it succeeded. InitTarget's own code is passed on; the later steps
// report RQ36_AG_BUSY.
uint32_t InitTargetForDebug(DriverSession &s) {
    CJorvInfo &ctx = s.ctx;
    DebugOutput("ADGI===InitTarget new _pNMIBuf\n");
    int result = ctx.InitTarget();
    if (result != 0) return static_cast<uint32_t>(result);
    if (!ctx.Work().romBuf.empty()) {
        // Old contents are zeroed first, so no byte of an earlier image remains when PrepareImage
        // starts.
        std::fill(ctx.Work().romBuf.begin(), ctx.Work().romBuf.end(), 0);
        if (!ctx.PrepareImage()) return RQ36_AG_BUSY;
    }
    if (ctx.Router()) ctx.Router()->state._gEVMode = eIceMode;
    if (ctx.Selection().chip->unLCD_SIZE != 0 && !ctx.Work().toolMode) {
        std::string pattern, lcd;
        // The two paths get their defaults even while the LCD view is off; the editor is started
        // only when it is on.
        PresetLcdPaths(ctx, pattern, lcd);
        if (LcdViewOn(ctx) && !StartLcdEditor(ctx, pattern, lcd)) return RQ36_AG_BUSY;
    }
    ctx.SetTargetReady();
    return RQ36_AG_OK;
}

uint32_t AgInitCall(DriverSession &s, uint16_t code, void *vp) {
    CJorvInfo &ctx = s.ctx;
    HOST_LINK &link = s.link;
    DebugOutput("ADGI===AG_Init\n");
    // The trace opens at the first call made while the main log is enabled; traceStarted then
    // keeps later calls from opening it again.
    if (!link.traceStarted && ctx.Log(kMainLog).IsEnabled()) {
        link.traceStarted = true;
        link.trace.Open(ctx.Files().projectFolder + kCallTraceFile);
    }
    const unsigned word = VpWord(vp);
    link.trace.Printf("AG_Init : nCode = %08X ;; *vp = %X \n", code, word);
    ctx.Log(kDriverLog).Printf("nCode = %X\n", code);

    uint32_t result = RQ36_AG_OK;
    const uint8_t item = code & RQ36_AG_ITEM_MASK;
    switch (code & RQ36_AG_GROUP_MASK) {
    case RQ36_AG_INITFEATURES:
        link.trace.Printf("AG_Init : start AG_INITFEATURES (nCode = %08X ;; *vp = %X )\n", code, word);
        result = InitFeatures(s);
        link.trace.Printf("AG_Init : end AG_INITFEATURES (nCode = %08X ;; *vp = %X) \n", code, word);
        break;
    case RQ36_AG_GETFEATURE:
        link.trace.Printf("AG_Init : start AG_GETFEATURE (nCode = %08X ;; *vp = %X )\n", code, word);
        // Feature n is bit n - 1 of link.features: item 3, if in range, gives (features >> 2) & 1.
        // An item outside the range leaves RQ36_AG_OK as the answer.
        if (item >= RQ36_AG_FEATURE_FIRST && item <= RQ36_AG_FEATURE_LAST) result = (link.features >> (item - 1)) & 1;
        link.trace.Printf("AG_Init : end AG_GETFEATURE (nCode = %08X ;; *vp = %X )\n", code, word);
        break;
    case RQ36_AG_INITITEM:
        link.trace.Printf("AG_Init : start AG_INITITEM (nCode = %08X ;; *vp = %X )\n", code, word);
        result = InitItem(s, item, vp);
        link.trace.Printf("AG_Init : end AG_INITITEM (nCode = %08X ;; *vp = %X )\n", code, word);
        break;
    case RQ36_AG_EXECITEM:
        link.trace.Printf("AG_Init : start AG_EXECITEM (nCode = %08X ;; *vp = %X )\n", code, word);
        if (item == RQ36_EXEC_UNINIT) {
            link.trace.Printf("AG_Init : start AG_EXECITEM AG_UNINIT(nCode = %08X ;; *vp = %X )\n", code, word);
            Uninit(s);
        } else if (item == RQ36_EXEC_RESET) {
            link.trace.Printf("AG_Init : start AG_EXECITEM AG_RESET(nCode = %08X ;; *vp = %X )\n", code, word);
            result = Reset(s);
        }
        link.trace.Printf("AG_Init : end AG_EXECITEM (nCode = %08X ;; *vp = %X )\n", code, word);
        break;
    }
    char line[128];
    std::snprintf(line, sizeof line, "AG_Init :driver is disconnected nCode = %08X ;; *vp = %X \n", code, word);
    // Runs for every code, failed or not, and before the failure text goes to the host's window.
    CommonEpilogue(ctx, link, line);
    // The line in the host's window after a failed call: the driver's messages before it say why.
    if (result != RQ36_AG_OK) ctx.SendIdeText(kAgInitFailedText);
    return result;
}

/*
 * Decides which pages the settings sheet has, in which order, and what their tabs and captions
 * say. SheetConditions reads the deciding facts from the context once, and SheetTabOrder and
 * SheetTabTitle work from that copy. The fixed facts of a page come from kSlots by way of Info.
 * SheetOkStep stands apart: it stores the chip's configuration bytes in the project settings.
 */
#include "dialogs/core/sheet_pages.h"

#include <cstdio>
#include <cstdlib>

#include "context/jorv_info.h"
#include "dialogs/core/project_keys.h"

namespace {

// Being noreturn, it lets Info end without a return value.
[[noreturn]] void NoSuchSlot(SheetSlot slot) {
    std::fprintf(stderr, "RQ36Ui: internal error: settings sheet slot %d\n", static_cast<int>(slot));
    std::abort();
}

// Each text has either a key or a literal. The tab title of the Lcd slot has neither, so it must
// be chosen before this table is used.
struct SLOT_INFO {
    SheetSlot slot;
    int dialogId;
    const char *titleKey; // the tab title's message key, or null for the literal
    const char *title;
    const char *captionKey; // the sheet caption's message key, or null for the literal
    const char *caption;
};

// In order of construction.
const SLOT_INFO kSlots[kSheetSlotCount] = {
    {SheetSlot::General, 5113, MessageKey("DlgPage_General"), nullptr, MessageKey("DlgTitle_Version"), nullptr},
    {SheetSlot::Lcd, 5125, nullptr, nullptr, MessageKey("DlgTitle_LCD"), nullptr}, // titled by its LCD RAM
    {SheetSlot::Version, 5114, MessageKey("DlgPage_OnlineCheck"), nullptr, MessageKey("DlgTitle_Update"), nullptr},
    {SheetSlot::Debug1, 5146, nullptr, "Debug1", nullptr, "Debug Only"},
    {SheetSlot::Debug2, 5148, nullptr, "Debug2", nullptr, "Risc-V Only"},
    {SheetSlot::Debug3, 5147, nullptr, "Debug3", nullptr, "Debug 2"},
    {SheetSlot::PageLock, 5154, MessageKey("DlgTitle_PageLock"), nullptr, MessageKey("DlgTitle_PageLock"), nullptr},
    {SheetSlot::InsertCode, 5152, MessageKey("DlgPage_InsertCode"), nullptr, nullptr, "Insert Code"},
};

// Searches by the slot field, so the position of a row in the table does not matter.
const SLOT_INFO &Info(SheetSlot slot) {
    for (const SLOT_INFO &info : kSlots)
        if (info.slot == slot) return info;
    NoSuchSlot(slot);
}

// One of the two must be non-null, since a std::string cannot be built from a null pointer.
std::string KeyOrLiteral(const CJorvInfo &context, const char *key, const char *literal) {
    return key ? context.MessageText(key) : literal;
}

} // namespace

// The chip pointer is used unchecked, so a chip must be selected before this call.
SHEET_CONDITIONS SheetConditions(const CJorvInfo &context) {
    SHEET_CONDITIONS c;
    c.pageLock = context.Selection().chip->byPageLockEnable != 0;
    c.customization = context.Folder().customization.enabled;
    c.showDebug = context.Folder().m_bShowDbgDlg;
    c.hasLcdRam = context.Selection().chip->unLCD_SIZE != 0;
    return c;
}

// With page lock and debug on and customization off the order is General, PageLock, Lcd,
// InsertCode, Version, Debug1, Debug2, Debug3, which is not the order of kSlots.
std::vector<SheetSlot> SheetTabOrder(const SHEET_CONDITIONS &c) {
    std::vector<SheetSlot> order = {SheetSlot::General};
    if (c.pageLock) order.push_back(SheetSlot::PageLock);
    order.push_back(SheetSlot::Lcd);
    order.push_back(SheetSlot::InsertCode);
    if (!c.customization) order.push_back(SheetSlot::Version);
    if (c.showDebug) order.insert(order.end(), {SheetSlot::Debug1, SheetSlot::Debug2, SheetSlot::Debug3});
    return order;
}

int SheetPageDialogId(SheetSlot slot) { return Info(slot).dialogId; }

std::string SheetTabTitle(const CJorvInfo &context, SheetSlot slot, const SHEET_CONDITIONS &c) {
    if (slot == SheetSlot::Lcd) return context.MessageText(c.hasLcdRam ? "DlgPage_EditLCD" : "DlgPage_NoLCD");
    const SLOT_INFO &info = Info(slot);
    return KeyOrLiteral(context, info.titleKey, info.title);
}

std::string SheetCaption(const CJorvInfo &context, SheetSlot slot) {
    const SLOT_INFO &info = Info(slot);
    std::string caption = KeyOrLiteral(context, info.captionKey, info.caption);
    // The version follows the message text directly, so any blank between them has to come from
    // the message.
    if (slot == SheetSlot::General) caption += context.Folder().version;
    return caption;
}

// byCfg is turned into text after CheckChoiceNotes has had the chip, so the saved key holds the
// bytes as they stand after that call.
void SheetOkStep(CJorvInfo &context) {
    IC_INFO &chip = *context.Selection().chip;
    context.CheckChoiceNotes(chip);
    std::string bytes;
    chip.BytesToHexText(bytes, chip.byCfg);
    WriteProjectKey(context, ProjectKey::SysCfg, bytes);
}

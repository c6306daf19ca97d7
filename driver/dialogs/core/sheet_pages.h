// The settings sheet's page set without windows: the eight page slots, which of them get a tab and
// in which order, and each page's tab title and sheet caption.
#pragma once
#include <string>
#include <vector>

class CJorvInfo;

// The page slots in their order of construction.
enum class SheetSlot { General, Lcd, Version, Debug1, Debug2, Debug3, PageLock, InsertCode };
constexpr int kSheetSlotCount = 8;

struct SHEET_CONDITIONS {
    bool pageLock = false;      // the chip's option file enables PageLock
    bool customization = false; // the chip database's Customization is enabled
    bool showDebug = false;     // DebugInfo.xml shows the debug pages
    bool hasLcdRam = false;     // [LCD_SIZE] is not 0
};
SHEET_CONDITIONS SheetConditions(const CJorvInfo &context);

// The slots that get a tab, in tab order (tab index = position).
std::vector<SheetSlot> SheetTabOrder(const SHEET_CONDITIONS &conditions);

// The dialog id of a slot's page ("dlg" + id is its object name).
int SheetPageDialogId(SheetSlot slot);

// A page's tab title and the sheet's caption while it is shown (message texts by key, the debug
// pages' literals; the general page's caption carries the driver's version).
std::string SheetTabTitle(const CJorvInfo &context, SheetSlot slot, const SHEET_CONDITIONS &conditions);
std::string SheetCaption(const CJorvInfo &context, SheetSlot slot);

// The sheet's OK step: the frequency-suggestion and PROMSG checks (their messages do not keep the
// sheet open), then the configuration bytes into the project settings file ("SYSCFG"). The
// headless form of the options dialogs runs it as a confirmation without changes.
void SheetOkStep(CJorvInfo &context);

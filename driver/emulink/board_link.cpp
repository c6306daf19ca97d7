// What both command sets share: the one runner of writer-mode entries, the word-write rule, the page
// select and the page-erase unlock.
#include "emulink/board_link.h"

#include "chipdb/ic_info.h"
#include "emulink/jv_ice_usb.h"

bool RunEntrySteps(EntryCommands &board, const BOARD_STATE &state, const std::vector<EntryStep> &steps,
                   uint32_t flashSize) {
    for (const EntryStep &s : steps) {
        // A skipped erase does not count as a refusal: the loop goes on to the next step and the
        // run can still succeed.
        if (s.kind == EntryStep::BlockErase && !state.blockEraseOnEntry) continue;
        // The division drops a remainder, so a flash tail shorter than one unit adds no count.
        int ok = s.kind == EntryStep::Ewm   ? board.EntryEnterWriterMode(s.value)
                 : s.kind == EntryStep::Nvr ? board.EntrySetNvr(s.value)
                                            : board.EntryBlockErase(flashSize / kBlockEraseUnit);
        if (!ok) return false;
    }
    return true;
}

bool WritesWholeWords(uint32_t t, const IC_INFO &chip) {
    for (uint32_t type : kWordWriteIcromTypes)
        if (t == type) return true;
    return chip.bWriteWord && chip.unWriteWordSize == 1;
}

int SelectPageBy(PageControlCommand &board, std::optional<uint8_t> &last, const IC_INFO &chip, uint8_t delayMode,
                 int region, uint8_t page, bool force) {
    if (!chip.IsPageSelectChip()) return 0;
    // Only delay mode 1 takes pair 0; any other value takes pair 1.
    const SETCTRL_PAIR &pair = chip.setCtrl[delayMode == 1 ? 0 : 1];
    if (!pair.enable) return 0;
    // Page 3 of region 1 adds 19 to the pair's value, and the sum keeps only its low byte.
    const uint8_t control = static_cast<uint8_t>(pair.value + page + region * kPageRegionStep);
    // An empty `last` equals no control value, so the first select is always sent. The 0 returned
    // here means already selected, not refused.
    if (control == last && !force) return 0;
    if (!board.SendPageControl(control)) return 0;
    // Stored only after the board took the value, so a refused select is sent again next time.
    last = control;
    return 1;
}

bool UnlockByErasingPages(BoardLink &board, const IC_INFO &chip) {
    if (chip.unUnLockProtectMode != kUnlockByPageErase) return false;
    // Forced, so that the erase follows a fresh select even when `last` already holds this value.
    board.SelectPage(chip.bDelayMode, kAreaMain, kPageEraseAll, true);
    board.EraseFlashPage(kErasePageAll);
    board.SelectPage(chip.bDelayMode, kAreaSecond, kPageErase, true);
    board.EraseFlashPage(static_cast<uint8_t>(chip.unInfoPageEraseOrValue | kPageErase));
    return true;
}

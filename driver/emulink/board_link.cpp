// What both command sets share: the one runner of writer-mode entries and the word-write rule.
#include "emulink/board_link.h"

#include "chipdb/ic_info.h"
#include "emulink/jv_ice_usb.h"

bool RunEntrySteps(EntryCommands &board, const BOARD_STATE &state, const std::vector<EntryStep> &steps,
                   uint32_t flashSize) {
    for (const EntryStep &s : steps) {
        if (s.kind == EntryStep::BlockErase && !state.blockEraseOnEntry) continue;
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

// The link to the LCD editor Segmora while the chip is debugged: seven named 260-byte shared blocks
// (POSIX shared memory, mode 0600) that the driver makes and fills, and messages to the editor's
// window "LCD Editor" (platform/window_message.h). Each driver context's link is a session of its
// own: the editor it starts opens its window in the link's private folder of windows, and the
// blocks are made under a tick whose names no other block has, so that sessions running side by
// side (several hosts on several boards) never reach each other's editor or blocks.
#pragma once
#include <cstdint>
#include <string>

#include "child_reaper.h"
#include "chipdb/lcd_ram.h"
#include "shared_memory.h"
#include "window_message.h"

class CJorvInfo;

constexpr size_t kLcdBlockSize = 260;
constexpr size_t kLcdTextRoom = kLcdBlockSize - 4 - 1; // a text with its length word and terminator
constexpr const char *kLcdEditorTitle = "LCD Editor";
constexpr const char *kLcdEditorProgram = "Segmora";
constexpr uint32_t kWmUser = 0x400;

// The messages to the editor window.
enum LcdMessage : uint32_t {
    kLcdTargetStarted = kWmUser + 1,
    kLcdTargetStopped = kWmUser + 2,
    kLcdRamWritten = kWmUser + 3,
    kLcdFileWritten = kWmUser + 4,
    kLcdChipWritten = kWmUser + 5,
    kLcdProjectWritten = kWmUser + 6,
    kLcdBlocksMade = kWmUser + 8,
    kLcdHandleWritten = kWmUser + 9,
    kLcdPatWritten = kWmUser + 10,
};

// The blocks, in their order of creation.
enum LcdBlock {
    kLcdFileBlock,
    kLcdChipBlock,
    kLcdRamBlock,
    kLcdProjectBlock,
    kLcdPatBlock,
    kLcdHandleBlock,
    kLcdBreakBlock,
    kLcdBlockCount
};
// The block's name with the tick number.
std::string LcdBlockName(LcdBlock block, int tick);

// Waits of the exchange: after each step, and for the editor's first answer.
struct LCD_LINK_TIMING {
    int pauseMs = 300;
    int firstReplyMs = 10000;
};

class CLcdEditorLink {
  public:
    explicit CLcdEditorLink(CJorvInfo &context, LCD_LINK_TIMING timing = {});
    CLcdEditorLink(const CLcdEditorLink &) = delete;
    CLcdEditorLink &operator=(const CLcdEditorLink &) = delete;

    // Finds or starts the editor and tells it everything; false (with a notice naming the editor)
    // when the editor cannot be started or does not answer the first exchange in time.
    bool OpenLcdEditor(const std::string &patPath, const std::string &lcdFile);
    // Whether this session's editor has its window open.
    bool EditorOpen() const;
    // The folder of windows of this session, where the editor opens its window (made on first use).
    const std::string &EditorFolder() { return windows_.Folder(); }
    void NotifyLcdEditorStart();
    // The chip's 256 bytes of LCD RAM, byte [LCD_SIZE] replaced by the [LCD_ON] register's value.
    void LCDUpdateRamNotice(const uint8_t *lcdRam, uint8_t lcdOnValue);
    void NotifyLcdEditorStop();
    bool RefreshLcdFileName(const std::string &name);

    // The chip information text: "NAME;seg;com;addr;addr1;".
    std::string ChipInfoText() const;
    int FirstExchangeCount() const { return firstExchange_; }
    void SetTiming(LCD_LINK_TIMING timing) { timing_ = timing; }
    // The LCD page's construction starts the exchange anew.
    void ResetFirstExchange() { firstExchange_ = 0; }
    const platform::SharedBlock &Block(LcdBlock block) const { return blocks_[block]; }

  private:
    bool EditorRunning(int &pid) const;
    // Starts the editor with its window in this session's folder and waits for the window; false,
    // with a notice, when it cannot be started.
    bool StartEditor(const std::string &lcdFile, int &pid);
    // Makes the seven blocks under one tick: `savedTick` when it is above 0 and its names are free,
    // else a random tick whose names are. The tick, or 0 when no tick tried had free names.
    int MakeBlocks(int savedTick);
    // The first exchange failed: the notice says that the editor ended (one this session
    // started), or that it did not answer in time, and an editor this session started that still
    // runs is ended. False, for the exchange.
    bool GiveUpOnEditor(int pid, bool started);
    // Writes the text into its block (length word, text, terminator when asked); a text that does
    // not fit is not published: a notice names it and false is returned.
    bool PutText(LcdBlock block, const std::string &text, bool terminator);
    void EnsureLcdFile(const std::string &file) const;
    void Pause() const;
    void Post(LcdMessage number, uint64_t wParam) const;

    CJorvInfo &context_;
    LCD_LINK_TIMING timing_;
    platform::SharedBlock blocks_[kLcdBlockCount];
    int firstExchange_ = 0;
    platform::SessionWindows windows_; // this session's folder of windows, the editor's among them
    platform::ChildReaper editors_;    // the editors this link started, each reaped when it ends
};

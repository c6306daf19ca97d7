// Segmora stand-in for tests: the LCD editor's side of the LCD link. It opens the window "LCD
// Editor" in the folder of windows of the session that started it (RQ36_WINDOW_FOLDER), answers
// every send, maps the shared blocks of the tick that WM_USER+8 names, and appends
// to the file named by RQ36_STANDIN_LOG its argument vector, every message it takes and the block
// contents it reads. It ends on WM_CLOSE, when the program that started it ends, or after a minute
// without messages.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "context/lcd_link.h"
#include "shared_memory.h"
#include "window_message.h"

namespace {

constexpr const char *kLogVariable = "RQ36_STANDIN_LOG";
constexpr uint32_t kWmClose = 0x0010;
constexpr int kPollMs = 100;
constexpr int kIdlePolls = 600;

void Log(const std::string &line) {
    const char *file = std::getenv(kLogVariable);
    if (!file || !*file) return;
    std::ofstream out(file, std::ios::app);
    out << line << "\n";
}

// The block a message tells about (kLcdBlockCount for none).
LcdBlock BlockOf(uint32_t number) {
    switch (number) {
    case kLcdFileWritten: return kLcdFileBlock;
    case kLcdChipWritten: return kLcdChipBlock;
    case kLcdRamWritten: return kLcdRamBlock;
    case kLcdProjectWritten: return kLcdProjectBlock;
    case kLcdHandleWritten: return kLcdHandleBlock;
    case kLcdPatWritten: return kLcdPatBlock;
    default: return kLcdBlockCount;
    }
}

// "BLOCK <name> <text>" for a text block, "BLOCK <name> <length> <hex bytes>" for the RAM block.
void LogBlock(const platform::SharedBlock &block, LcdBlock which, const std::string &name) {
    const uint8_t *data = block.Data();
    if (!data) {
        Log("BLOCK " + name + " unmapped");
        return;
    }
    uint32_t length = 0;
    std::memcpy(&length, data, sizeof length);
    if (which == kLcdRamBlock) {
        std::string line = "BLOCK " + name + " " + std::to_string(length) + " ";
        char hex[3];
        for (size_t i = 0; i < kLcdRamBytes; ++i) {
            std::snprintf(hex, sizeof hex, "%02X", data[4 + i]);
            line += hex;
        }
        Log(line);
        return;
    }
    if (length > kLcdBlockSize - 4) {
        Log("BLOCK " + name + " length " + std::to_string(length) + " past the block");
        return;
    }
    Log("BLOCK " + name + " " + std::string(reinterpret_cast<const char *>(data) + 4, length));
}

} // namespace

int main(int argc, char **argv) {
    std::string args = "ARGV";
    for (int i = 0; i < argc; ++i) args += std::string(" ") + argv[i];
    Log(args);
    platform::MessageWindow window;
    if (!window.Open(platform::WindowFolder(), kLcdEditorTitle)) {
        Log("cannot open the window");
        return 1;
    }
    const pid_t parent = getppid();
    platform::SharedBlock blocks[kLcdBlockCount];
    int tick = 0;
    for (int idle = 0; idle < kIdlePolls && getppid() == parent;) {
        platform::WindowMessage m;
        if (!window.Receive(m, kPollMs)) {
            ++idle;
            continue;
        }
        idle = 0;
        char line[96];
        std::snprintf(line, sizeof line, "MSG 0x%X %llu %llu", m.number, static_cast<unsigned long long>(m.wParam),
                      static_cast<unsigned long long>(m.lParam));
        Log(line);
        if (m.number == kLcdBlocksMade) {
            tick = static_cast<int>(m.wParam);
            for (int b = 0; b < kLcdBlockCount; ++b)
                blocks[b].Create(LcdBlockName(static_cast<LcdBlock>(b), tick), kLcdBlockSize);
        }
        const LcdBlock which = BlockOf(m.number);
        if (which != kLcdBlockCount) LogBlock(blocks[which], which, LcdBlockName(which, tick));
        window.Reply();
        if (m.number == kWmClose) break;
    }
    return 0;
}

// A stand-in for the target driver RQ36Dll.so in the download tests: it records every call of the
// host sequence, the IDE block's fields and the segments it is given to the file FAKE_DRIVER_LOG
// names, fails the call FAKE_DRIVER_FAIL names ("AG_Init 0x313", "EnumLm351 2", ...), writes
// FAKE_DRIVER_IMAGE_SIZE bytes of image during AG_Init 0x100 and asks for the image in the
// download step as the driver does: once to program, once to verify. With FAKE_DRIVER_BOARD_LOG
// set it also records the board (RQ36_BOARD) and the UI mode (RQ36_UI) it was given.
#include "rq36_host_abi.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

RQ36HostCallback g_callback = nullptr;
RQ36HostWindow *g_window = nullptr;
uint32_t g_message = 0;
std::string g_projectBase;

void Log(const std::string &line) {
    const char *path = std::getenv("FAKE_DRIVER_LOG");
    if (!path) return;
    FILE *f = std::fopen(path, "a");
    if (!f) return;
    std::fprintf(f, "%s\n", line.c_str());
    std::fclose(f);
}

bool Fails(const std::string &call) {
    const char *fail = std::getenv("FAKE_DRIVER_FAIL");
    return fail && call == fail;
}

std::string Hex(unsigned value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%X", value);
    return buffer;
}

void LogIdeBlock(const char *what, const RQ36IdeBlock *ide) {
    Log(std::string(what) + " driver=" + ide->driverPath + " folder=" +
        (ide->projectPath ? ide->projectPath : "(null)") + " base=" + ide->projectBase + " vendor=" + ide->vendor +
        " device=" + ide->device + " options=[" + ide->targetOptions + "] second=[" + ide->secondProjectPath + "]");
}

// Asks for the segments from the first to the one with byte count 0.
bool WalkSegments(const char *pass) {
    auto *record = reinterpret_cast<RQ36Segment *>(g_callback(15, nullptr));
    std::string line = std::string(pass);
    if (!record) {
        Log(line + " no record");
        return false;
    }
    line += " total=" + Hex(record->total);
    while (record && record->count != 0) {
        line += " " + Hex(record->start) + ":" + Hex(record->count) + "=" + Hex(record->bytes[0]);
        record = reinterpret_cast<RQ36Segment *>(g_callback(15, record));
    }
    Log(line);
    return true;
}

void Progress(int job, int percent, const char *text) {
    RQ36Progress p = {job, percent, 0, 100, text};
    g_callback(2, &p);
}

} // namespace

extern "C" __attribute__((visibility("default"))) uint32_t DllLm3Cap(uint32_t code, void *record) {
    Log("DllLm3Cap " + std::to_string(code));
    if (code == 109) LogIdeBlock("IDE109", static_cast<RQ36IdeBlock *>(record));
    if (code == 110) {
        auto *slots = static_cast<RQ36CapabilityRecord *>(record);
        Log(std::string("CAP110 tool=") + slots->slot[RQ36_CAP_SLOT_TOOL_PATH] + " options=[" +
            slots->slot[RQ36_CAP_SLOT_OPTIONS] + "] project=" + slots->slot[RQ36_CAP_SLOT_PROJECT]);
        return 1;
    }
    return 0;
}

extern "C" __attribute__((visibility("default"))) uint32_t EnumLm351(void *ide, uint32_t code) {
    Log("EnumLm351 " + std::to_string(code));
    if (code != 2) return 0;
    LogIdeBlock("IDE2", static_cast<RQ36IdeBlock *>(ide));
    if (std::getenv("FAKE_DRIVER_BOARD_LOG")) {
        const char *board = std::getenv("RQ36_BOARD"), *ui = std::getenv("RQ36_UI");
        Log(std::string("board=") + (board ? board : "") + " ui=" + (ui ? ui : ""));
    }
    g_projectBase = static_cast<RQ36IdeBlock *>(ide)->projectBase;
    return Fails("EnumLm351 2") ? 51 : 8051;
}

extern "C" __attribute__((visibility("default"))) uint32_t AG_Init(uint16_t code, void *vp) {
    std::string call = "AG_Init " + Hex(code);
    Log(call + (code == 0x311 ? " " + Hex(static_cast<unsigned>(reinterpret_cast<uintptr_t>(vp))) : ""));
    if (Fails(call)) return 7;
    if (code == 0x30A) g_window = static_cast<RQ36HostWindow *>(vp);
    if (code == 0x311) g_message = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(vp));
    if (code == 0x312) g_callback = reinterpret_cast<RQ36HostCallback>(vp);
    if (code == 0x100) {
        if (const char *size = std::getenv("FAKE_DRIVER_IMAGE_SIZE")) {
            std::vector<unsigned char> image(std::strtoul(size, nullptr, 0));
            for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<unsigned char>(i);
            FILE *f = std::fopen((g_projectBase + "_bin.bin").c_str(), "wb");
            if (f) {
                std::fwrite(image.data(), 1, image.size(), f);
                std::fclose(f);
            }
        }
    }
    if (code == 0x314) {
        Progress(1, 0, "Download");
        if (!WalkSegments("PROGRAM")) return 1;
        Progress(3, 100, "");
        if (!WalkSegments("VERIFY")) return 1;
        g_window->send(g_window->context, g_message, 6, reinterpret_cast<intptr_t>("Programmed.\r\n"));
        Progress(2, 100, "");
    }
    return 0;
}

extern "C" __attribute__((visibility("default"))) int InitJorv_2(const char *chip) {
    Log(std::string("InitJorv_2 ") + chip);
    return 1;
}

extern "C" __attribute__((visibility("default"))) int ReadROM(unsigned char *buffer) {
    const char *flash = std::getenv("FAKE_DRIVER_FLASH");
    FILE *f = flash ? std::fopen(flash, "rb") : nullptr;
    if (!f) return 0;
    size_t n = std::fread(buffer, 1, 0x10000, f);
    std::fclose(f);
    Log("ReadROM " + std::to_string(n));
    return 1;
}

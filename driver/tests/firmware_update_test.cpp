// The board firmware file and the firmware update of the SCSI-class board.
#include <gtest/gtest.h>

#include "emulink/firmware_file.h"
#include "tests/link_fixtures.h"
#include "tool_runner.h"

using namespace linktest;

namespace {

// One line of the firmware file: word i as an Intel HEX record of two bytes.
std::string Line(size_t i, uint16_t word, bool lower = false) {
    char text[32];
    // The sum covers the count 2, both address bytes and both data bytes; the record type 0 adds
    // nothing. The checksum brings the total to a multiple of 256. For i = 1 and word 0004h the
    // sum is 2 + 2 + 4 = 8, so the line is :020002000004F8. Only the word's digits follow the
    // lower flag.
    unsigned sum = 2 + ((i * 2) >> 8 & 0xFF) + ((i * 2) & 0xFF) + (word >> 8) + (word & 0xFF);
    std::snprintf(text, sizeof text, lower ? ":02%04zX00%04x%02X" : ":02%04zX00%04X%02X", (i * 2) & 0xFFFF, word,
                  (0x100 - (sum & 0xFF)) & 0xFF);
    return text;
}

// A whole file whose words carry the version at the words of bytes 8221 and 8223.
std::string FirmwareText(uint8_t major, uint8_t minor, bool lower = false, const char *end = "\r\n") {
    std::string text;
    // The filler i * 3 + 1 reaches 24574 at most, so it fits a word. Both version offsets are odd
    // and a word's low byte comes first in the image, so the version sits in the high byte: byte
    // 8221 is the upper half of word 4110.
    for (size_t i = 0; i < kFirmwareFileLines; ++i) {
        uint16_t word = static_cast<uint16_t>(i * 3 + 1);
        if (i == kFirmwareMajorOffset / 2) word = static_cast<uint16_t>(major << 8 | 0x12);
        if (i == kFirmwareMinorOffset / 2) word = static_cast<uint16_t>(minor << 8 | 0x34);
        text += Line(i, word, lower) + end;
    }
    return text;
}

// A SCSI transport that counts device scans, over the simulated board's.
class CountingScan : public platform::ScsiTransport {
  public:
    // Only a reference is kept, so the inner transport must outlive this object.
    explicit CountingScan(platform::ScsiTransport &inner) : inner_(inner) {}
    std::vector<std::string> ListDevices() override {
        ++scans;
        return inner_.ListDevices();
    }
    std::unique_ptr<platform::ScsiDevice> Open(const std::string &name) override { return inner_.Open(name); }
    int scans = 0;

  private:
    platform::ScsiTransport &inner_;
};

// The order of the members matters: scan wraps the rig's transport and router uses scan, so each
// must be built after the one it refers to.
struct UpdateRig {
    SimRig rig{"RQ36F16", SimKind::Scsi};
    CountingScan scan{*rig.scsi};
    CJvDriverRouter router{*rig.hid, scan};
    testsupport::TempDir dir;
    std::vector<uint8_t> original;
    UpdateRig() {
        rig.Ctx().BindDriver(&router);
        original = rig.board->Firmware();
    }
    // The router is destroyed before the rig, so the context must drop its pointer to it first.
    ~UpdateRig() { rig.Ctx().BindDriver(nullptr); }
    int Update(const std::string &text) {
        dir.Write("board.hex", text);
        return router.UpdateFirmware(dir.File("board.hex"));
    }
};

} // namespace

TEST(FirmwareFile, EveryLineIsCheckedBeforeAnythingIsUsed) {
    testsupport::TempDir dir;
    std::vector<uint8_t> image;
    dir.Write("good.hex", FirmwareText(3, 0xC1));
    ASSERT_TRUE(([&] {
        std::string error;
        return ReadFirmwareFile(dir.File("good.hex"), image, error);
    })());
    EXPECT_EQ(FirmwareMajor(image), 3);
    EXPECT_EQ(FirmwareMinor(image), 0xC1);
    EXPECT_EQ(image[0], 0x01); // word 1 of line 1: its last two digits first
    EXPECT_EQ(image[1], 0x00);

    std::string text = FirmwareText(3, 0xC1);
    struct Case {
        const char *name;
        std::string content;
        std::string error; // after "FILE:"
    } cases[] = {
        {"lower-case digits", FirmwareText(3, 0xC1, true), ""},
        {"line feeds alone", FirmwareText(3, 0xC1, false, "\n"), ""},
        {"cut short", text.substr(0, 8000 * 17), "8001: missing: the file must hold 8192 lines"},
        {"one line too many", text + Line(0, 0) + "\r\n", "8193: the file holds more than 8192 lines"},
        {"no colon", std::string(text).replace(4 * 17, 1, "#"), "5: does not begin with ':'"},
        {"no digit", std::string(text).replace(6 * 17 + 10, 1, "G"), "7: character 11 is no hexadecimal digit"},
        {"short line", std::string(text).erase(2 * 17 + 3, 1), "3: must be 15 characters, not 14"},
        // Each record is whole: its checksum, its count, type and address (the word's own place).
        {"checksum wrong", std::string(text).replace(9 * 17 + 14, 1, text[9 * 17 + 14] == '0' ? "1" : "0"),
         "10: checksum does not match the record"},
        {"another word's address", std::string(text).replace(3 * 17, 15, Line(5, 0x1234)),
         "4: must be the data record of the word at 6 of the board's flash"},
        {"end record", std::string(text).replace(3 * 17, 15, ":02000601AB123A"),
         "4: must be the data record of the word at 6 of the board's flash"},
        {"three bytes", std::string(text).replace(3 * 17, 15, ":03000600AB12A2"),
         "4: checksum does not match the record"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        dir.Write("case.hex", c.content);
        // Filled beforehand to show that a refused file leaves the caller's image untouched, while
        // a good one replaces it entirely.
        std::vector<uint8_t> out{1, 2, 3};
        std::string error;
        bool ok = ReadFirmwareFile(dir.File("case.hex"), out, error);
        EXPECT_EQ(ok, c.error.empty());
        if (ok) {
            EXPECT_EQ(out, image);
        } else {
            EXPECT_EQ(error, dir.File("case.hex") + ":" + c.error);
            EXPECT_EQ(out, (std::vector<uint8_t>{1, 2, 3}));
        }
    }
}

TEST(FirmwareUpdate, ANewerFileIsProgrammedAndVerified) {
    UpdateRig u;
    // 1 is also returned for a cancelled update and for firmware that is already current, so the
    // result alone does not show that anything was programmed.
    EXPECT_EQ(u.Update(FirmwareText(3, 0xC1)), 1);
    EXPECT_EQ(FirmwareMinor(u.rig.board->Firmware()), 0xC1);
    ASSERT_EQ(u.rig.Sink().questions.size(), 1u);
    EXPECT_NE(u.rig.Sink().questions[0].find("The board has firmware 3.c0, the file 3.c1."), std::string::npos);
    EXPECT_TRUE(u.rig.Sink().Shown("The firmware was updated."));
    std::string version;
    ASSERT_EQ(u.router.API_JV4410_Init(false), 0);
    ASSERT_TRUE(u.router.Scsi().GetFirmwareVersion(version));
    EXPECT_EQ(version, "3.c1");
}

TEST(FirmwareUpdate, CancelLeavesTheBoardAsItWas) {
    UpdateRig u;
    // The sink now answers the update question with no.
    u.rig.Sink().answer = false;
    uint64_t commands = u.rig.board->reports;
    EXPECT_EQ(u.Update(FirmwareText(3, 0xC1)), 1);
    EXPECT_EQ(u.rig.board->Firmware(), u.original);
    EXPECT_FALSE(u.rig.Sink().Shown("The firmware was updated."));
    // Writer mode, the board check, writer mode and the firmware read; nothing programmed.
    EXPECT_EQ(u.rig.board->reports - commands, 4u);
}

TEST(FirmwareUpdate, TheSameFirmwareIsLeftAlone) {
    UpdateRig u;
    const std::vector<uint8_t> &f = u.original;
    std::string text;
    // Rebuilds a file from the board's own image. The low byte is at 2 * i and the high byte at 2
    // * i + 1, so they are joined in that order to give back the same image when read.
    for (size_t i = 0; i < kFirmwareFileLines; ++i)
        text += Line(i, static_cast<uint16_t>(f[2 * i + 1] << 8 | f[2 * i])) + "\r\n";
    EXPECT_EQ(u.Update(text), 1);
    EXPECT_TRUE(u.rig.Sink().Shown("The firmware is up to date."));
    EXPECT_FALSE(u.rig.Sink().Shown("The firmware was updated."));
}

TEST(FirmwareUpdate, ACutFileIsRefusedBeforeAnyTransfer) {
    UpdateRig u;
    EXPECT_EQ(u.Update(FirmwareText(3, 0xC1).substr(0, 100 * 17)), 0);
    // No device scan has taken place: the file is judged before the board is looked for.
    EXPECT_EQ(u.scan.scans, 0);
    EXPECT_EQ(u.rig.board->Firmware(), u.original);
    EXPECT_TRUE(u.rig.Sink().Shown("board.hex:101: missing"));
}

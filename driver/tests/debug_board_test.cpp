// The engineering pages' board actions against the in-process simulated board: the whole flash
// read into a file, a file programmed from address 0, and the bare HEX download.
#include <gtest/gtest.h>

#include "dialogs/core/debug_pages.h"
#include "tests/link_fixtures.h"
#include "tool_runner.h"

using namespace linktest;

namespace {

// A simulated RQ36F16 on the HID link together with a temporary folder. The project base is
// pointed into that folder, so files named after the project land there and go away with it.
// Faults have to be chosen before construction, because they are handed to the base class.
struct RomRig : SimRig {
    explicit RomRig(const SimFaults &faults = SimFaults()) : SimRig("RQ36F16", SimKind::Hid, faults) {
        Ctx().Project().m_strProjectBase = dir.File("proj");
    }
    testsupport::TempDir dir;
};

TEST(ReadRom, TheWholeFlashGoesIntoTheFile) {
    RomRig rig;
    // This is a reference to the board's own flash: the loop below changes what the board will
    // send, and the comparison at the end is made against the same bytes.
    std::vector<uint8_t> &flash = rig.board->MainFlash();
    // A program below the configuration bytes, which stay as the board holds them (unprotected).
    for (size_t i = 0; i < 0x3000; ++i) flash[i] = static_cast<uint8_t>(i * 7);
    ASSERT_TRUE(OpenRomSession(rig.Ctx()));
    BOARD_ACTION_RESULT r = ReadRomToFile(rig.Ctx(), rig.dir.File("rom.bin"));
    EXPECT_TRUE(r.done);
    EXPECT_EQ(r.text, "Read Rom OK");
    const std::string file = rig.dir.Read("rom.bin");
    // The size must be right before std::mismatch runs, because its three-iterator form does not
    // know where the second range ends and would read past a shorter file.
    ASSERT_EQ(file.size(), rig.Chip().unFlashSize);
    const auto diff = std::mismatch(flash.begin(), flash.end(), reinterpret_cast<const uint8_t *>(file.data()));
    // gtest builds this message only when the check fails, so diff.first is not dereferenced when
    // it is the end iterator.
    EXPECT_EQ(diff.first, flash.end()) << std::hex << (diff.first - flash.begin()) << " " << int(*diff.first) << " "
                                       << int(*diff.second);
    EXPECT_TRUE(rig.Ctx().Work().romBuf.empty()); // the session is stopped
}

TEST(ReadRom, AFailedReadWritesNoFileAndKeepsTheOldOne) {
    SimFaults faults;
    faults.noReply = true;
    RomRig rig(faults);
    // The open fails, and the read is still tried below: it has to report the failure itself and
    // leave the file on disk alone.
    EXPECT_FALSE(OpenRomSession(rig.Ctx()));
    rig.dir.Write("rom.bin", "old");
    BOARD_ACTION_RESULT r = ReadRomToFile(rig.Ctx(), rig.dir.File("rom.bin"));
    EXPECT_FALSE(r.done);
    EXPECT_EQ(r.text, "Read Rom Failed!");
    EXPECT_EQ(rig.dir.Read("rom.bin"), "old");
}

TEST(WriteRom, TheFileIsProgrammedFromAddressZeroAndVerified) {
    RomRig rig;
    std::string bytes(0x300, '\0');
    // The cast keeps the low byte, so the pattern starts A5, A4, A7 and repeats after 256 bytes.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(0xA5 ^ i);
    rig.dir.Write("image.bin", bytes);
    BOARD_ACTION_RESULT r = WriteRomFromFile(rig.Ctx(), rig.dir.File("image.bin"));
    EXPECT_TRUE(r.done) << r.text;
    EXPECT_EQ(r.text, "Write Rom OK");
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), reinterpret_cast<const char *>(rig.board->MainFlash().data())));
    // An empty buffer shows that the session was closed after the write, as it is after a read.
    EXPECT_TRUE(rig.Ctx().Work().romBuf.empty());
}

TEST(WriteRom, AFileLargerThanTheFlashIsRefusedBeforeTheBoard) {
    RomRig rig;
    // A copy and not a reference; otherwise the last check would compare the flash with itself.
    const std::vector<uint8_t> before = rig.board->MainFlash();
    // One byte more than the 0x4000 bytes of this chip, which gives the 0x4001 in the message.
    rig.dir.Write("big.bin", std::string(rig.Chip().unFlashSize + 1, '\x11'));
    BOARD_ACTION_RESULT r = WriteRomFromFile(rig.Ctx(), rig.dir.File("big.bin"));
    EXPECT_FALSE(r.done);
    EXPECT_EQ(r.text, "The file is larger than the flash (0x4001 > 0x4000 bytes)");
    EXPECT_EQ(rig.board->MainFlash(), before);
}

TEST(DownloadHex, TheRangesAreWrittenBareAndTheEraseCoversTheFlash) {
    RomRig rig;
    ASSERT_EQ(rig.Connect(), 0);
    std::vector<uint8_t> &flash = rig.board->MainFlash();
    // The fill makes the erase visible, since an untouched byte would still read 0x77.
    std::fill(flash.begin(), flash.end(), 0x77);
    rig.dir.Write("prog.hex", HexText(0x0100, {1, 2, 3, 4}));
    BOARD_ACTION_RESULT r = DownloadHexBare(rig.Ctx(), rig.dir.File("prog.hex"), true);
    EXPECT_TRUE(r.done);
    EXPECT_EQ(r.text, "Download Successful!");
    EXPECT_EQ(std::vector<uint8_t>(flash.begin() + 0x100, flash.begin() + 0x104), (std::vector<uint8_t>{1, 2, 3, 4}));
    // The last flash address is far outside the HEX range 0100 to 0103, so its 0 can only come
    // from the erase.
    EXPECT_EQ(flash[0x3FFF], 0);
    // The code image spans the whole flash although the HEX file holds four bytes.
    EXPECT_EQ(rig.Ctx().CodeImage().data.size(), rig.Chip().unFlashSize);
}

// A board lost at the download's final reset left the program unstarted: no success.
TEST(DownloadHex, ABoardLostAtTheFinalResetFailsTheDownload) {
    SimFaults faults;
    faults.lostAtReset = true;
    RomRig rig(faults);
    // The fault does not disturb connecting, so the failure below belongs to the download.
    ASSERT_EQ(rig.Connect(), 0);
    rig.dir.Write("prog.hex", HexText(0x0100, {1, 2, 3, 4}));
    BOARD_ACTION_RESULT r = DownloadHexBare(rig.Ctx(), rig.dir.File("prog.hex"), false);
    EXPECT_FALSE(r.done);
    EXPECT_EQ(r.text, "Download Failed!");
}

} // namespace

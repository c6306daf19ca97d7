// The download flow steps: which step a name applies on each board, what a step does, where the
// steps come from, and how they are written back into a chip's XML file.
#include <gtest/gtest.h>

#include "chipdb/numbers.h"
#include "chipdb/xml_reader.h"
#include "tests/link_fixtures.h"
#include "tool_runner.h"

using namespace linktest;

namespace {

// The step is built in memory, already enabled, so a test can fill the step list without an XML
// file. Fields not set here keep the defaults of FLOW_ITEM, which the saved text further down
// shows as N or 0.
FLOW_ITEM Step(const std::string &name, bool writer, bool hardware = false) {
    FLOW_ITEM s;
    s.name = name;
    s.enable = true;
    s.enterWriterMode = writer;
    s.hardwareReset = hardware;
    return s;
}

// The router holds references to the two recording boards, so they are declared before it. With
// usbPresent false the USB board reports itself absent and the steps run in their SCSI-class form.
struct FlowRig {
    HandChip hand;
    RecordingUsbBoard usb;
    RecordingScsiBoard scsi;
    CJvDriverRouter router{usb, scsi};
    explicit FlowRig(bool usbPresent) {
        usb.present = usbPresent;
        hand.chip.szICE_NAME = kWriterInquiryName;
        hand.ctx.BindDriver(&router);
        EXPECT_EQ(router.API_JV4410_Init(false), 0);
        // Set after the connection so that the test's value stands. It is newer than 3.b8, so the
        // delayed hardware reset of old firmware stays out of the tests that don't choose a
        // version themselves.
        router.firmwareVersion = "3.c0";
    }
    // Members are destroyed in reverse order, the router before hand, so the context must let go
    // of the router while both still exist.
    ~FlowRig() { hand.ctx.BindDriver(nullptr); }
    CFlowControl &Flow() { return hand.ctx.FlowControl(); }
};

// The command code is byte 15 of a block. The whole log is searched, so a test that asks about one
// step must first clear what the connection sent.
bool UsbSent(const RecordingUsbBoard &b, uint8_t code) {
    for (const UsbTransaction &t : b.log)
        if (t.block[15] == code) return true;
    return false;
}

} // namespace

TEST(FlowControl, TheUsbBoardTakesAStepsUsbForm) {
    for (bool usb : {true, false}) {
        SCOPED_TRACE(usb ? "USB board" : "SCSI-class board");
        FlowRig rig(usb);
        rig.Flow().steps = {Step("Verify_FlashRom", false), Step("Verify_FlashRom_QCORVEL", true)};
        // The flag starts as the opposite of the expected result: off for USB, where the _QCORVEL
        // step must turn it on, and on for SCSI, where the plain step must turn it off. A step
        // that did nothing would fail in both rounds.
        rig.router.EnableWriterModeEntry(!usb);
        rig.Flow().ApplyStep("Verify_FlashRom");
        EXPECT_EQ(rig.router.Scsi().WriterModeEntryEnabled(), usb);
    }
}

TEST(FlowControl, OnlyAStepEnabledWithYDoesAnything) {
    FlowRig rig(false);
    CXmlReader reader;
    testsupport::TempDir dir;
    dir.Write("chip.xml", "<ChipInfo><FlowControl><DownloadFlash>"
                          "<Item Name=\"Test_ReadRom\" Enable=\"y\" EnterWriterMode=\"Y\"/>"
                          "<Item Name=\"Verify_FlashRom\" Enable=\"Y\" EnterWriterMode=\"Y\" ICROM_DLTIME=\"300\"/>"
                          "</DownloadFlash></FlowControl></ChipInfo>");
    ASSERT_EQ(reader.Load(dir.File("chip.xml")), XML_LOADED);
    CNumberFields numbers;
    ASSERT_TRUE(ReadFlowSteps(reader, rig.Flow().steps, numbers));
    EXPECT_FALSE(numbers.Failed()) << numbers.Error();
    ASSERT_EQ(rig.Flow().steps.size(), 2u);
    // The lower-case "y" does not enable the step, but the step is still kept in the list.
    EXPECT_FALSE(rig.Flow().steps[0].enable);
    EXPECT_EQ(rig.Flow().steps[1].downloadTime, 300);
    // The disabled step has to be applied first; after the enabled one the flag would already be
    // on and prove nothing.
    rig.Flow().ApplyStep("Test_ReadRom");
    EXPECT_FALSE(rig.router.Scsi().WriterModeEntryEnabled());
    rig.Flow().ApplyStep("Verify_FlashRom");
    EXPECT_TRUE(rig.router.Scsi().WriterModeEntryEnabled());
}

TEST(FlowControl, OldBoardFirmwareDelaysTheHardwareReset) {
    struct Case {
        const char *firmware;
        bool powerOnReset;
        uint8_t wait; // the power-on wait handed with the timing
    } cases[] = {{"3.b8", false, 100}, {"3.b9", true, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.firmware);
        FlowRig rig(true);
        rig.hand.chip.unICROM_DLTIME = 100;
        rig.router.firmwareVersion = c.firmware;
        FLOW_ITEM step = Step("Final_Reset_Chip", false, true);
        step.changeHardwareReset = true;
        rig.Flow().steps = {step};
        // Drops the blocks of the connection, so that front() below is the first block the step
        // itself sent.
        rig.usb.log.clear();
        rig.Flow().ApplyStep("Final_Reset_Chip");
        // The power-on reset goes to the connected board, here the USB board.
        EXPECT_EQ(UsbSent(rig.usb, kUsbPowerOnReset), c.powerOnReset);
        EXPECT_TRUE(rig.scsi.log.empty());
        ASSERT_TRUE(UsbSent(rig.usb, kUsbSetIceType));
        // Being the first block of the log, the timing has to go out ahead of any reset. The
        // assertion before it also keeps front() off an empty log.
        EXPECT_EQ(rig.usb.log.front().block[kUsbParam1], c.wait);
    }
}

TEST(FlowControl, ChipStepsComeFromTheOptionFileUnlessItStopsTheFlow) {
    LoadedChip touch("RQ36KA1100");
    CFlowControl &flow = touch.ctx.FlowControl();
    EXPECT_EQ(flow.defaults.size(), 11u);
    ASSERT_EQ(flow.steps.size(), 2u); // the option file's own steps
    EXPECT_EQ(flow.steps[0].downloadTime, 300);
    EXPECT_EQ(flow.alignmentLength, 60);

    LoadedChip plain("RQ36F16");
    EXPECT_EQ(plain.ctx.FlowControl().steps.size(), 11u); // none of its own: the defaults

    testsupport::TempDir dir;
    // The file does hold a step of its own, so the return to the defaults can only come from
    // StopFlow.
    dir.Write("stop.tin", "<ChipInfo><FlowControl><DownloadFlash StopFlow=\"1\">"
                          "<Item Name=\"Verify_FlashRom\" Enable=\"Y\"/></DownloadFlash></FlowControl></ChipInfo>");
    ASSERT_EQ(touch.chip.xmlOption.Load(dir.File("stop.tin")), XML_LOADED);
    flow.LoadFromChipXml();
    EXPECT_EQ(flow.steps.size(), flow.defaults.size());
    // Loading resets the edited list along with the active one.
    EXPECT_EQ(flow.edit.size(), flow.defaults.size());
}

TEST(FlowControl, FindItemTakesTheFirstStepWhoseNameOccurs) {
    CFlowControl flow;
    flow.steps = {Step("Test_ReadRom", true), Step("Verify_FlashRom", true), Step("Verify_FlashRom_QCORVEL", true)};
    // The argument is a line of file text, searched for each step's name in list order.
    // Verify_FlashRom also occurs inside Verify_FlashRom_QCORVEL, so index 1 is found before the
    // exact name at index 2.
    EXPECT_EQ(flow.FindItem("<Item Name= \"Verify_FlashRom_QCORVEL\""), 1);
    EXPECT_EQ(flow.FindItem("<Item Name= \"Erase_Write_0\""), -1);
}

TEST(FlowControl, SavingInsertsABlockBeforeTheEndOfTheChip) {
    testsupport::TempDir dir;
    const std::string head = "<?xml version=\"1.0\"?>\r\n<ChipInfo>\r\n  <SkipCheckID>0</SkipCheckID>\r\n";
    dir.Write("chip.tin", head + "</ChipInfo>\r\n");
    CFlowControl flow;
    // A tab counts as one character: the head with Erase_Write_0 is 30 long and gets 10 spaces,
    // the one with Final_Reset_Chip is 33 long and gets 7.
    flow.alignmentLength = 40; // the head "\t\t\t<Item Name= \"NAME\"" padded to 40 characters
    FLOW_ITEM a = Step("Erase_Write_0", true);
    a.downloadTime = 250;
    a.changeDownloadTime = true;
    flow.steps = flow.edit = {a, Step("Final_Reset_Chip", false, true)};
    ASSERT_TRUE(flow.SaveToChipXml(dir.File("chip.tin")));
    // IsChangeICROM_DLTIME is written as 1 or 0, while the other switches use Y or N.
    EXPECT_EQ(dir.Read("chip.tin"),
              head + "\t<FlowControl>\r\n"
                     "\t\t<DownloadFlash>\r\n"
                     "\t\t\t<Item Name= \"Erase_Write_0\"          Enable=\"Y\" IsChangeHardwareReset=\"N\" "
                     "EnterWriterMode=\"Y\" HardwareReset=\"N\" SoftwareReset=\"N\" IsChangeICROM_DLTIME=\"1\" "
                     "ICROM_DLTIME=\"250\" ForceICE_MODE=\"0\" DelayTime_HardwareReset=\"0\" />\r\n"
                     "\t\t\t<Item Name= \"Final_Reset_Chip\"       Enable=\"Y\" IsChangeHardwareReset=\"N\" "
                     "EnterWriterMode=\"N\" HardwareReset=\"Y\" SoftwareReset=\"N\" IsChangeICROM_DLTIME=\"0\" "
                     "ICROM_DLTIME=\"0\" ForceICE_MODE=\"0\" DelayTime_HardwareReset=\"0\" />\r\n"
                     "\t\t</DownloadFlash>\r\n"
                     "\t</FlowControl>\r\n"
                     "</ChipInfo>\r\n");
}

TEST(FlowControl, SavingRewritesEachStepLineWithItsOwnStep) {
    testsupport::TempDir dir;
    // The XML comment mentions a step name outside the DownloadFlash block and must come through
    // the save unchanged.
    const std::string before = "<ChipInfo>\n  <!-- Verify_FlashRom is checked after each range -->\n"
                               "  <FlowControl>\n    <DownloadFlash>\n";
    const std::string after = "    </DownloadFlash>\n  </FlowControl>\n</ChipInfo>\n";
    dir.Write("chip.tin", before + "      <Item Name=\"Verify_FlashRom\" Enable=\"Y\"/>\n" +
                              "      <Item Name=\"Verify_FlashRom_QCORVEL\" Enable=\"Y\"/>\n" + after);
    CFlowControl flow;
    flow.steps = {Step("Verify_FlashRom", true), Step("Verify_FlashRom_QCORVEL", true)};
    // Only the first step differs from the active list, in its writer-mode flag, so the result
    // shows that the saved lines come from edit.
    flow.edit = {Step("Verify_FlashRom", false), Step("Verify_FlashRom_QCORVEL", true)};
    ASSERT_TRUE(flow.SaveToChipXml(dir.File("chip.tin")));
    EXPECT_EQ(dir.Read("chip.tin"),
              before + flow.FormatItem(flow.edit[0]) + "\n" + flow.FormatItem(flow.edit[1]) + "\n" + after);

    // With no end tags there is nowhere to put the steps: the save is refused and the file left as
    // it was. The failure text stays empty, since it reports write errors only.
    dir.Write("broken.tin", "<ChipInfo><FlowControl>\n");
    std::string failure;
    EXPECT_FALSE(flow.SaveToChipXml(dir.File("broken.tin"), &failure));
    EXPECT_EQ(dir.Read("broken.tin"), "<ChipInfo><FlowControl>\n");
    EXPECT_EQ(failure, "");

    // A save that cannot be written (a full disk) keeps the file and says why.
    const std::string saved = dir.Read("chip.tin");
    flow.edit[0].enable = true;
    // Starts as true, so the false expected below must come from the save.
    bool written = true;
    {
        // The limit of 64 bytes is smaller than the file to be written. The inner scope lifts it
        // again before the expectations run and the file is read back.
        testsupport::InProcessFileLimit full(64);
        written = flow.SaveToChipXml(dir.File("chip.tin"), &failure);
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(failure, "File too large");
    EXPECT_EQ(dir.Read("chip.tin"), saved);
}

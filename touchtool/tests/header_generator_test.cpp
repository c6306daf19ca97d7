// Configuration checks and the header generator's markers.
#include "core/chip_database.h"
#include "core/main_frame.h"
#include "core/page_values.h"
#include "tests/chip_fixture.h"
#include "tests/test_support.h"

#include <sys/stat.h>

#include <optional>

namespace touchtool {
namespace {

// Each test starts from a freshly written and loaded small chip database with the first type
// chosen. Tests then change that type directly and either expand a single marker or write a whole
// header from a template text, so a marker's value and its treatment in a file can be checked
// apart.
class Headers : public ::testing::Test {
  protected:
    void SetUp() override {
        test::WriteChipDatabase(app.path(), test::SmallChipDatabase());
        std::string error;
        ASSERT_TRUE(LoadChipInfo(app.path(), info, error)) << error;
        ASSERT_EQ(frame.ChooseType(0, 0), 1);
        // Points into info, so edits through it are what frame sees; it is good as long as info is
        // not loaded again.
        type = info.currentType;
    }
    // In the small database rule 0 is KEY, 1 OUT, 2 CS and 3 CLK. A failed ASSERT here leaves only
    // this helper; the test itself runs on.
    void Assign(int32_t pin, int32_t rule) {
        std::string error;
        ASSERT_TRUE(AssignRule(*type, pin, rule, error)) << error;
    }
    // Takes the marker without its percent signs. No value means the marker failed, while an empty
    // string is a successful expansion to nothing; the tests rely on the difference.
    std::optional<std::string> Expand(const std::string &marker) {
        std::string out, failure;
        if (!frame.ExpandMarker(marker, out, failure)) return std::nullopt;
        return out;
    }
    // Generates one header from `text` into the folder and returns it.
    std::string Generate(const std::string &text, int expected = kHeadersWritten) {
        // Template name, header name and template text. The template name turns up in the notice
        // when a marker fails.
        type->templates = {{"t.tpl", "out.h", text}};
        EXPECT_EQ(frame.WriteHeaderFiles(app / "gen"), expected);
        std::string written;
        ReadWholeFile(app / "gen/out.h", written);
        return written;
    }
    test::TempFolder app;
    CChipInfo info;
    CTextTable texts;
    test::RecordingUi ui;
    CMainFrame frame{info, texts, ui, app.path()};
    CChipType *type = nullptr;
};

TEST_F(Headers, CountMarkerInText) {
    // Three pins with the KEY rule give the 3 that appears between "a" and "b"; writing the header
    // also leaves it in keyCount.
    for (int32_t pin : {0, 1, 2}) Assign(pin, 0);
    ::mkdir((app / "gen").c_str(), 0700);
    EXPECT_EQ(Generate("a%_COUNT_,KEY%b"), "a3b");
    EXPECT_EQ(frame.keyCount, 3);
}

TEST_F(Headers, FailedMarkersStayAsWrittenAndLinesEndInCrLf) {
    ::mkdir((app / "gen").c_str(), 0700);
    // A marker without its key name is not an error: it is copied with its percent signs, and just
    // the line end changes.
    EXPECT_EQ(Generate("[%_COUNT_%]\n"), "[%_COUNT_%]\r\n");
    // Ordinary percent signs in C code must survive. The \n inside the quotes is a backslash and a
    // letter, so it stays, and the last line gains no line end because it had none.
    EXPECT_EQ(Generate("printf(\"%d\\n\", x); // 100% done\nend"), "printf(\"%d\\n\", x); // 100% done\r\nend");
    EXPECT_EQ(Generate("x %_COUNT_,KEY,2% y"), "x %_COUNT_,KEY,2% y");
}

TEST_F(Headers, MissingFolderOrUncreatableHeader) {
    type->templates = {{"t.tpl", "out.h", "x"}};
    EXPECT_EQ(frame.WriteHeaderFiles(""), kHeadersNoFolder);
    EXPECT_EQ(frame.WriteHeaderFiles(app / "no/such/folder"), kHeadersCannotCreate);
    // One notice after two failures: the empty folder name is reported through the return value
    // alone.
    EXPECT_EQ(ui.NoticeIds(), std::vector<std::string>{"HEADER_CREATE_FAILED"});
    // A type whose every template is missing writes nothing and says so.
    type->templates.clear();
    type->missingTemplates = {"tpl\\missing.tpl"};
    EXPECT_EQ(frame.WriteHeaderFiles(app.path()), kHeadersTemplateMissing);
    EXPECT_EQ(ui.NoticeIds().back(), "HEADER_TEMPLATE_MISSING");
    EXPECT_EQ(ListFolder(app.path(), "*.h").size(), 0u);
}

TEST_F(Headers, ArrayMarkers) {
    Assign(0, 0); // channel 3
    Assign(1, 0); // channel 5
    Assign(5, 1); // OUT on P1.7
    std::string error;
    ASSERT_TRUE(LinkPins(*type, false, 0, 5, error)) << error;
    // The arguments are rule, length, radix and filler. Channels 3 and 5 come first, then 0 fills
    // the list up to four entries.
    EXPECT_EQ(Expand("_ARRAY_,KEY,4,16,0"), "0x3,\n0x5,\n0x0,\n0x0,\n");
    // Spaces separate the arguments as well as commas do.
    EXPECT_EQ(Expand("_ARRAY_ KEY 3 10 9"), "3,\n5,\n9,\n");
    // A rule name that no pin carries yields an empty text, not a list of fillers.
    EXPECT_EQ(Expand("_ARRAY_,NONE,4,16,0"), "");
    // One entry for each key in order: pin 0 is linked to P1.7, shown as 0x17, and pin 1 has no
    // link and takes the filler 255.
    EXPECT_EQ(Expand("_LINK_ARRAY_,KEY,2,16,255"), "0x17,\n0xFF,\n");
    EXPECT_EQ(Expand("_FTK_LINK_ARRAY_,KEY,2,16,255"), "#define kCH0OUTPIN\t0x17\n#define kCH1OUTPIN\t0xFF\n");
    // Here channel 3 becomes 0xb3 and channel 5 becomes 0xb5, and the digits are in lower case,
    // unlike the link markers above.
    EXPECT_EQ(Expand("_STK_ARRAY_,KEY,3,16,255"),
              "#define kCH0TKNo\t0xb3\n#define kCH1TKNo\t0xb5\n#define kCH2TKNo\t0xff\n");
    // With mode 1 the second key gets the +kMULTIKEYEN suffix. The entry after the last key is the
    // reference pin, and fillers start after that.
    ASSERT_TRUE(ChoosePinMode(*type, 1, 1, error)) << error;
    EXPECT_EQ(Expand("_FTK_ARRAY_,KEY,4,16,255"), "#define kCH0TKNo\t3\n#define kCH1TKNo\t5+kMULTIKEYEN\n"
                                                  "#define kCH2TKNo\tkREFPIN    //参考脚\n#define kCH3TKNo\t0xff\n");
}

TEST_F(Headers, PortMarkers) {
    Assign(0, 0); // flag 10, mode SINGLE: bit 1 value 1, bit 2 value 2
    Assign(2, 0); // flag 12
    // One bit for each flag from 10 to 13: flag 10 gives 1 and flag 12 gives 1 shifted by 2,
    // together 0x05.
    EXPECT_EQ(Expand("_P_,10,13,1"), "0x05");
    // Two bits for each flag: value 2 at bit 0 and again at bit 4 gives 0x02 + 0x20 = 0x22.
    EXPECT_EQ(Expand("_P_,10,13,2"), "0x22");
    EXPECT_EQ(Expand("_FTK_P_,10,13,1,1"), "#define kP1MODEL  0x05");
    EXPECT_EQ(Expand("_FTK_P_,10,13,1,7"), "");
    EXPECT_EQ(Expand("_ITK_P_,10,13,3,4"), "#define k_P10_P13_MODE  0x00");
    EXPECT_EQ(Expand("_BYTE_,10,1,12,2"), "0x05"); // 1 at bit 0, then 2 shifted by 1
    // Flag 12 has no bit number after it, and an incomplete pair fails the marker.
    EXPECT_EQ(Expand("_BYTE_,10,1,12"), std::nullopt);
    EXPECT_EQ(Expand("_FTK_BITOUT_,10,17"), "#define kP1PorStatus\t0xFF"); // no rule's tip key begins TIP_TK
    type->rules[0].tipKey = "TIP_TK";
    // Now the KEY pins count, and each clears its bit: flags 10 and 12 take 0x05 from 0xFF,
    // leaving 0xFA.
    EXPECT_EQ(Expand("_ITK_BITOUT_,10,17"), "#define kP1PorStatus\t0xFA");
}

TEST_F(Headers, BitOutByType) {
    Assign(0, 0);
    Assign(5, 1); // OUT on flag 17
    std::string error;
    ASSERT_TRUE(LinkPins(*type, false, 0, 5, error)) << error;
    type->mode = 1;
    frame.keyOutputAnswer = 1;
    // The linked output on flag 17 clears bit 7. The checks that follow change one condition at a
    // time, the answer, the mode or the type name, and the bit stays set.
    EXPECT_EQ(Expand("_BITOUT_,10,17"), "0x7F");
    frame.keyOutputAnswer = 0;
    EXPECT_EQ(Expand("_BITOUT_,10,17"), "0xFF");
    frame.keyOutputAnswer = 1;
    type->mode = 2;
    EXPECT_EQ(Expand("_BITOUT_,10,17"), "0xFF");
    type->mode = 1;
    type->typeName = "RQ36K1139 20-SOP STK";
    EXPECT_EQ(Expand("_BITOUT_,10,17"), "0xFF");
    type->typeName = "RQ36K1100Y 28-SOP STK";
    Assign(4, 2); // CS (IIC_COMM, no modes) on flag 14
    // For this type name bit 7 stays set in spite of the link, and the CS pin on flag 14 clears
    // bit 4: 0xFF - 0x10 = 0xEF.
    EXPECT_EQ(Expand("_BITOUT_,10,17"), "0xEF");
}

TEST_F(Headers, VoltageAndSwitchMarkers) {
    // Fails until a voltage is selected; the selection made on the next line is enough for both
    // voltage markers.
    EXPECT_EQ(Expand("_TkIvCs_"), std::nullopt);
    type->voltageSelection = 1;
    EXPECT_EQ(Expand("_VccVoltageLevel_"), "1");
    EXPECT_EQ(Expand("_TkIvCs_"), "3");
    EXPECT_EQ(Expand("_CRC_Start_Addr_"), "0");
    EXPECT_EQ(Expand("_CRC_End_Addr_"), "0");
    type->mode = 5;
    EXPECT_EQ(Expand("_OutputIOMode_"), "0x02");
    EXPECT_EQ(Expand("_OutputIOStatus_"), "0x01");
    EXPECT_EQ(Expand("_PlugInGetBaseline_"), "0");
    EXPECT_EQ(Expand("_PressDebounce_"), "1");
    EXPECT_EQ(Expand("_LIB_Firmware_VersionNo_"), "PALMORA_V226_TST");
}

TEST_F(Headers, AttributeLookup) {
    EXPECT_EQ(Expand("_PowerOn_CheckCRC16_"), "1");
    EXPECT_EQ(Expand("_Sens_"), "15");      // 30 × 0.5
    EXPECT_EQ(Expand("_FsysDivSel_"), "3"); // selection 2 + 1
    EXPECT_EQ(Expand("_C0_"), "12");
    // A name found nowhere is a failure, not an empty value.
    EXPECT_EQ(Expand("_Nothing_"), std::nullopt);
}

TEST_F(Headers, TimingValuesByGroup) {
    type->timing[kTimingDebounce].value = 7;
    type->timing[kTimingHoldKey].value = 1500;
    // The type's name decides whether the edited timing is used. This one takes the 7 set above;
    // the G1 name below ignores both edits and gives 12 and 0.
    EXPECT_EQ(Expand("_kDebounceLen_"), "7");
    EXPECT_EQ(Expand("_kMaxHoldKeyTime_"), "1500");
    EXPECT_EQ(Expand("_kPDebounceLen_"), "12");
    type->typeName = "RQ36KA1100 28-SOP FTK"; // G1
    EXPECT_EQ(Expand("_kDebounceLen_"), "12");
    EXPECT_EQ(Expand("_kMaxHoldKeyTime_"), "0");
    type->typeName = "RQ36K7L44 28-SOP FTK (B)"; // G7 only
    EXPECT_EQ(Expand("_kDebounceLen_"), "7");
    EXPECT_EQ(Expand("_kUpdatePORPeriod_"), "1");
    // Leaves attributes 0 to 2, so the lookup of attribute 3 must fail instead of reading past the
    // end.
    type->ctkAttributes.resize(3);
    EXPECT_EQ(Expand("_kUpdatePeriod_"), std::nullopt); // needs CTK attribute 3
}

TEST_F(Headers, StkThresholds) {
    struct Case {
        const char *device;
        int sensitive;
        const char *expected;
    } cases[] = {{"RQ36K1100", 1, "#define kCH1TH\t0x6b"},
                 {"RQ36K1139", 1, "#define kCH1TH\t0x50"},
                 {"RQ36K1100", 0, "#define kCH1TH\t0x38"},
                 {"RQ36K1139", 2, "#define kCH1TH\t0x28"},
                 {"TST1", 1, "#define kCH1TH\t0x21"}};
    // Set by hand because no pins are assigned. Channels 0 and 1 are below the count and can get a
    // threshold of their own.
    frame.keyCount = 2;
    for (const Case &c : cases) {
        type->deviceName = c.device;
        type->timing[kTimingHighSensitive].selection = c.sensitive;
        // The second argument is the fallback: TST1 has no built-in threshold here, so it gets 33,
        // which is 0x21. The other devices vary with the sensitivity selection.
        EXPECT_EQ(Expand("_STK_THRESHOLD_,1,33"), c.expected) << c.device;
    }
    EXPECT_EQ(Expand("_STK_THRESHOLD_,2,33"), "#define kCH2TH\t0x21"); // not below the key count
    // FTK without shown channels: what the bars hold, the type's initial threshold (40) when
    // no tuning page was ever made, as a type click leaves them.
    EXPECT_EQ(Expand("_FTK_THRESHOLD_,1,33"), "#define kCH1TH\t0x28");
    EXPECT_EQ(Expand("_FTK_THRESHOLD_,2,33"), "#define kCH2TH\t0x21"); // not below the key count
    {
        TuningBars hidden;
        hidden.TakeChipType(type, texts);
        // Changes channel 1 alone; channel 0 keeps the initial 40, 0x28.
        hidden.SetThreshold(1, 0x45);
        frame.tuningPage = &hidden;
        EXPECT_EQ(Expand("_FTK_THRESHOLD_,0,33"), "#define kCH0TH\t0x28");
        EXPECT_EQ(Expand("_FTK_THRESHOLD_,1,33"), "#define kCH1TH\t0x45");
        hidden.TakeChipType(type, texts); // the same type again keeps a dragged threshold
        EXPECT_EQ(Expand("_FTK_THRESHOLD_,1,33"), "#define kCH1TH\t0x45");
        // The frame holds a plain pointer to a local object, so it has to be cleared before hidden
        // goes out of scope.
        frame.tuningPage = nullptr;
    }
    TuningBars page;
    page.SetChannelCount(2, true);
    page.SetThreshold(0, 50);
    // A bar at 0 counts as not set, so channel 1 falls back to 33 below, while channel 0 shows its
    // 50 as 0x32.
    page.SetThreshold(1, 0);
    frame.tuningPage = &page;
    EXPECT_EQ(Expand("_STK_THRESHOLD_,0,33"), "#define kCH0TH\t0x32");
    EXPECT_EQ(Expand("_FTK_THRESHOLD_,1,33"), "#define kCH1TH\t0x21");
    EXPECT_EQ(Expand("_THRESHOLD_,0,9"), "50");
    // Channel 3 lies beyond the two bars and takes the fallback 9; this marker writes plain
    // decimal.
    EXPECT_EQ(Expand("_THRESHOLD_,3,9"), "9");
    frame.tuningPage = nullptr;
}

TEST_F(Headers, MarkerThatCannotBeExpandedStopsGenerationNamingIt) {
    ::mkdir((app / "gen").c_str(), 0700);
    Assign(0, 0);
    // Removes the attribute the marker depends on. Unlike the malformed markers that are copied as
    // written, a known marker without its data stops the whole generation.
    type->ctkAttributes.resize(1);
    Generate("#define R %_kReleaseDebounceLen_%\n", kHeadersMarkerFailed);
    // No half-written header may remain after the failure.
    EXPECT_FALSE(IsRegularFile(app / "gen/out.h"));
    ASSERT_EQ(ui.notices.size(), 1u);
    EXPECT_NE(ui.notices[0].text.find("t.tpl: marker %_kReleaseDebounceLen_%"), std::string::npos)
        << ui.notices[0].text;
    // Each entry such as "0x0," with its line end takes 5 characters, so 300 of them make 1,500.
    Generate("%_ARRAY_,KEY,300,16,0%", kHeadersMarkerFailed); // over 1,024 characters
    Generate("%_ARRAY_,KEY,2,8,0%", kHeadersMarkerFailed);    // no such radix
}

TEST_F(Headers, CommunicationQuestion) {
    Assign(4, 2);
    // Expanded before any action has begun: the pin alone decides and no question is put, which is
    // why the list at the end holds two entries, not three.
    EXPECT_EQ(Expand("_MARCO_,IIC_COMM,USE_IIC"), "#define USE_IIC");
    EXPECT_EQ(Expand("_MARCO_,OTHER,USE_X"), "// #define USE_X");
    frame.AskKeyOutput(); // an action that writes headers begins
    ui.answers["T_COMM"] = false;
    EXPECT_EQ(Expand("_MARCO_,IIC_COMM,USE_IIC"), "// #define USE_IIC");
    EXPECT_EQ(Expand("_IIC_COMM_"), "0");
    // The answer is stored in the frame, which lets the later markers of the same action agree
    // with the first without asking again.
    EXPECT_EQ(frame.useIicModule, 0);
    frame.AskKeyOutput(); // the next action asks again
    ui.answers["T_COMM"] = true;
    EXPECT_EQ(Expand("_IIC_COMM_"), "1");
    EXPECT_EQ(frame.useIicModule, 1);
    EXPECT_EQ(Expand("_MARCO_,IIC_COMM,USE_IIC"), "#define USE_IIC");
    // Once per action, however many markers need the answer.
    EXPECT_EQ(ui.questions, (std::vector<std::string>{"T_COMM", "T_COMM"}));
}

TEST_F(Headers, KeyOutputQuestionOnlyWithKeyOutputPins) {
    frame.AskKeyOutput();
    // Without a linked key there is nothing to ask, and the answer is set to 0. commQuestion at 1
    // marks the communication question as still open for this action.
    EXPECT_TRUE(ui.questions.empty());
    EXPECT_EQ(frame.keyOutputAnswer, 0);
    EXPECT_EQ(frame.commQuestion, 1);
    Assign(0, 0);
    std::string error;
    // A key linked to another pin is what makes the question necessary; the answer then lands in
    // keyOutputAnswer.
    ASSERT_TRUE(LinkPins(*type, false, 0, 5, error)) << error;
    ui.answers["T_TKOUTPUT"] = true;
    frame.AskKeyOutput();
    EXPECT_EQ(frame.keyOutputAnswer, 1);
}

TEST_F(Headers, ConfigurationChecks) {
    // No key pin is assigned yet. Each failed check adds one notice and a passed check adds none,
    // so the four ids at the end match the four failures in order.
    EXPECT_FALSE(frame.CheckConfiguration());
    Assign(0, 0);
    EXPECT_TRUE(frame.CheckConfiguration());
    type->ctkAttributes[9].selection = 1; // multi-key: every key pin needs a mode above 0
    EXPECT_FALSE(frame.CheckConfiguration());
    type->ctkAttributes[9].selection = 0;
    Assign(4, 2); // CS without CLK
    EXPECT_FALSE(frame.CheckConfiguration());
    // The same lone CS pin is refused again, but an STK chip gets a different message: CS_CLK_DI
    // instead of T_IIC_ALERT.
    frame.isStkChip = 1;
    EXPECT_FALSE(frame.CheckConfiguration());
    // Rule 3 is CLK, the partner that CS was waiting for, so the check passes.
    Assign(5, 3);
    EXPECT_TRUE(frame.CheckConfiguration());
    std::vector<std::string> expected = {"MSG_NOTKSET", "MSG_MUST_MULTIKEY", "T_IIC_ALERT", "CS_CLK_DI"};
    EXPECT_EQ(ui.NoticeIds(), expected);
    EXPECT_EQ(ui.notices[3].text, "CS,CLK,DI  MUST set or not together.");
}

} // namespace
} // namespace touchtool

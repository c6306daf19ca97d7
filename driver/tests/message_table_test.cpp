// CMessageTable: texts by key in the user's language.
#include <gtest/gtest.h>

#include <cstdlib>

#include "chipdb/message_table.h"
#include "tests/driver_test_support.h"

namespace {

// Lookup cases packed into one table: a full entry with per-language font sizes, an entry with a
// single language, a key that occurs twice, and an item at Index 7, whose text no test expects to
// see. In the lookups below, Index 1 answers language 2052 and Index 2 answers 1033. The tests
// compare these texts literally, so a change here must be matched in their expectations.
const char *const kMessages = R"(<?xml version="1.0" encoding="UTF-8"?>
<Root>
  <Message>
    <HexFileExpired>
      <Language Enable="1" Value="2">
        <Item Index="0" Value="traditional"><FontSize>10</FontSize></Item>
        <Item Index="1" Value="简体"><FontSize>11</FontSize></Item>
        <Item Index="2" Value="English"><FontSize>12</FontSize></Item>
        <Item Index="7" Value="ignored"/>
      </Language>
    </HexFileExpired>
    <OnlyEnglish>
      <Language><Item Index="2" Value="english only"/></Language>
    </OnlyEnglish>
    <Twice><Language><Item Index="2" Value="first"/></Language></Twice>
    <Twice><Language><Item Index="2" Value="second"/></Language></Twice>
  </Message>
</Root>
)";

// Each test gets a fresh folder and a table already loaded from kMessages, so a language selected
// in one test does not carry over to the next. The ASSERT in SetUp keeps a test body from running
// on a table that did not load.
class MessageTableTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir.Write("m.tic", kMessages);
        ASSERT_TRUE(table.Load(dir.File("m.tic"))) << table.ErrorText();
    }
    std::string Text(const std::string &key) {
        std::string out = "old";
        return table.GetMessageText(key, out) ? out : "<none:" + out + ">";
    }
    testsupport::TempDir dir;
    CMessageTable table;
};

TEST_F(MessageTableTest, LanguageByLocale) {
    struct Case {
        int language;
        // 1028 gets the Index 2 text, although the entry has a "traditional" item at Index 0; only
        // 2052 leads to Index 1.
        const char *expected;
    } cases[] = {{2052, "简体"}, {1033, "English"}, {1028, "English"}};
    for (const Case &c : cases) {
        table.SelectLanguage(c.language);
        EXPECT_EQ(Text("HexFileExpired"), c.expected) << c.language;
    }
    const char *old = std::getenv("LC_ALL");
    // Copied before the first setenv, because changing the variable may invalidate the pointer
    // getenv returned. Afterwards `old` serves only to tell whether the variable was set.
    std::string saved = old ? old : "";
    setenv("LC_ALL", "zh_CN.UTF-8", 1);
    EXPECT_EQ(table.SelectSystemLanguage(), 2052);
    // A locale that is neither Chinese nor English falls back to 1033.
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    EXPECT_EQ(table.SelectSystemLanguage(), 1033);
    // The environment belongs to the whole process, so later tests would inherit the German
    // locale. A variable that was unset is removed again, since an empty LC_ALL is not the same as
    // none.
    if (old)
        setenv("LC_ALL", saved.c_str(), 1);
    else
        unsetenv("LC_ALL");
}

TEST_F(MessageTableTest, Lookups) {
    table.SelectLanguage(2052);
    EXPECT_EQ(Text("OnlyEnglish"), ""); // the key exists: the entry's empty default
    // Keys match by exact case, so the lower-case spelling counts as missing.
    EXPECT_EQ(Text("hexfileexpired"), "<none:old>");
    EXPECT_EQ(Text("Missing"), "<none:old>");
    table.SelectLanguage(1033);
    // Of two elements with the same name, the first in the file wins.
    EXPECT_EQ(Text("Twice"), "first");
    MESSAGE_RECORD record;
    // The record carries the entries of the languages side by side: with 1033 selected, entry[0]
    // still gives the Index 0 item with its font size of 10.
    ASSERT_TRUE(table.ReadMessage("HexFileExpired", record));
    EXPECT_TRUE(record.enable);
    EXPECT_EQ(record.value, 2);
    EXPECT_EQ(record.entry[0].fontSize, 10);
    EXPECT_EQ(record.entry[0].text, "traditional");
}

TEST_F(MessageTableTest, AFailedLoadKeepsTheTable) {
    dir.Write("bad.tic", "<Root>\n<Message>\n<A></B>\n</Message></Root>\n");
    EXPECT_FALSE(table.Load(dir.File("bad.tic")));
    EXPECT_EQ(table.ErrorText(), dir.File("bad.tic") + ":3: not well-formed XML (mismatched element)");
    // A missing Message element is named at the root element it belongs in.
    dir.Write("none.tic", "<?xml version=\"1.0\"?>\n<Root><Messages/></Root>\n");
    EXPECT_FALSE(table.Load(dir.File("none.tic")));
    EXPECT_EQ(table.ErrorText(), dir.File("none.tic") + ":2: no Message element");
    table.SelectLanguage(1033);
    // Still the text loaded in SetUp, after two failed loads: one rejected by the XML parser, one
    // well-formed but lacking the element.
    EXPECT_EQ(Text("HexFileExpired"), "English");
}

// Every key the driver core and the flash controller look up exists in both languages.
TEST(MessageFile, DataDriverHasEveryKeyInBothLanguages) {
    CMessageTable table;
    ASSERT_TRUE(table.Load(DataDriverFolder() + "/ChipData/RQ36Dll.tic")) << table.ErrorText();
    // Keys are matched exactly, so each must be spelled as the element in the message file is, odd
    // spellings included.
    const char *keys[] = {"AddressFobiddenRange",
                          "DlgQTPChipType",
                          "DlgQTPEmptyChip",
                          "DlgQTPProgramChip",
                          "DlgQTPCustomer",
                          "DlgQTPCompany",
                          "DlgQTPPhone",
                          "DlgQTPChipName",
                          "DlgQTPFileName",
                          "DlgQTPVoltage",
                          "DlgQTPFrequency",
                          "DlgQTPApplication",
                          "DlgQTPRollNumber",
                          "DlgQTPChecksum",
                          "DlgQTPChkProtect",
                          "DlgQTPConfiguration",
                          "DlgQTPTableVersion",
                          "DlgQTPAPNoteVersion",
                          "DlgQTPOthers",
                          "ChipNotMatch",
                          "DlgQTPMakeBurnFileWarning",
                          "DlgQTPCheckShowAPP",
                          "CompileWithMakeBurnFileNote",
                          "HexFileExpired",
                          "CompileDate",
                          "DownloadMissHex",
                          "CodeSizeOverRange",
                          "BootChecksumAddrOverlap",
                          "CodeRangeError_CRC16Checksum",
                          "InsertCodeError_OverEnd",
                          "IAPCodeRangeError_Set",
                          "IAPOverlapError",
                          "CFGWDataOverlap",
                          "CodeRangeError",
                          "CodeRangeError_OverEnd",
                          "CodeRangeError_CRC16",
                          "ChecksumIs",
                          "LVRWarning00016",
                          "LVRWarning00064",
                          "LVRWarning000B1",
                          "ICChangeInto",
                          "IDSpeicalMsgDownload000B1",
                          "IDSpeicalMsgDebug000B1",
                          "IDErrSpecialMsgType01",
                          "FrequencySuggestion_6M",
                          "WDTEDisable",
                          "ICEMode4WireForceDisable",
                          "CmdTimeOut",
                          "UnknowPending",
                          "UnknowWinErr",
                          "CantFindDevice",
                          "CheckMinFirmwareVersionFail",
                          "CheckRomDataFailed",
                          "ChipUnSupportVBG",
                          "HV_VBG_Invalid",
                          "LV_VBG_Invalid",
                          "DebugNotReady",
                          "DownloadOnlyWriter",
                          "SystemConfigVerifyFailed",
                          "IDMismatch",
                          "IDMismatch_EVBoard",
                          "IDMismatch_MultiEVBoard",
                          "IDMismatch_ErrCode",
                          "SignalUnstable",
                          "NoChip",
                          "PleaseUseNewVersionEVBoard",
                          "KA1100UseEV_3",
                          "OperateVoltage3V",
                          "WaitBusyTimeout",
                          "ICEMsg_EnterICEModeFailed",
                          "ICEMsg_ChipResetFailed",
                          "ICEMsg_SetHardwareBreakFailed",
                          "ICEMsg_ReadRomError",
                          "ICEMsg_WriteRomError",
                          "ICEMsg_CompareError",
                          "AddressFobidden",
                          "DlgPageUpdate_ConnectCorvel",
                          "DlgPageUpdate_ConnectVardoWriter",
                          "DlgPageUpdate_UpdateCheck",
                          "DlgPageUpdate_UpdateLatest",
                          "DlgPageUpdate_UpdateNote",
                          "DlgPageUpdate_UpdateSuccess",
                          "CFGWordReset",
                          "CFGWordChipChanged",
                          "CFGWordOtherChip"};
    for (int language : {2052, 1033}) {
        table.SelectLanguage(language);
        for (const char *key : keys) {
            // Declared inside the loop so that each lookup starts empty; a text left from the
            // previous key could otherwise hide a gap.
            std::string text;
            // The result alone is not enough: a key without an item for the selected language
            // still returns true with an empty text, as OnlyEnglish does under 2052. EXPECT lets
            // one run report every missing pair of key and language.
            EXPECT_TRUE(table.GetMessageText(key, text) && !text.empty()) << key << " in " << language;
        }
    }
}

} // namespace

// The chip list and the chip-ID decision.
#include <gtest/gtest.h>

#include "tests/driver_test_support.h"
#include "user_folders.h"

namespace {

// Checks how the chip database is read and how a connected chip's ID is judged against it. The
// database below feeds the fixture: SetUp loads it, Select makes one chip the current one, and
// Match asks whether an ID belongs to a chip and which chip it names instead. The later tests
// write databases of their own, to compare the chip IDs with those of the option files and to see
// malformed numbers refused with file and line. Chips are found by their position in the list as
// well as by name, so a chip added here goes at the end.
const char *const kDatabase = R"(<ChipInfo><ChipList>
  <!-- a comment is no chip -->
  <PLAIN>
    <InsideID IsExist="1"><Default>F616A0</Default></InsideID>
    <Check_InsideID UseDefault="1" ForceCheckFullID="0" FinalAnd="0" IDByte0AndValue="0"/>
    <IDUnmatched_Msg><DebugMode>debug text</DebugMode><DownloadMode>download text</DownloadMode></IDUnmatched_Msg>
  </PLAIN>
  <FULL>
    <InsideID><Default>3620A5</Default><Others>3621B0</Others></InsideID>
    <Check_InsideID UseDefault="1" ForceCheckFullID="1" IDByte0AndValue="FF"/>
  </FULL>
  <KINDS>
    <TinFileName>kinds_file</TinFileName>
    <EvBoard>EV-K</EvBoard>
    <InsideID IsExist="1" IDErrSpecialMsgType="0"><Default>36B1A0</Default><Debug>36B1B3</Debug>
      <SpecialMsg>36B1C0</SpecialMsg><Bypass>36B1E0</Bypass></InsideID>
    <Check_InsideID UseDefault="0"><DebugMode>Debug_InsideID</DebugMode><DebugMode>Default_InsideID</DebugMode>
      <DownloadMode>Others_InsideID</DownloadMode></Check_InsideID>
  </KINDS>
  <NOID>
    <InsideID IsExist="0"/>
  </NOID>
  <OLD><ChangeInto>PLAIN</ChangeInto></OLD>
  <MULTI><MultiExternName><Item>M1</Item><Item>M2</Item></MultiExternName></MULTI>
</ChipList></ChipInfo>)";

// Holds a loaded chip database and a message file with the few texts these tests need. The reader
// db is separate from the context's own database, so a test that goes through LoadChip has to hand
// it over first.
class ChipListTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir.Write("db.xml", kDatabase);
        ASSERT_EQ(db.Load(dir.File("db.xml")), XML_LOADED);
        // Each message is a format whose places are filled with names: the old and the new chip
        // for ICChangeInto, the chip for a download, the board for debugging. The spelling of the
        // keys is the one the lookup uses.
        dir.Write("m.tic",
                  "<R><Message>"
                  "<ICChangeInto><Language><Item Index=\"2\" Value=\"%s became %s\"/></Language></ICChangeInto>"
                  "<IDSpeicalMsgDownload000B1><Language><Item Index=\"2\" Value=\"special %s\"/></Language>"
                  "</IDSpeicalMsgDownload000B1>"
                  "<IDSpeicalMsgDebug000B1><Language><Item Index=\"2\" Value=\"board %s\"/></Language>"
                  "</IDSpeicalMsgDebug000B1></Message></R>");
        ASSERT_TRUE(f.ctx.Folder().messages.Load(dir.File("m.tic")));
        f.ctx.Folder().messages.SelectLanguage(1033);
    }
    // Goes the way of a selection: the name is set first, then LoadChipList reads the list and
    // makes the chip the current one. What it has to tell is collected in notices and reaches the
    // sink when ShowNotices runs, so the messages can be checked once this returns false.
    bool Select(const std::string &name) {
        f.ctx.Selection().name = name;
        Notices notices;
        const bool listed = f.global.LoadChipList(db, name, notices);
        f.ctx.ShowNotices(notices);
        return listed;
    }
    // "match", or "mismatch:NAME" with the chip the ID belongs to.
    std::string Match(const std::string &name, uint32_t id, bool download = false) {
        // The ID goes in as three bytes with the highest first: 0x3616A0 becomes 36 16 A0.
        uint8_t bytes[3] = {static_cast<uint8_t>(id >> 16), static_cast<uint8_t>(id >> 8), static_cast<uint8_t>(id)};
        // Stays empty when no chip is named, which the expected texts show as a colon with nothing
        // behind it.
        std::string connected;
        CHIP_ENTRY entry;
        Notices notices;
        const bool matched = f.global.MatchChipId(name, bytes, download, connected, entry, notices);
        f.ctx.ShowNotices(notices);
        return matched ? "match:" + connected : "mismatch:" + connected;
    }
    testsupport::TempDir dir;
    ContextFixture f;
    CXmlReader db;
};

TEST_F(ChipListTest, Reading) {
    ASSERT_TRUE(Select("KINDS"));
    const std::vector<CHIP_ENTRY> &list = f.global.chipList;
    // Six elements are chips, and the XML comment between them is not counted. Stopping here on a
    // wrong count keeps the indexes below within the list.
    ASSERT_EQ(list.size(), 6u);
    EXPECT_EQ(list[0].strName, "PLAIN");
    EXPECT_EQ(list[0].unFinalAnd, 0xFFFFFFu);    // "0" keeps the default
    EXPECT_EQ(list[0].unIDByte0AndValue, 0xE0u); // "0" keeps the default
    EXPECT_EQ(list[1].nIsExist, 1);              // no IsExist attribute: the default
    EXPECT_EQ(list[2].strTinFileName, "kinds_file");
    EXPECT_EQ(list[2].debugIdList, std::vector<uint32_t>{0x36B1B3});
    EXPECT_EQ(list[2].downloadModeKinds, std::vector<std::string>{"Others_InsideID"});
    EXPECT_EQ(list[3].nIsExist, 0);
    EXPECT_EQ(list[5].multiExternNames, (std::vector<std::string>{"M1", "M2"}));
    // Reading the list also made the requested chip the current one, although it is third in it.
    EXPECT_EQ(f.global.curChip.strName, "KINDS");
    std::vector<CHIP_ENTRY> plain;
    // Reads the same database into a list of its own, without selecting a chip.
    EXPECT_TRUE(f.global.ReadChipList(db, plain));
    EXPECT_EQ(plain.size(), 6u);
    EXPECT_TRUE(plain[5].multiExternNames.empty()); // the tool's reading leaves them out
}

TEST_F(ChipListTest, SelectionFailures) {
    EXPECT_FALSE(Select("NONE"));
    EXPECT_EQ(f.sink.messages.back(), "NONE is not exist!");
    // OLD is in the list but carries ChangeInto, so it is refused with the name of its successor;
    // the driver does not switch to PLAIN by itself.
    EXPECT_FALSE(Select("OLD"));
    EXPECT_EQ(f.sink.messages.back(), "OLD became PLAIN");
    CHIP_ENTRY out;
    // An XML comment can turn up among the child nodes under the name "#comment", and that must
    // not pass for a chip.
    EXPECT_FALSE(f.global.FindChip("#comment", out));
}

// A chip that the load cannot select is named at its line of the chip database: an unlisted one at
// the chip list, one changed into another at its ChangeInto.
TEST_F(ChipListTest, AChipThatCannotBeSelectedIsNamedAtItsLine) {
    // LoadChip reads the database from the driver folder's data and not from the fixture's reader.
    f.ctx.Folder().chipDb = db;
    struct Case {
        const char *chip;
        int line;
        std::string what;
    } cases[] = {
        {"NONE", LineOf(kDatabase, "<ChipList>"), "no chip NONE"},
        {"OLD", LineOf(kDatabase, "<OLD>"), "OLD is changed into PLAIN (ChangeInto)"},
    };
    for (const Case &c : cases) {
        std::string error;
        // Failed stands for a chip that cannot be selected; a database whose content is refused
        // gives Malformed in the tests further down.
        EXPECT_EQ(f.ctx.LoadChip(c.chip, error), LoadStatus::Failed) << c.chip;
        EXPECT_EQ(error, dir.File("db.xml") + ":" + std::to_string(c.line) + ": " + c.what);
    }
}

TEST_F(ChipListTest, IdDecisions) {
    ASSERT_TRUE(Select("PLAIN"));
    // PLAIN is listed as F616A0, yet 3616A0 and 0616A0 match because the top nibble is dropped. Of
    // the lowest byte the default mask E0 leaves three bits: A5 becomes A0 and matches, C0 stays
    // C0 and does not. FULL compares the whole byte, so A4 fails against A5, though both give A0
    // under E0. KINDS names which lists count in each mode; a download looks at Others alone,
    // which it does not have. NOID has no ID to compare: it takes 123456, but refuses all ones,
    // all zeros and an ID of another chip.
    struct Case {
        const char *name;
        std::string chip;
        uint32_t id;
        bool download;
        std::string expected;
    } cases[] = {
        {"exact", "PLAIN", 0x3616A0, false, "match:"},
        {"top nibble dropped", "PLAIN", 0x0616A0, false, "match:"},
        {"lowest byte by its top three bits", "PLAIN", 0x3616A5, false, "match:"},
        {"lowest byte differs", "PLAIN", 0x3616C0, false, "mismatch:"},
        {"forced full ID", "FULL", 0x3620A5, false, "match:"},
        {"forced full ID, low bits differ", "FULL", 0x3620A4, false, "mismatch:"},
        {"others list", "FULL", 0x3621B0, false, "match:"},
        {"debug kind", "KINDS", 0x36B1B3, false, "match:KINDS"},
        {"default kind after debug", "KINDS", 0x36B1A7, false, "match:KINDS"},
        {"only Others_InsideID never matches", "KINDS", 0x36B1A0, true, "mismatch:KINDS"},
        {"bypass prefix names the chip", "PLAIN", 0x36B1EF, false, "mismatch:KINDS"},
        {"the connected chip is named", "PLAIN", 0x3620A5, false, "mismatch:FULL"},
        {"no inside ID: FF FF FF", "NOID", 0xFFFFFF, false, "mismatch:"},
        {"no inside ID: 00 00 00", "NOID", 0x000000, false, "mismatch:NOID"}, // its Default reads 0
        {"no inside ID: another chip's ID", "NOID", 0x3616A0, false, "mismatch:PLAIN"},
        {"no inside ID: any other ID", "NOID", 0x123456, false, "match:"},
        {"unknown chip", "NONE", 0x3616A0, false, "mismatch:"},
    };
    // Match takes the chip by its name, so the selection of PLAIN made above does not decide which
    // chip is compared.
    for (const Case &c : cases) EXPECT_EQ(Match(c.chip, c.id, c.download), c.expected) << c.name;
}

TEST_F(ChipListTest, SpecialIds) {
    ASSERT_TRUE(Select("KINDS"));
    std::string text = "unchanged";
    // This is the Default ID of KINDS and not its SpecialMsg: the answer is false and the caller's
    // text must stay as it was.
    EXPECT_FALSE(f.global.GetIdSpecialMessage(0x36B1A0, true, text));
    EXPECT_EQ(text, "unchanged");
    // With the switch at 1 the texts come from the message file, filled with the chip's name for a
    // download and with its EvBoard for debugging.
    f.ctx.Folder().setting.UseLanguageXml = 1;
    EXPECT_TRUE(f.global.GetIdSpecialMessage(0x36B1C0, true, text));
    EXPECT_EQ(text, "special KINDS");
    EXPECT_TRUE(f.global.GetIdSpecialMessage(0x36B1C0, false, text));
    EXPECT_EQ(text, "board EV-K");
    // With the switch at 0 the texts come from the chip's own IDUnmatched_Msg element, and PLAIN
    // is the chip that has one.
    f.ctx.Folder().setting.UseLanguageXml = 0;
    ASSERT_TRUE(Select("PLAIN"));
    // PLAIN lists no SpecialMsg in the database, so one is added to the current chip by hand. This
    // has to follow Select, which sets the current chip.
    f.global.curChip.specialMsgIdList = {0x3616B0};
    EXPECT_TRUE(f.global.GetIdSpecialMessage(0x3616B0, true, text));
    EXPECT_EQ(text, "download text");
    EXPECT_TRUE(f.global.GetIdSpecialMessage(0x3616B0, false, text));
    EXPECT_EQ(text, "debug text");
}

// The chip ID lives in two homes, the chip list's InsideID Default and the option file's [CHIP_ID]:
// wherever chips are listed, each chip whose two differ is told, naming both lines.
TEST_F(ChipListTest, AChipWhoseTwoChipIdsDifferIsTold) {
    // Seven chips, three of which are told. SAME agrees with its option file; NOID says it has no
    // ID, so its 111111 is not compared; NOFILE has no option file to differ from. The expected
    // texts hold line numbers of this text, so a line added or removed here shifts them.
    const std::string database = R"(<ChipInfo><ChipList>
  <SAME><InsideID><Default>3616A0</Default></InsideID></SAME>
  <MOVED><TinFileName>same_file</TinFileName>
    <InsideID>
      <Default>3617A0</Default>
    </InsideID>
  </MOVED>
  <NOID><InsideID IsExist="0"><Default>111111</Default></InsideID></NOID>
  <NOFILE><InsideID><Default>222222</Default></InsideID></NOFILE>
  <NOKEY><InsideID><Default>333333</Default></InsideID></NOKEY>
  <NODEFAULT>
    <InsideID IsExist="1"/></NODEFAULT>
</ChipList></ChipInfo>)";
    dir.Write("list.xml", database);
    CXmlReader list;
    ASSERT_EQ(list.Load(dir.File("list.xml")), XML_LOADED);
    ASSERT_TRUE(platform::MakeFolders(dir.File("tin/Option")));
    const std::string stated = ChipText().Text(); // [CHIP_ID] 3616A0
    // The value stands on the line below its heading, hence the 1 added.
    const std::string idLine = std::to_string(LineOf(stated, "[CHIP_ID]") + 1);
    // MOVED gets its file under same_file, the name its TinFileName gives; there is no file called
    // MOVED.
    for (const char *name : {"SAME", "same_file", "NOID", "NODEFAULT"})
        dir.Write(std::string("tin/Option/") + name + ".tin", stated);
    dir.Write("tin/Option/NOKEY.tin", ChipText().Remove("[CHIP_ID]").Text());
    f.ctx.Folder().folder = dir.path() + "/";

    const std::string listFile = dir.File("list.xml");
    auto option = [&](const char *name) { return dir.File(std::string("tin/Option/") + name + ".tin"); };
    // The notices come in the order of the chip list. A side that states no ID is given as 000000:
    // NOKEY by its option file, NODEFAULT by the database.
    const std::vector<std::string> expected = {
        // the chip of another option file, named at that file's line
        listFile + ":5: the chip ID of MOVED is 3617A0 here (InsideID Default) but 3616A0 at " + option("same_file") +
            ":" + idLine + " ([CHIP_ID])",
        // an option file without the key states none
        listFile + ":10: the chip ID of NOKEY is 333333 here (InsideID Default) but 000000 at " + option("NOKEY") +
            ":1 ([CHIP_ID])",
        // a chip without its Default is named at the element it would be in
        listFile + ":12: the chip ID of NODEFAULT is 000000 here (InsideID Default) but 3616A0 at " +
            option("NODEFAULT") + ":" + idLine + " ([CHIP_ID])",
    };
    EXPECT_EQ(ChipIdNotices(list, f.ctx.Folder()), expected);

    // The load of a chip whose two differ is refused with the same text.
    std::string error;
    f.ctx.Folder().chipDb = list;
    // Here the chip is listed and could be selected, but its data contradict each other, so the
    // status is Malformed and not Failed.
    EXPECT_EQ(f.ctx.LoadChip("MOVED", error), LoadStatus::Malformed);
    EXPECT_EQ(error, expected[0]);
}

// Every number of the chip database is its whole field, as the option files' are: a field that is
// no number, or does not fit where it goes, makes the driver folder's load refuse the chip
// database, naming its line, the field by its path and the text. In the chip list an empty field
// states no number (0); blanks around a number and a "0x" before a hexadecimal one are no part of
// it. The numbers of Setting and FlowControl are decimal digits (LcdMirrorFamily hexadecimal); an
// element or attribute of theirs that is there must hold one, a missing one keeps its default.
TEST(ChipDatabaseNumbers, AreReadWhole) {
    // Each case writes these messages into its own folder; read once, they serve the whole table.
    const std::string shippedMessages = testsupport::ReadFile(DataDriverFolder() + "/ChipData/RQ36Dll.tic");
    // Loads a driver folder whose chip database holds `before` ahead of the chip list and the chip
    // BAD's element `chip`; the error after "FILE:LINE: " goes to `error`.
    struct Folder {
        testsupport::TempDir dir;
        ContextFixture f;
        std::string database, error;
        // Starts as Failed, so that a load which stops early at its own check is not taken for a
        // loaded folder.
        LoadStatus status = LoadStatus::Failed;
    };
    // Writes the three files that LoadDriverFolder is given here: the ini file with the data
    // folder's name, the messages and the chip database. The texts before and chip are the parts
    // that a case varies; the rest is well formed, so an error has to come from them. GOOD stands
    // ahead of BAD, which makes BAD the second chip of the list.
    auto load = [&](Folder &d, const std::string &before, const std::string &chip) {
        ASSERT_TRUE(platform::MakeFolders(d.dir.File("ChipData")));
        d.dir.Write("RQ36Dll.ini", "[SETTING]\nPath = ChipData\nVERSION = 1.00\n");
        d.dir.Write("ChipData/RQ36Dll.tic", shippedMessages);
        // The line breaks are part of the test: they put the element in question on a line of its
        // own, so that a wrong line number can be noticed.
        d.database = "<ChipInfo>\n" + before +
                     "<ChipList>\n<GOOD>\n<InsideID><Default>3616A0</Default></InsideID>\n"
                     "</GOOD>\n<BAD>\n" +
                     chip + "\n</BAD>\n</ChipList>\n</ChipInfo>\n";
        d.dir.Write("ChipData/RQ36Dll.xml", d.database);
        d.status = d.f.ctx.LoadDriverFolder(d.dir.path(), d.error);
    };
    // Builds the beginning of the expected error from the line on which the needle stands, so the
    // cases need no line numbers of their own.
    auto where = [](const Folder &d, const std::string &needle) {
        return d.dir.File("ChipData/RQ36Dll.xml") + ":" + std::to_string(LineOf(d.database, needle)) + ": ";
    };
    // The needle has to be found first on the line that the error names: for repeated IDs it is
    // the text of the second one, 36B1G0. The limits depend on the kind of field: an ID may fill
    // 32 bits, so 100000000 in hexadecimal is one digit too long, while a decimal attribute is
    // signed and 2147483648 is one too many. A sign is refused before an ID but allowed before a
    // decimal, hence -36B1E0 fails and -1 loads.
    struct Case {
        const char *name;
        std::string chip;   // the BAD chip's element
        std::string needle; // the text on the line the error names; empty: the folder loads
        std::string what;   // the error after "FILE:LINE: ", or for a folder that loads BAD's Default in hex
    } cases[] = {
        {"a letter after the ID", "<InsideID>\n<Default>3616A0h</Default>\n</InsideID>", "3616A0h",
         "<ChipList><BAD><InsideID><Default> \"3616A0h\" is not a hexadecimal number"},
        {"no number at all", "<InsideID>\n<Default>none</Default>\n</InsideID>", "none",
         "<ChipList><BAD><InsideID><Default> \"none\" is not a hexadecimal number"},
        {"a prefix without digits", "<InsideID>\n<Default>0x</Default>\n</InsideID>", "0x",
         "<ChipList><BAD><InsideID><Default> \"0x\" is not a hexadecimal number"},
        {"the second of repeated IDs", "<InsideID>\n<Debug>36B1A0</Debug>\n<Debug>36B1G0</Debug>\n</InsideID>",
         "36B1G0", "<ChipList><BAD><InsideID><Debug> \"36B1G0\" is not a hexadecimal number"},
        {"an ID with a sign", "<InsideID>\n<Bypass>-36B1E0</Bypass>\n</InsideID>", "-36B1E0",
         "<ChipList><BAD><InsideID><Bypass> \"-36B1E0\" is not a hexadecimal number"},
        {"an ID of more than 32 bits", "<InsideID>\n<Others>100000000</Others>\n</InsideID>", "100000000",
         "<ChipList><BAD><InsideID><Others> \"100000000\" is larger than 0xFFFFFFFF"},
        {"a special-message ID", "<InsideID>\n<SpecialMsg>36B1C0 36B1D0</SpecialMsg>\n</InsideID>", "36B1C0",
         "<ChipList><BAD><InsideID><SpecialMsg> \"36B1C0 36B1D0\" is not a hexadecimal number"},
        {"a hexadecimal attribute", "<Check_InsideID FinalAnd=\"FFFFFFZ\"/>", "FFFFFFZ",
         "<ChipList><BAD><Check_InsideID> attribute FinalAnd \"FFFFFFZ\" is not a hexadecimal number"},
        {"a mask with letters", "<Check_InsideID IDByte0AndValue=\"E0H\"/>", "E0H",
         "<ChipList><BAD><Check_InsideID> attribute IDByte0AndValue \"E0H\" is not a hexadecimal number"},
        {"a decimal attribute in hex", "<Check_InsideID UseDefault=\"1A\"/>", "1A",
         "<ChipList><BAD><Check_InsideID> attribute UseDefault \"1A\" is not a decimal number"},
        {"a word for a number", "<CustomID Enable=\"Y\"/>", "Enable",
         "<ChipList><BAD><CustomID> attribute Enable \"Y\" is not a decimal number"},
        {"a fraction", "<CustomID MapNum=\"1.5\"/>", "MapNum",
         "<ChipList><BAD><CustomID> attribute MapNum \"1.5\" is not a decimal number"},
        {"a decimal beyond 32 bits", "<InsideID IDErrSpecialMsgType=\"2147483648\"/>", "IDErrSpecialMsgType",
         "<ChipList><BAD><InsideID> attribute IDErrSpecialMsgType \"2147483648\" does not fit 32 bits"},
        {"a decimal flag", "<InsideID IsExist=\"yes\"/>", "IsExist",
         "<ChipList><BAD><InsideID> attribute IsExist \"yes\" is not a decimal number"},
        {"an element's decimal", "<IDUnmatched_Msg>\n<Enable>1 0</Enable>\n</IDUnmatched_Msg>", "1 0",
         "<ChipList><BAD><IDUnmatched_Msg><Enable> \"1 0\" is not a decimal number"},
        {"a prefix and blanks around", "<InsideID>\n<Default> 0x3617a0\t</Default>\n</InsideID>", "", "3617A0"},
        {"an empty field", "<InsideID IsExist=\"\">\n<Default></Default>\n</InsideID>", "", "0"},
        {"a negative decimal", "<InsideID IsExist=\"-1\">\n<Default>3617A0</Default>\n</InsideID>", "", "3617A0"},
    };
    for (const Case &c : cases) {
        Folder d;
        load(d, "", c.chip);
        if (c.needle.empty()) {
            // Stops with the error text if the folder does not load, since the checks below read
            // its chip list.
            ASSERT_EQ(d.status, LoadStatus::Loaded) << c.name << ": " << d.error;
            std::vector<CHIP_ENTRY> chips;
            d.f.global.ReadChipList(d.f.ctx.Folder().chipDb, chips);
            ASSERT_EQ(chips.size(), 2u) << c.name;
            // The expected number is written as hexadecimal text: " 0x3617a0" with a tab behind it
            // has to read as 3617A0, and the empty field as 0.
            EXPECT_EQ(chips[1].unDefaultInsideId, std::stoul(c.what, nullptr, 16)) << c.name;
            continue;
        }
        EXPECT_EQ(d.status, LoadStatus::Malformed) << c.name;
        // The whole text is compared, so file, line, path of the field and reason all have to be
        // right.
        EXPECT_EQ(d.error, where(d, c.needle) + c.what) << c.name;
    }

    // The errors about a step's attribute begin with the same path, so the cases add just the
    // attribute and the reason.
    const std::string step = "<FlowControl><DownloadFlash><Item> attribute ";
    // These elements are stricter than the chip list: an empty one is an error and not 0, and a
    // negative count is refused. A time goes up to 2147483647, the flag CompileWithMakeJorv up to
    // 4294967295. Repeated elements are named at their second place with the line of the first, so
    // their needles are chosen to hit the second: ">4<" for the setting, and the list tag followed
    // by GOOD for the chip list, whose first copy stands ahead of it.
    struct DatabaseCase {
        const char *name;
        std::string before; // the elements ahead of the chip list
        std::string needle; // the text on the line the error names; empty: the folder loads
        std::string what;   // the error after "FILE:LINE: "
    } databaseCases[] = {
        {"a flag with a letter", "<Setting>\n<OnChipCRC16>1x</OnChipCRC16>\n</Setting>\n", "1x",
         "<Setting><OnChipCRC16> \"1x\" is not a decimal number"},
        {"a count that is a word", "<Setting>\n<ReadIDRetryCount>three</ReadIDRetryCount>\n</Setting>\n", "three",
         "<Setting><ReadIDRetryCount> \"three\" is not a decimal number"},
        {"a time with its unit", "<Setting>\n<ReadIDRetryDelayTime_ms>100ms</ReadIDRetryDelayTime_ms>\n</Setting>\n",
         "100ms", "<Setting><ReadIDRetryDelayTime_ms> \"100ms\" is not a decimal number"},
        {"a negative count", "<Setting>\n<ReadIDRetryCount>-3</ReadIDRetryCount>\n</Setting>\n", "-3",
         "<Setting><ReadIDRetryCount> \"-3\" is not a decimal number"},
        {"an empty element", "<Setting>\n<ShowIDWhileCheckID></ShowIDWhileCheckID>\n</Setting>\n", "ShowIDWhileCheckID",
         "<Setting><ShowIDWhileCheckID> \"\" is not a decimal number"},
        {"a time beyond 31 bits",
         "<Setting>\n<ReadIDRetryDelayTime_ms>2147483648</ReadIDRetryDelayTime_ms>\n</Setting>\n", "2147483648",
         "<Setting><ReadIDRetryDelayTime_ms> \"2147483648\" is larger than 2147483647"},
        {"a flag beyond 32 bits", "<Setting>\n<CompileWithMakeJorv>4294967296</CompileWithMakeJorv>\n</Setting>\n",
         "4294967296", "<Setting><CompileWithMakeJorv> \"4294967296\" is larger than 4294967295"},
        {"a nested flag", "<Setting><MultiLanguage>\n<UseLanguageXml>Y</UseLanguageXml>\n</MultiLanguage></Setting>\n",
         "UseLanguageXml", "<Setting><MultiLanguage><UseLanguageXml> \"Y\" is not a decimal number"},
        {"a family with a trailing H", "<Setting>\n<LcdMirrorFamily>36C100H</LcdMirrorFamily>\n</Setting>\n", "36C100H",
         "<Setting><LcdMirrorFamily> \"36C100H\" is not a hexadecimal number"},
        {"a step's download time with junk",
         "<FlowControl><DownloadFlash>\n<Item Name=\"Test_ReadRom\" "
         "ICROM_DLTIME=\"300x\"/>\n</DownloadFlash></FlowControl>\n",
         "300x", step + "ICROM_DLTIME \"300x\" is not a decimal number"},
        {"a step's download time beyond 31 bits",
         "<FlowControl><DownloadFlash>\n<Item Name=\"Test_ReadRom\" "
         "ICROM_DLTIME=\"2147483648\"/>\n</DownloadFlash></FlowControl>\n",
         "2147483648", step + "ICROM_DLTIME \"2147483648\" is larger than 2147483647"},
        {"the second step's flag as a word",
         "<FlowControl><DownloadFlash>\n<Item Name=\"Test_ReadRom\" ForceICE_MODE=\"1\"/>\n"
         "<Item Name=\"Verify_FlashRom\" ForceICE_MODE=\"Y\"/>\n</DownloadFlash></FlowControl>\n",
         "\"Verify_FlashRom\"", step + "ForceICE_MODE \"Y\" is not a decimal number"},
        {"an empty flag of a step",
         "<FlowControl><DownloadFlash>\n<Item Name=\"Test_ReadRom\" "
         "DelayTime_HardwareReset=\"\"/>\n</DownloadFlash></FlowControl>\n",
         "\"Test_ReadRom\"", step + "DelayTime_HardwareReset \"\" is not a decimal number"},
        {"a switch with a sign",
         "<FlowControl><DownloadFlash>\n<Item Name=\"Test_ReadRom\" "
         "IsChangeICROM_DLTIME=\"+1\"/>\n</DownloadFlash></FlowControl>\n",
         "\"Test_ReadRom\"", step + "IsChangeICROM_DLTIME \"+1\" is not a decimal number"},
        {"the stop switch with junk",
         "<FlowControl>\n<DownloadFlash StopFlow=\"1;\">\n</DownloadFlash></FlowControl>\n", "StopFlow",
         "<FlowControl><DownloadFlash> attribute StopFlow \"1;\" is not a decimal number"},
        {"the alignment with junk", "<FlowControl>\n<AlignmentLenght>60px</AlignmentLenght>\n</FlowControl>\n", "60px",
         "<FlowControl><AlignmentLenght> \"60px\" is not a decimal number"},
        {"the alignment as a word", "<FlowControl>\n<AlignmentLenght>sixty</AlignmentLenght>\n</FlowControl>\n",
         "sixty", "<FlowControl><AlignmentLenght> \"sixty\" is not a decimal number"},
        // What no reader reads, or reads one of: refused at its line instead of read as 0 or skipped.
        {"an unknown step",
         "<FlowControl><DownloadFlash>\n<Item Name=\"Er+5ase_Write_0\" Enable=\"Y\"/>\n"
         "</DownloadFlash></FlowControl>\n",
         "Er+5ase", step + "Name \"Er+5ase_Write_0\" is no step of the download flow"},
        {"a misspelled step attribute",
         "<FlowControl><DownloadFlash>\n<Item Name=\"Test_ReadRom\" Enabel=\"Y\"/>\n"
         "</DownloadFlash></FlowControl>\n",
         "Enabel", "<FlowControl><DownloadFlash><Item> has no attribute Enabel"},
        {"a misspelled attribute of the steps", "<FlowControl>\n<DownloadFlash StopFlw=\"0\"/>\n</FlowControl>\n",
         "StopFlw", "<FlowControl><DownloadFlash> has no attribute StopFlw"},
        {"a misspelled setting", "<Setting>\n<ReadIDRetryCont>3</ReadIDRetryCont>\n</Setting>\n", "Cont",
         "unknown element <Setting><ReadIDRetryCont>"},
        {"a setting twice",
         "<Setting>\n<ReadIDRetryCount>3</ReadIDRetryCount>\n<ReadIDRetryCount>4</ReadIDRetryCount>\n"
         "</Setting>\n",
         ">4<", "<Setting><ReadIDRetryCount> stands again (first at line 3)"},
        {"a misspelled attribute", "<Customization Enabel=\"Y\"/>\n", "Enabel",
         "<Customization> has no attribute Enabel"},
        {"the chip list twice", "<ChipList>\n</ChipList>\n", "<ChipList>\n<GOOD>",
         "<ChipList> stands again (first at line 2)"},
        {"the shipped forms",
         "<Setting><ShowIDWhileCheckID>1</ShowIDWhileCheckID><ReadIDRetryCount>3</ReadIDRetryCount>"
         "<LcdMirrorFamily>36C100</LcdMirrorFamily></Setting>\n<FlowControl><AlignmentLenght>60</AlignmentLenght>"
         "<DownloadFlash><Item Name=\"Test_ReadRom\" Enable=\"Y\" IsChangeICROM_DLTIME=\"1\" ICROM_DLTIME=\"300\" "
         "ForceICE_MODE=\"0\" DelayTime_HardwareReset=\"1\"/></DownloadFlash></FlowControl>\n",
         "", ""},
    };
    for (const DatabaseCase &c : databaseCases) {
        Folder d;
        // The chip is a correct one in each of these cases, so a refusal has to come from the
        // elements ahead of the list.
        load(d, c.before, "<InsideID><Default>3617A0</Default></InsideID>");
        if (c.needle.empty()) {
            ASSERT_EQ(d.status, LoadStatus::Loaded) << c.name << ": " << d.error;
            const DRIVER_FOLDER &folder = d.f.ctx.Folder();
            // Refusing bad text is not enough: the accepted values also have to arrive in the
            // settings. 36C100 is read as hexadecimal, the others as decimal.
            EXPECT_EQ(folder.setting.ShowIDWhileCheckID, 1);
            EXPECT_EQ(folder.setting.ReadIDRetryCount, 3);
            EXPECT_EQ(folder.setting.LcdMirrorFamily, 0x36C100u);
            EXPECT_EQ(folder.flowAlignment, 60);
            // There has to be a step before flowSteps[0] may be read.
            ASSERT_EQ(folder.flowSteps.size(), 1u);
            // Two attributes with 1 become true here and ForceICE_MODE with 0 becomes false below,
            // so both values of a switch are covered.
            EXPECT_TRUE(folder.flowSteps[0].changeDownloadTime && folder.flowSteps[0].delayedHardwareReset);
            EXPECT_EQ(folder.flowSteps[0].downloadTime, 300);
            EXPECT_FALSE(folder.flowSteps[0].forceEmulatorMode);
            continue;
        }
        EXPECT_EQ(d.status, LoadStatus::Malformed) << c.name;
        EXPECT_EQ(d.error, where(d, c.needle) + c.what) << c.name;
    }
}

} // namespace

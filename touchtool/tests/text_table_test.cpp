// The language text table, its lookups and the UI settings file.
#include "core/text_table.h"
#include "tests/test_support.h"

namespace touchtool {
namespace {

using test::TempFolder;
using test::WriteFile;

// Wraps the given SENTENSE elements in the XML declaration and the text root, so a test spells out
// only the entries it is about.
std::string LanguageFile(const std::string &sentences) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<text>\n" + sentences + "</text>\n";
}

// One lookup in a file with the single id "X". An expected value of "X" means that no text was
// found, since the id then stands for itself.
struct LookupCase {
    const char *name;
    std::string values; // the VALUE elements of the id "X"
    int32_t language;
    std::string expected;
};

class LookupTest : public ::testing::TestWithParam<LookupCase> {};

TEST_P(LookupTest, FindsTheEntryOfTheCurrentLanguage) {
    const LookupCase &c = GetParam();
    TempFolder dir;
    WriteFile(dir / "Palmora.xml", LanguageFile("<SENTENSE id=\"X\">" + c.values + "</SENTENSE>\n"));
    CTextTable table;
    // The language is set before the file is loaded, in the same order as the tkcore program does
    // it.
    table.SetLanguage(c.language);
    table.Load(dir / "Palmora.xml");
    EXPECT_EQ(GetLangText(table, "X"), c.expected);
}

// The order of the VALUE elements matters: with Chinese set, a "de" element in front of the "cn"
// one wins, so the result is "hallo". A "tw" element alone gives English nothing to show, while an
// unlisted language such as "fr" counts as English. In LineBreak the file holds a backslash and an
// n, which the lookup returns as CR LF.
INSTANTIATE_TEST_SUITE_P(
    Cases, LookupTest,
    ::testing::Values(
        LookupCase{"EnThenCn", "<VALUE Lang=\"en\">hello</VALUE><VALUE Lang=\"cn\">你好</VALUE>", kLangChinese, "你好"},
        LookupCase{"GermanMatchesFirst", "<VALUE Lang=\"de\">hallo</VALUE><VALUE Lang=\"cn\">你好</VALUE>",
                   kLangChinese, "hallo"},
        LookupCase{"OnlyTaiwan", "<VALUE Lang=\"tw\">x</VALUE>", kLangEnglish, "X"},
        LookupCase{"TaiwanOffered", "<VALUE Lang=\"en\">hello</VALUE><VALUE Lang=\"tw\">您好</VALUE>", kLangTaiwan,
                   "您好"},
        // A language the file has no text in is read as English, never as the ids.
        LookupCase{"TaiwanNotOffered", "<VALUE Lang=\"en\">hello</VALUE><VALUE Lang=\"cn\">你好</VALUE>", kLangTaiwan,
                   "hello"},
        LookupCase{"UnknownLangIsEnglish", "<VALUE Lang=\"fr\">bonjour</VALUE>", kLangEnglish, "bonjour"},
        LookupCase{"LineBreak", "<VALUE Lang=\"en\">a\\nb</VALUE>", kLangEnglish, "a\r\nb"},
        LookupCase{"NoValueIsNoText", "", kLangEnglish, "X"}),
    [](const auto &param) { return param.param.name; });

TEST(TextTable, DuplicateIdKeepsTheFirstDefinitionAndSaysSo) {
    TempFolder dir;
    WriteFile(dir / "Palmora.xml", LanguageFile("<SENTENSE id=\"A\"><VALUE Lang=\"en\">first</VALUE></SENTENSE>"
                                                "<SENTENSE id=\"A\"><VALUE Lang=\"en\">second</VALUE></SENTENSE>"
                                                "<SENTENSE id=\"B\"><VALUE Lang=\"en\">b</VALUE></SENTENSE>"));
    CTextTable table;
    std::vector<std::string> messages;
    table.Load(dir / "Palmora.xml", [&](const std::string &m) { messages.push_back(m); });
    EXPECT_EQ(GetLangText(table, "A"), "first");
    EXPECT_EQ(GetLangText(table, "B"), "b");
    // Comparing the whole vector also proves that the repeated id is reported just once and that
    // B, which follows it, causes no message.
    EXPECT_EQ(messages, std::vector<std::string>{"duplicated Text ID:\r\n A"});
}

TEST(TextTable, MissingOrBrokenFileLeavesEveryIdShowingItself) {
    TempFolder dir;
    // Neither element is closed, so the XML is not well formed.
    WriteFile(dir / "broken.xml", "<text><SENTENSE id=\"A\">");
    for (const char *file : {"missing.xml", "broken.xml"}) {
        CTextTable table;
        EXPECT_EQ(table.Load(dir / file), 0);
        EXPECT_EQ(GetLangText(table, "T_X"), "T_X");
        EXPECT_EQ(GetLangValue(table, "V_DEBUG"), 0);
    }
}

// One table goes through all the locales, so each call has to replace the language of the call
// before. 0x0404, 0x0C04 and 0x0804 share the low byte 0x04 but give 3, 3 and 2: the low byte
// alone does not decide.
TEST(TextTable, LocaleChoosesTheLanguage) {
    CTextTable table;
    for (auto [locale, code] :
         {std::pair<uint32_t, int32_t>{0x0404, 3}, {0x0C04, 3}, {0x0804, 2}, {0x0409, 1}, {0x0407, 1}}) {
        table.SetLanguageFromLocale(locale);
        EXPECT_EQ(table.Language(), code) << std::hex << locale;
    }
}

// Other characters are skipped, not taken as the end of the number: "-12ab3" gives -123. A minus
// counts only in front, so "1-2" gives 12. In "0x00FF00" the digits left over are all zeros.
TEST(LangValue, KeepsDigitsAndALeadingMinus) {
    struct Case {
        const char *text;
        int32_t value;
    } cases[] = {{"-12ab3", -123}, {"1-2", 12}, {"0x00FF00", 0}, {"abc", 0}, {"-", 0}, {"2020", 2020}, {"", 0}};
    for (const Case &c : cases) EXPECT_EQ(ParseLangValue(c.text), c.value) << c.text;
    // Only the first 201 characters count.
    EXPECT_EQ(ParseLangValue(std::string(200, 'x') + "75"), 7);
}

// Number and kind of the arguments must both fit. If they don't, the text comes back unformatted,
// with even its %% left as it is. A %% takes no argument, so "S" needs two: a string and a number.
TEST(LangText, FormatsOnlyWhenTheConversionsFitTheArguments) {
    TempFolder dir;
    WriteFile(dir / "Palmora.xml",
              LanguageFile("<SENTENSE id=\"F\"><VALUE Lang=\"en\">link to %d</VALUE></SENTENSE>"
                           "<SENTENSE id=\"S\"><VALUE Lang=\"en\">new: %s (%d%%)</VALUE></SENTENSE>"));
    CTextTable table;
    table.Load(dir / "Palmora.xml");
    EXPECT_EQ(FormatLangText(table, "F", {3}), "link to 3");
    EXPECT_EQ(FormatLangText(table, "F", {"three"}), "link to %d");
    EXPECT_EQ(FormatLangText(table, "F", {}), "link to %d");
    EXPECT_EQ(FormatLangText(table, "S", {"v2", 50}), "new: v2 (50%)");
    EXPECT_EQ(FormatLangText(table, "S", {"v2"}), "new: %s (%d%%)");
}

TEST(UiSettings, ShortFileSetsOnlyItsValues) {
    TempFolder dir;
    // The values are 32-bit and little-endian: 2C 01 00 00 is 0x12C = 300, and 96 is 150. The
    // length 8 is passed because the bytes contain zeros, which would otherwise end the string
    // early.
    WriteFile(dir / "~.setting", std::string("\x2C\x01\x00\x00\x96\x00\x00\x00", 8));
    CUiSettings settings;
    settings.Load(dir / "~.setting");
    EXPECT_EQ(settings[0], 300);
    EXPECT_EQ(settings[1], 150);
    for (size_t i = 2; i < CUiSettings::kValueCount; ++i) ASSERT_EQ(settings[i], 200) << i;
}

// 1024 bytes are 256 values of 4 bytes. Value 129 starts at byte 516 and holds -2 as FE FF FF FF;
// the untouched value 0 is the default 200, or C8.
TEST(UiSettings, SavedFileIsTheValuesInOrder) {
    TempFolder dir;
    CUiSettings settings;
    settings[129] = -2;
    ASSERT_TRUE(settings.Save(dir / "~.setting"));
    std::string bytes = test::ReadFile(dir / "~.setting");
    ASSERT_EQ(bytes.size(), 1024u);
    EXPECT_EQ(bytes.substr(129 * 4, 4), std::string("\xFE\xFF\xFF\xFF", 4));
    EXPECT_EQ(bytes.substr(0, 4), std::string("\xC8\x00\x00\x00", 4));
}

// The widths of a kind start at 32 times its number: kind 2 at 64, kind 4 at 128 and kind 5 at
// 160. The second column of kind 2 is 140 although value 65 still holds 200. Kind 3 has no
// columns, and saving for kind -1 is refused with -1, while a successful save returns the count of
// widths stored.
TEST(UiSettings, ListColumnsTakeTheirWidthsByKind) {
    CUiSettings settings;
    settings[128] = 11;
    settings[129] = 12;
    settings[130] = 13;
    settings[64] = 99;
    std::vector<ListColumn> recent = ListColumnsForKind(4, settings);
    ASSERT_EQ(recent.size(), 3u);
    EXPECT_EQ(recent[0].captionId, "TL_PRE1");
    EXPECT_EQ(recent[0].width, 11);
    EXPECT_EQ(recent[2].width, 13);
    std::vector<ListColumn> types = ListColumnsForKind(2, settings);
    ASSERT_EQ(types.size(), 3u);
    EXPECT_EQ(types[0].width, 99);
    EXPECT_EQ(types[1].width, 140);
    EXPECT_TRUE(ListColumnsForKind(3, settings).empty());
    EXPECT_EQ(settings.SaveColumnWidths(-1, {1, 2}), -1);
    EXPECT_EQ(settings.SaveColumnWidths(5, {7, 8}), 2);
    EXPECT_EQ(settings[160], 7);
    EXPECT_EQ(settings[161], 8);
}

} // namespace
} // namespace touchtool

// The scanner, the input list and the controls: what a command text sets, and the fatal error of
// each text that is refused.
#include <gtest/gtest.h>

#include "tables/core_tables.h"
#include "tests/linker_test_support.h"

namespace {

using lt::Parse;

struct RefusedCase {
    const char *text;
    int fatal;
};

TEST(Controls, RefusedTexts) {
    // Many rows lie one step outside a limit: page widths 71 and 133 against 72 and 132, RAM size
    // 257 against 256. An abbreviation or a NO form counts as the same control given again, as in
    // IXREF IX and NOAMAKE AMAKE. CODE takes a list of ranges, so a second start after one without
    // an end is an order error, while DATA and BANK2 report a second start. A star is refused as
    // an overlay target, also inside a parenthesised list.
    const RefusedCase cases[] = {
        {"A.OBJ PW(71)", kFatalOutOfRange},
        {"A.OBJ PW(133)", kFatalOutOfRange},
        {"A.OBJ RS(63)", kFatalRamSize},
        {"A.OBJ RS(257)", kFatalRamSize},
        {"A.OBJ RS(10000H)", kFatalOutOfRange},
        {"A.OBJ PL(9)", kFatalOutOfRange},
        {"A.OBJ IXREF NOIXREF", kFatalDuplicateControl},
        {"A.OBJ IXREF IX", kFatalDuplicateControl},
        {"A.OBJ RONDO RT", kFatalDuplicateControl},
        {"A.OBJ NOAMAKE AMAKE", kFatalDuplicateControl},
        {"A.OBJ BANK2(8000H) BANK2(?PR?X)", kFatalDuplicateControl},
        {"A.OBJ BANK2(8000H,9000H)", kFatalStartTwice},
        {"A.OBJ DATA(10H,20H)", kFatalStartTwice},
        {"A.OBJ DATA(80H)", kFatalAddressInvalid},
        {"A.OBJ IDATA(100H)", kFatalAddressInvalid},
        {"A.OBJ PRECEDE(?DT?X(30H))", kFatalAddressInvalid},
        {"A.OBJ PRECEDE(10H)", kFatalInvalidName},
        {"A.OBJ DATA(?DT?MAIN(30H),?DT?SUB(28H))", kFatalAddressOrder},
        {"A.OBJ CODE(8000H,9000H)", kFatalRangeOrder},
        {"A.OBJ CODE(0-7FFFH,100H-200H)", kFatalRangeOrder},
        {"A.OBJ XDATA(200H-100H)", kFatalRangeOrder},
        {"A.OBJ CODE(?PR?A*B*)", kFatalInvalidName},
        {"A.OBJ DW(0)", kFatalOutOfRange},
        {"A.OBJ DW(100)", kFatalOutOfRange},
        {"A.OBJ IXREF(NOGN,FOO)", kFatalSyntax},
        {"A.OBJ OVERLAY(A)", kFatalSyntax},
        {"A.OBJ OVERLAY(*!*)", kFatalOverlayStar},
        {"A.OBJ OVERLAY(F~*)", kFatalOverlayStar},
        {"A.OBJ OVERLAY(*!(F,*))", kFatalOverlayStar},
        {"A.OBJ BANKAREA(8000H 9000H)", kFatalSyntax},
        {"A.OBJ IBANKING(100H)", kFatalOutOfRange},
        {"A.OBJ NAME()", kFatalItemMissing},
        {"A.OBJ NAME(A-B)", kFatalSyntax},
        {"A.OBJ TO", kFatalItemMissing},
        {"A.OBJ TO X(", kFatalSyntax},
        {"A.OBJ PRINT(Y.LST) TO X.ABS", kFatalSyntax},
        {"A.OBJ PRINT()", kFatalSyntax},
        {"A.OBJ PRINT(:)", kFatalInvalidFilename},
        {"A.OBJ RS(1G)", kFatalInvalidConstant},
        {"A.OBJ RS(H)", kFatalInvalidConstant},
        {"A.OBJ RS(102B)", kFatalInvalidConstant},
        {"A.OBJ(M)]", kFatalItemMissing},
        {"A.OBJ}", kFatalSyntax},
        {"{A.OBJ", kFatalSyntax},
        {"BANK32{A.OBJ}", kFatalSyntax},
        {"BANKX{A.OBJ}", kFatalSyntax},
        {"A.OBJ(M),B.OBJ(M)", kFatalModuleTwice},
        {"A.OBJ(1M)", kFatalInvalidName},
    };
    // Parse resets the run state first, so what a refused text had already set cannot affect the
    // next row.
    for (const RefusedCase &c : cases) EXPECT_EQ(Parse(c.text), c.fatal) << c.text;
}

TEST(Controls, AcceptedLimitsAndSettings) {
    EXPECT_EQ(Parse("A.OBJ PW(72)"), 0);
    EXPECT_EQ(Ctl.pageWidth, 72);
    EXPECT_EQ(Parse("A.OBJ PW(132) PL(0FFFFH)"), 0);
    EXPECT_EQ(Ctl.pageWidth, 132);
    EXPECT_EQ(Ctl.pageLength, 0xFFFF);
    EXPECT_EQ(Parse("A.OBJ RS(256) PW(80)"), 0);
    EXPECT_EQ(Ctl.ramSize, 256);
    // Unlike IXREF NOIXREF this pair is no duplicate, and the later control wins.
    EXPECT_EQ(Parse("A.OBJ OVERLAY NOOVERLAY"), 0);
    EXPECT_FALSE(Ctl.overlay);
    // The numbers need not ascend, and their neighbour 14 stays enabled.
    EXPECT_EQ(Parse("A.OBJ DISABLEWARNING(16, 15)"), 0);
    EXPECT_TRUE(Ctl.warningDisabled[15] && Ctl.warningDisabled[16] && !Ctl.warningDisabled[14]);
    // 10000H does not fit in 16 bits, yet it is accepted as the upper bound and held as 0xFFFF.
    EXPECT_EQ(Parse("A.OBJ BANKAREA(8000H,10000H)"), 0);
    EXPECT_EQ(Ctl.bankAreaLow, 0x8000);
    EXPECT_EQ(Ctl.bankAreaHigh, 0xFFFF);
    EXPECT_EQ(Ctl.bankStart[5], 0x8000) << "banks without a start take the bank area's low bound";
    // The options in parentheses switch off parts of the cross reference while IXREF itself stays
    // on.
    EXPECT_EQ(Parse("A.OBJ IXREF(NOGENERATED,NOLI) IBANKING(0A0H) NODL NOMAP"), 0);
    EXPECT_TRUE(Ctl.ixref);
    EXPECT_FALSE(Ctl.xrefGenerated || Ctl.xrefLibraries || Ctl.debugLines || Ctl.map);
    EXPECT_TRUE(Ctl.ibanking);
    EXPECT_EQ(Ctl.bankRegister, 0xA0);
    EXPECT_EQ(Parse("A.OBJ STACK(?STACK(80H))"), 0);
}

TEST(Controls, AddressRangesAndStarts) {
    ASSERT_EQ(Parse("A.OBJ CODE(0-7FFFH, 8000H) XDATA(100H-1FFH) DATA(30H) BIT(8) IDATA(80H) BANK3(4000H)"), 0);
    ASSERT_EQ(Ctl.codeRangeCount, 2);
    EXPECT_EQ(Ctl.codeRanges[0].start, 0);
    EXPECT_EQ(Ctl.codeRanges[0].end, 0x7FFF);
    EXPECT_EQ(Ctl.codeRanges[1].start, 0x8000);
    // A range given by its start alone has 0 as its end.
    EXPECT_EQ(Ctl.codeRanges[1].end, 0);
    ASSERT_EQ(Ctl.xdataRangeCount, 1);
    EXPECT_EQ(Ctl.xdataRanges[0].end, 0x1FF);
    // Data, bit and idata starts are held in bits: byte 30H becomes 180H.
    EXPECT_EQ(Ctl.dataStart, 0x30 * 8);
    // Bit addresses count from byte 20H, which is bit 100H, so BIT(8) becomes 108H.
    EXPECT_EQ(Ctl.bitStart, 0x108);
    EXPECT_EQ(Ctl.idataStart, 0x80 * 8);
    // Bank numbers are stored one higher, because 0 stands for common code: BANK3 uses index 4.
    EXPECT_EQ(Ctl.bankStart[4], 0x4000);
    EXPECT_TRUE(Ctl.banking);
}

TEST(Controls, AtMostSixtyFourRanges) {
    std::string text = "A.OBJ CODE(";
    // The ranges are 0-8, 16-24 and so on up to 1008-1016. They ascend without touching, so no
    // order error can hide the check of their number.
    for (int i = 0; i < 64; ++i)
        text += std::to_string(i * 16) + "-" + std::to_string(i * 16 + 8) + (i < 63 ? "," : ")");
    EXPECT_EQ(Parse(text), 0);
    EXPECT_EQ(Ctl.codeRangeCount, 64);
    // The closing parenthesis becomes a comma to make room for a 65th range. It starts at 2000,
    // above 1016, so its number is the one thing wrong with it.
    text.back() = ',';
    text += "2000-2001)";
    EXPECT_EQ(Parse(text), kFatalTooManyRanges);
}

TEST(Controls, LocatingListsMakePlaceholders) {
    // The placeholders keep the order of the command text across controls. Only names with an
    // address of their own get kClassAbsolute, so ?CO?X goes without it.
    ASSERT_EQ(Parse("A.OBJ CODE(?PR?*(4000H), ?CO?X) BIT(?BA?FLAGS(8)) BANK1(?PR?B)"), 0);
    const SegmentRec *s = Core.segments;
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s->name, "?PR?*");
    EXPECT_EQ(s->memClass, kClassCodeControl | kClassAbsolute | kClassPlaceholder);
    EXPECT_EQ(s->base, 0x4000);
    EXPECT_EQ(s->flags, kSegWildcard);
    s = s->next;
    EXPECT_STREQ(s->name, "?CO?X");
    EXPECT_EQ(s->memClass, kClassCodeControl | kClassPlaceholder);
    s = s->next;
    EXPECT_EQ(s->memClass, kClassBitControl | kClassAbsolute | kClassPlaceholder);
    // A segment's bit address stays as written, whereas the start in BIT(8) has 100H added to it.
    EXPECT_EQ(s->base, 8);
    s = s->next;
    EXPECT_STREQ(s->name, "?PR?B");
    EXPECT_EQ(s->bank, 2);
    EXPECT_EQ(s->next, nullptr);
}

TEST(Controls, OverlayEditList) {
    // An exclamation mark adds the targets to the name on its left and a tilde removes them. The
    // star is accepted on the left, where it is kept as an ordinary item name.
    ASSERT_EQ(Parse("A.OBJ OVERLAY(MAIN ! (F1,F2), * ! SUB, G ~ H)"), 0);
    const OverlayItem *item = Core.overlayItems;
    ASSERT_NE(item, nullptr);
    EXPECT_STREQ(item->name, "MAIN");
    EXPECT_EQ(item->kind, kOverlayAdd);
    EXPECT_STREQ(item->targets->name, "F1");
    EXPECT_STREQ(item->targets->next->name, "F2");
    item = item->next;
    EXPECT_STREQ(item->name, "*");
    EXPECT_STREQ(item->targets->name, "SUB");
    item = item->next;
    EXPECT_EQ(item->kind, kOverlayRemove);
    EXPECT_STREQ(item->targets->name, "H");
    EXPECT_EQ(item->next, nullptr);
}

TEST(Scanner, ConstantsInEveryBase) {
    // Each spelling is worth 16; 20Q and 20O are octal, 2 * 8. RS refuses 16 as a RAM size, which
    // still shows that the number was read, since a malformed one ends in kFatalInvalidConstant.
    // RECURSIONS accepts it and exposes the value.
    for (const char *text : {"10H", "0X10", "16", "16D", "20Q", "20O", "10000B"}) {
        EXPECT_EQ(Parse(std::string("A.OBJ RS(") + text + ") PW(80)"), kFatalRamSize) << text;
        EXPECT_EQ(Parse(std::string("A.OBJ RECURSIONS(") + text + ")"), 0) << text;
        EXPECT_EQ(Ctl.recursionLimit, 16) << text;
    }
    EXPECT_EQ(Parse("A.OBJ RC(1FH)"), 0);
    EXPECT_EQ(Ctl.recursionLimit, 31);
    // A base prefix without digits is no number.
    EXPECT_EQ(Parse("A.OBJ RC(0X)"), kFatalInvalidConstant);
}

TEST(Scanner, EchoTextIsNormalised) {
    // The echo is not a copy of the text: the module name m1 turns into M1 while file names keep
    // their case, a comma is followed by one blank and an opening parenthesis is preceded by one.
    ASSERT_EQ(Parse("a.obj,b.lib(m1) TO x.abs RS(256)"), 0);
    EXPECT_EQ(Scan.echo, "FENNIC a.obj, b.lib (M1) TO x.abs RS (256)");
    ASSERT_EQ(Parse("A.OBJ , B.OBJ"), 0);
    EXPECT_EQ(Scan.echo, "FENNIC A.OBJ, B.OBJ");
    ASSERT_EQ(Parse("A.OBJ OVERLAY(F ! G)"), 0);
    EXPECT_EQ(Scan.echo, "FENNIC A.OBJ OVERLAY (F ! G)");
}

TEST(Scanner, FileNamesKeepSpellingAndQuotes) {
    // Quotes let an input name contain a blank; inside PRINT's parentheses a blank is kept without
    // them.
    ASSERT_EQ(Parse("'my file.obj' TO Prog PRINT(my list.m51)"), 0);
    EXPECT_STREQ(Core.inputFiles->name, "my file.obj");
    EXPECT_EQ(Ctl.outputName, "Prog");
    EXPECT_EQ(Ctl.listingName, "my list.m51");
    // A doubled quote inside a quoted name stands for one quote character.
    ASSERT_EQ(Parse("\"it\"\"s.obj\""), 0);
    EXPECT_STREQ(Core.inputFiles->name, "it\"s.obj");
}

TEST(Scanner, DefaultOutputAndListingNames) {
    struct Case {
        const char *text, *output, *listing;
    };
    // Without TO, the output takes the first input's name less its extension. A dot in a folder
    // name is no extension, so P.Q and dir.d survive. The listing name comes from the output name
    // with .M51 as its extension, unless PRINT gives one.
    const Case cases[] = {
        {"C:\\P.Q\\MAIN.OBJ", "C:\\P.Q\\MAIN", "C:\\P.Q\\MAIN.M51"},
        {"LIB\\X", "LIB\\X", "LIB\\X.M51"},
        {"dir.d/x", "dir.d/x", "dir.d/x.M51"},
        {"A.OBJ TO APP.ABS", "APP.ABS", "APP.M51"},
        {"A.OBJ TO :BB:", "NUL", "NUL.M51"},
        {"A.OBJ TO X.ABS PRINT(Y.LST)", "X.ABS", "Y.LST"},
    };
    for (const Case &c : cases) {
        ASSERT_EQ(Parse(c.text), 0) << c.text;
        EXPECT_EQ(Ctl.outputName, c.output) << c.text;
        EXPECT_EQ(Ctl.listingName, c.listing) << c.text;
    }
}

TEST(Scanner, BankGroups) {
    ASSERT_EQ(Parse("{A.OBJ}, {B.OBJ}, BANK3 {C.OBJ, E.OBJ}, COMMON {D.OBJ}, F.OBJ"), 0);
    // Groups without a number take banks 0 and 1 in turn, stored as 1 and 2. BANK3 is stored as 4;
    // COMMON and files outside a group get 0.
    const uint8_t expected[] = {1, 2, 4, 4, 0, 0};
    const InputFileRec *f = Core.inputFiles;
    for (uint8_t bank : expected) {
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->bank, bank) << f->name;
        f = f->next;
    }
    EXPECT_TRUE(Ctl.banking);
    EXPECT_EQ(BankFlags[1] & kBankUsedByGroup, kBankUsedByGroup);
    // BankFlags uses the same raised index, so entry 3 is bank 2, which no group names.
    EXPECT_EQ(BankFlags[3], 0);
    // A COMMON group alone is enough to turn banking on, although its file stays in bank 0, the
    // common one.
    ASSERT_EQ(Parse("COMMON {D.OBJ}"), 0);
    EXPECT_TRUE(Ctl.banking);
    EXPECT_EQ(Core.inputFiles->bank, 0);
}

TEST(Scanner, TokenLimit) {
    // 251 letters and ".obj" make 255 characters, the longest name accepted; one more letter is
    // refused.
    EXPECT_EQ(Parse(std::string(251, 'a') + ".obj"), 0);
    EXPECT_EQ(Parse(std::string(252, 'a') + ".obj"), kFatalTokenTooLong);
    // The limit also covers the derived listing name: 251 letters and ".M51" make 255.
    EXPECT_EQ(Parse("A.OBJ TO " + std::string(251, 'a')), 0);
    EXPECT_EQ(Parse(std::string(255, 'a')), kFatalTokenTooLong) << "the listing name would pass 255 characters";
    EXPECT_EQ(Parse("A.OBJ TO " + std::string(252, 'a')), kFatalTokenTooLong);
}

} // namespace

namespace {

// '&' on the command line: ">>" is shown and the line read from the console takes its place.
TEST(CommandLine, AmpersandContinuesWithAConsoleLine) {
    // A writable array, because mkstemp replaces the X's in place.
    char name[] = "/tmp/fennic_console_XXXXXX";
    int fd = ::mkstemp(name);
    ASSERT_GE(fd, 0);
    // The first line ends in '&' too, so a second one is read and the prompt appears twice.
    const char line[] = "B.OBJ TO Out &\nPW(80)\n";
    ASSERT_EQ(::write(fd, line, sizeof line - 1), static_cast<ssize_t>(sizeof line - 1));
    ::close(fd);
    ASSERT_NE(std::freopen(name, "r", stdin), nullptr);
    ResetRun();
    // C.OBJ follows the '&' and is not parsed as an input, yet ArgumentText still holds it.
    char program[] = "fennic", first[] = "A.OBJ,&", ignored[] = "C.OBJ";
    char *argv[] = {program, first, ignored};
    testing::internal::CaptureStdout();
    int fatal = 0;
    // FatalOf would throw away the console output that is compared below, so the stop is caught
    // here.
    try {
        ReadInvocation(3, argv);
    } catch (const FatalStop &stop) {
        fatal = stop.number;
    }
    std::string shown = testing::internal::GetCapturedStdout();
    EXPECT_EQ(fatal, 0);
    EXPECT_EQ(shown, ">>>>");
    EXPECT_STREQ(Core.inputFiles->next->name, "B.OBJ");
    EXPECT_EQ(Core.inputFiles->next->next, nullptr);
    EXPECT_EQ(Ctl.outputName, "Out");
    EXPECT_EQ(Ctl.pageWidth, 80);
    EXPECT_EQ(ArgumentText, "A.OBJ,& C.OBJ ");
    // Detaches stdin from the temporary file before its removal, so later reads in this process
    // meet end of file.
    EXPECT_TRUE(std::freopen("/dev/null", "r", stdin));
    std::remove(name);
}

// The default libraries live in "lib/" beside the program's own folder.
TEST(CommandLine, DefaultLibraryFolder) {
    // The last folder of the program's path is replaced by lib: /opt/t/bin gives /opt/t/lib/. A
    // program directly in the root has no folder to replace, and the result is the root itself.
    EXPECT_EQ(LibraryFolderOf("/opt/t/bin/fennic"), "/opt/t/lib/");
    EXPECT_EQ(LibraryFolderOf("/usr/fennic"), "/lib/");
    EXPECT_EQ(LibraryFolderOf("/fennic"), "/");
}

} // namespace

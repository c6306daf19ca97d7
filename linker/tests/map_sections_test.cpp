// The link map's rows: gaps in bytes and in bits, overlapping rows, a 64 KB segment, code banks
// and their titles, the start-code interrupt block; and placement in code banks with its warnings.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "base/listing.h"
#include "maplist/map_sections.h"
#include "pass1/pass1.h"
#include "placement/placement.h"
#include "tables/symbol_dictionary.h"
#include "tests/linker_test_support.h"

namespace {

using namespace lt::spaces;

// Places what was defined and returns the link map as printed on the console (PRINT(CON)).
std::string PlaceAndPrintMap() {
    std::string text;
    // Addresses must be settled before overlaps can be found. FatalOf discards what is printed
    // here, so the capture below holds the map alone. Overlap warnings stay queued, and tests read
    // them afterwards with QueuedMessages.
    int fatal = lt::FatalOf([] {
        LocateSegments();
        CheckMemoryOverlaps();
    });
    EXPECT_EQ(fatal, 0);
    // This name sends the listing to the console, where the capture can take it, instead of to a
    // file.
    Ctl.listingName = "CON";
    Ctl.outputName = "PROG";
    Ctl.outputModuleName = "MAIN";
    testing::internal::CaptureStdout();
    OpenListing("");
    PrintLinkMap();
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

const std::string kMapHead = "LINK MAP OF MODULE:  PROG (MAIN)\n\n\n"
                             "            TYPE    BASE      LENGTH    RELOCATION   SEGMENT NAME\n"
                             "            -----------------------------------------------------\n";
const std::string kData = "\n            * * * * * * *   D A T A   M E M O R Y   * * * * * * *\n";
const std::string kXdata = "\n            * * * * * * *  X D A T A   M E M O R Y  * * * * * * *\n";
const std::string kCode = "\n            * * * * * * *   C O D E   M E M O R Y   * * * * * * *\n";

TEST(LinkMap, DataRowsWithGapsInBytesAndBits) {
    ASSERT_EQ(lt::Parse("A.OBJ"), 0);
    ASSERT_EQ(lt::DefineModuleSegment("\"REG BANK 0\"", DATA, kRelocAbsolute, 8, 0), 0);
    ASSERT_EQ(lt::DefineModuleSegment("?DT?A", DATA, kRelocUnit, 2, lt::kRelocatable), 0);
    ASSERT_EQ(lt::DefineModuleSegment("?BI?A", BIT, kRelocUnit, 3, lt::kRelocatable), 0);
    ASSERT_EQ(lt::DefineModuleSegment("?STACK", IDATA, kRelocUnit, 1, lt::kRelocatable), 0);
    // ?DT?A fills bytes 8 and 9, right after the register bank. Bit segments start at byte 20H,
    // which leaves 0AH to 1FH, 16H bytes, as a gap. Three bits are used in byte 20H, so a gap of
    // five bits brings the map back to a whole byte before the stack at 21H.
    EXPECT_EQ(PlaceAndPrintMap(), kMapHead + kData +
                                      "            REG     0000H     0008H     ABSOLUTE     \"REG BANK 0\"\n"
                                      "            DATA    0008H     0002H     UNIT         ?DT?A\n"
                                      "                    000AH     0016H                  *** GAP ***\n"
                                      "            BIT     0020H.0   0000H.3   UNIT         ?BI?A\n"
                                      "                    0020H.3   0000H.5                *** GAP ***\n"
                                      "            IDATA   0021H     0001H     UNIT         ?STACK\n");
}

TEST(LinkMap, OverlappingCodeAndA64KSegment) {
    ASSERT_EQ(lt::Parse("A.OBJ"), 0);
    ASSERT_EQ(lt::DefineModuleSegment("A1", CODE, kRelocAbsolute, 0x10, 0), 0);
    ASSERT_EQ(lt::DefineModuleSegment("A2", CODE, kRelocAbsolute, 0x10, 8), 0);
    // A length of 0 stands for 64 KB here, as 10000H does not fit in the 16-bit length; the map
    // prints it in full.
    ASSERT_EQ(lt::DefineModuleSegment("?XD?BIG", XDATA, kRelocUnit, 0, lt::kRelocatable), 0);
    EXPECT_EQ(PlaceAndPrintMap(), kMapHead + kXdata + "            XDATA   0000H    10000H     UNIT         ?XD?BIG\n" +
                                      kCode +
                                      "            CODE    0000H     0010H     ABSOLUTE     A1\n"
                                      "* OVERLAP * CODE    0008H     0010H     ABSOLUTE     A2\n");
    // A1 covers 0 to 0FH and A2 covers 8 to 17H, so the message names just the shared part, 8 to
    // 0FH.
    EXPECT_NE(lt::QueuedMessages().find("L5: CODE SPACE MEMORY OVERLAP\n    FROM:    0008H\n    TO:      000FH\n"),
              std::string::npos);
}

// An absolute 0x40-byte block at the address of ?C_PSCO_ISR may lie over other code.
TEST(LinkMap, StartCodeInterruptBlockIsNoOverlap) {
    ASSERT_EQ(lt::Parse("A.OBJ"), 0);
    // DefinePublic leaves its symbol current in the dictionary. It is picked up at once, because
    // the next lookup would replace it.
    ASSERT_EQ(lt::FatalOf([] {
                  DefinePublic(0, PublicDefinition{kSpaceCode, 0x100, 0}, "?C_PSCO_ISR", 11);
                  P1.startCodePublic = SymbolDictionary.current;
              }),
              0);
    ASSERT_EQ(lt::DefineModuleSegment("CODE1", CODE, kRelocAbsolute, 0x200, 0), 0);
    // The block covers 100H to 13FH, wholly inside CODE1, which ends at 1FFH. Its start equals the
    // address of the public above, so its row gets a mark of its own and no overlap warning is
    // queued.
    ASSERT_EQ(lt::DefineModuleSegment("?PSCO", CODE, kRelocAbsolute, 0x40, 0x100), 0);
    EXPECT_EQ(PlaceAndPrintMap(), kMapHead + kCode +
                                      "            CODE    0000H     0200H     ABSOLUTE     CODE1\n"
                                      "*PScO IRQ * CODE    0100H     0040H     ABSOLUTE     ?PSCO\n");
    EXPECT_EQ(lt::QueuedMessages(), "");
}

// A bank's rows start from address 0: the common code below them shows as a gap.
TEST(LinkMap, CodeBanksUnderTheirTitles) {
    ASSERT_EQ(lt::Parse("A.OBJ"), 0);
    Ctl.banking = true;
    ASSERT_EQ(lt::DefineModuleSegment("?PR?COMMON", CODE, kRelocUnit, 0x10, lt::kRelocatable), 0);
    // The bank argument is one higher than the bank's number: 4 prints as BANK3 and, below, 13 as
    // BANK12.
    ASSERT_EQ(lt::DefineModuleSegment("?PR?B3", CODE, kRelocUnit, 0x20, lt::kRelocatable, 4), 0);
    ASSERT_EQ(lt::DefineModuleSegment("?PR?B12", CODE, kRelocUnit, 0x30, lt::kRelocatable, 13), 0);
    // Both banks start at 10H, right after the common code. They may use the same addresses
    // because each bank is a space of its own, and each restates the common 10H bytes as a gap.
    EXPECT_EQ(PlaceAndPrintMap(), kMapHead + kCode +
                                      "            CODE    0000H     0010H     UNIT         ?PR?COMMON\n" +
                                      "\n            * * * * * * *   C O D E   B A N K   3   * * * * * * *\n"
                                      "                    0000H     0010H                  *** GAP ***\n"
                                      "            BANK3   0010H     0020H     UNIT         ?PR?B3\n"
                                      "\n            * * * * * * *  C O D E   B A N K   1 2  * * * * * * *\n"
                                      "                    0000H     0010H                  *** GAP ***\n"
                                      "            BANK12  0010H     0030H     UNIT         ?PR?B12\n");
}

// The summary counts data in bits (BIT segments) and bytes, and asks for re-translations when a
// caller's register mask was too optimistic.
TEST(Summary, ProgramSizeAndRetranslations) {
    ASSERT_EQ(lt::Parse("A.OBJ"), 0);
    ASSERT_EQ(lt::DefineModuleSegment("?DT?A", DATA, kRelocUnit, 2, lt::kRelocatable), 0);
    ASSERT_EQ(lt::DefineModuleSegment("?BI?A", BIT, kRelocUnit, 11, lt::kRelocatable), 0);
    ASSERT_EQ(lt::DefineModuleSegment("?XD?A", XDATA, kRelocUnit, 0x300, lt::kRelocatable), 0);
    ASSERT_EQ(lt::DefineModuleSegment("?PR?A", CODE, kRelocUnit, 0x123, lt::kRelocatable), 0);
    // Called for its effects: it places the segments and opens the console listing that the
    // summary is then written to. The returned map is not needed.
    PlaceAndPrintMap();
    Core.retranslation = kRetranslationRequired;
    testing::internal::CaptureStdout();
    PrintRunSummary();
    std::fflush(stdout);
    // Two bytes and 11 bits make 27 bits, which is 3 bytes and 3 bits, shown as 3.3. The other
    // sizes are decimal: 300H is 768 and 123H is 291.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\n*** APPLICATION REQUIRES RE-TRANSLATIONS! ***\n"
                                                      "\nProgram Size: data=3.3 xdata=768 code=291"
                                                      "\nLINK/LOCATE RUN COMPLETE.  0 WARNING(S),  0 ERROR(S)\n");
}

TEST(BankPlacement, OverlapOnlyWithinOneBank) {
    ASSERT_EQ(lt::Parse("A.OBJ"), 0);
    Ctl.banking = true;
    ASSERT_EQ(lt::DefineModuleSegment("B1A", CODE, kRelocAbsolute, 0x10, 0x8000, 2), 0);
    ASSERT_EQ(lt::DefineModuleSegment("B2A", CODE, kRelocAbsolute, 0x10, 0x8000, 3), 0);
    // B2B shares 8008H to 800FH with B2A in bank 2. B1A lies at the same addresses in bank 1 and
    // must not be reported.
    ASSERT_EQ(lt::DefineModuleSegment("B2B", CODE, kRelocAbsolute, 0x10, 0x8008, 3), 0);
    PlaceAndPrintMap();
    std::string messages = lt::QueuedMessages();
    EXPECT_NE(messages.find("L5: CODE SPACE MEMORY OVERLAP\n    FROM:    8008H\n    TO:      800FH\n"
                            "    SPACE:   BANK2   \n"),
              std::string::npos)
        << messages;
    EXPECT_EQ(messages.find("BANK1"), std::string::npos) << messages;
}

TEST(BankPlacement, CommonCodeLeavesASmallBankArea) {
    ASSERT_EQ(lt::Parse("A.OBJ BANKAREA(8000H,0BFFFH)"), 0);
    Ctl.banking = true;
    // FILL ends at 7FEFH and leaves 10H bytes below the bank area, too few for the 20H bytes of
    // common code.
    ASSERT_EQ(lt::DefineModuleSegment("FILL", CODE, kRelocAbsolute, 0x7FF0, 0), 0);
    ASSERT_EQ(lt::DefineModuleSegment("?PR?COMMON", CODE, kRelocUnit, 0x20, lt::kRelocatable), 0);
    PlaceAndPrintMap();
    // The first address above the bank area, which ends at 0BFFFH.
    EXPECT_EQ(FindSegment("?PR?COMMON", 10)->base, 0xC000);
    EXPECT_EQ(lt::QueuedMessages(), "");
}

TEST(BankPlacement, CommonCodeInTheBankAreaIsWarned) {
    // The bank area now reaches the top of memory, so there is no room above it for common code to
    // move to.
    ASSERT_EQ(lt::Parse("A.OBJ BANKAREA(8000H,0FFFFH)"), 0);
    Ctl.banking = true;
    ASSERT_EQ(lt::DefineModuleSegment("FILL", CODE, kRelocAbsolute, 0x7FF0, 0), 0);
    ASSERT_EQ(lt::DefineModuleSegment("?PR?COMMON", CODE, kRelocUnit, 0x20, lt::kRelocatable), 0);
    PlaceAndPrintMap();
    // The segment follows FILL directly and runs to 800FH, so its last 10H bytes lie in the bank
    // area. That is a warning and not a fatal error.
    EXPECT_EQ(FindSegment("?PR?COMMON", 10)->base, 0x7FF0);
    EXPECT_NE(lt::QueuedMessages().find("L19: COMMON CODE SEGMENTS LOCATED TO BANKED AREA"), std::string::npos);
}

} // namespace

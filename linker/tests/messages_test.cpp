// The message tables, the queue of warnings and errors, fatal errors and the detail lines.
#include <gtest/gtest.h>

#include "base/listing.h"
#include "tests/linker_test_support.h"

namespace {

// Drives the linker's message queue and its fatal-error path and compares the captured standard
// output with literal text. Messages go in through QueueMessage and stay silent until
// PrintMessages, or a FatalError, writes them out. The queue, the counters, Ctl and MsgContext are
// shared state of the run, so each test that queues messages calls ResetRun first and sets its
// context after that. The number alone decides how a message is handled: those below 200 are
// queued, while those from 200 on end the run by throwing FatalStop, which Capture absorbs.
struct MessageCase {
    int number;
    // Compared character for character with the linker's table, so a change of wording has to be
    // made in both places.
    const char *text;
};

// Every message with a text of its own, as the linker prints it.
const MessageCase kMessages[] = {
    {1, "UNRESOLVED EXTERNAL SYMBOL"},
    {2, "REFERENCE MADE TO UNRESOLVED EXTERNAL"},
    {3, "ASSIGNED ADDRESS NOT COMPATIBLE WITH ALIGNMENT"},
    {4, "DATA SPACE MEMORY OVERLAP"},
    {5, "CODE SPACE MEMORY OVERLAP"},
    {6, "XDATA SPACE MEMORY OVERLAP"},
    {7, "MODULE NAME NOT UNIQUE"},
    {8, "MODULE NAME EXPLICITLY REQUESTED FROM ANOTHER FILE"},
    {9, "EMPTY ABSOLUTE SEGMENT"},
    {10, "CANNOT DETERMINE ROOT SEGMENT"},
    {11, "CANNOT FIND SEGMENT OR FUNCTION NAME"},
    {12, "NO REFERENCE BETWEEN SEGMENTS"},
    {13, "RECURSIVE CALL TO SEGMENT"},
    {14, "INCOMPATIBLE MEMORY MODEL"},
    {15, "MULTIPLE CALL TO SEGMENT"},
    {16, "UNCALLED SEGMENT, IGNORED FOR OVERLAY PROCESS"},
    {17, "INTERRUPT FUNCTION IN BANKS NOT ALLOWED"},
    {18, "SEGMENT DOES NOT FIT IN PDATA PAGE"},
    {19, "COMMON CODE SEGMENTS LOCATED TO BANKED AREA"},
    {20, "FEN_BANK.OMBRA: NBANKS < NUMBER OF CODE BANKS"},
    {45, "OVERLAY DIRECTIVE IMPLIES BANKED CALL, BUT PUBLIC MISSING"},
    {46, "HEXADD: DIRECTIVE IGNORED"},
    {101, "SEGMENT COMBINATION ERROR"},
    {102, "EXTERNAL ATTRIBUTE MISMATCH"},
    {103, "EXTERNAL ATTRIBUT DO NOT MATCH PUBLIC"},
    {104, "MULTIPLE PUBLIC DEFINITIONS"},
    {105, "PUBLIC REFERS TO IGNORED SEGMENT"},
    {106, "SEGMENT OVERFLOW"},
    {107, "ADDRESS SPACE OVERFLOW"},
    {108, "SEGMENT IN LOCATING CONTROL CANNOT BE ALLOCATED"},
    {109, "EMPTY RELOCATABLE SEGMENT"},
    {110, "CANNOT FIND SEGMENT"},
    {111, "SPECIFIED BIT ADDRESS NOT ON BYTE BOUNDARY"},
    {112, "SEGMENT TYPE NOT LEGAL FOR COMMAND"},
    {113, "SEGMENT ?BANK?SELECT ALREADY DEFINED"},
    {114, "SEGMENT DOES NOT FIT"},
    {115, "INPAGE SEGMENT IS GREATER THAN 256 BYTES"},
    {116, "INBLOCK SEGMENT IS GREATER THAN 2048 BYTES"},
    {117, "BIT ADDRESSABLE SEGMENT IS GREATER THAN 16 BYTES"},
    {118, "REFERENCE MADE TO ERRONEOUS EXTERNAL"},
    {119, "REFERENCE MADE TO ERRONEOUS SEGMENT"},
    {120, "CONTENT BELONGS TO ERRONEOUS SEGMENT"},
    {121, "IMPROPER FIXUP"},
    {122, "CANNOT FIND MODULE"},
    {123, "ABSOLUTE DATA/IDATA SEGMENT DOES NOT FIT"},
    {124, "BANK SWITCH MODULE INCORRECT"},
    {125, "DUPLICATE TASK NUMBER"},
    {126, "TASK WITH PRIORITY 3 CANNOT WORK WITH REGISTERBANK 0"},
    {127, "TASK REQUIRES REGISTERBANK 0"},
    {130, "NO MATCHING SEGMENT FOR WILDCARD SEGMENT NAME"},
    {131, "ILLEGAL PRIORITY FOR TASK"},
    {132, "ILLEGAL TASKID: RONDO TINY SUPPORTS ONLY 16 TASKS"},
    {201, "INVALID COMMAND LINE SYNTAX"},
    {202, "INVALID COMMAND LINE, TOKEN TOO LONG"},
    {203, "EXPECTED ITEM MISSING"},
    {204, "INVALID KEYWORD"},
    {205, "CONSTANT TO LARGE"},
    {206, "INVALID CONSTANT"},
    {207, "INVALID NAME"},
    {208, "INVALID FILENAME"},
    {209, "FILE USED IN CONFLICTING CONTEXTS"},
    {210, "I/O ERROR ON INPUT FILE:"},
    {211, "I/O ERROR ON OUTPUT FILE:"},
    {212, "I/O ERROR ON LISTING FILE:"},
    {213, "I/O ERROR ON WORK FILE:"},
    {214, "INPUT PHASE ERROR"},
    {215, "CHECK SUM ERROR"},
    {216, "INSUFFICIENT MEMORY"},
    {217, "NO MODULE TO BE PROCESSED"},
    {218, "NOT AN OBJECT FILE"},
    {219, "NOT AN 8051 OBJECT FILE"},
    {220, "INVALID INPUT MODULE"},
    {221, "MODULE SPECIFIED MORE THAN ONCE"},
    {222, "SEGMENT SPECIFIED MORE THAN ONCE"},
    {224, "DUPLICATE KEYWORD OR CONFLICTING CONTROL"},
    {225, "SEGMENT ADDRESS ARE NOT IN ASCENDING ORDER"},
    {226, "SEGMENT ADDRESS INVALID FOR CONTROL"},
    {227, "PARAMETER OUT OF RANGE"},
    {228, "RAMSIZE PARAMETER OUT OF RANGE"},
    {229, "INTERNAL PROCESS ERROR"},
    {230, "START ADDRESS SPECIFIED MORE THAN ONCE"},
    {231, "ADDRESSRANGE FOR BANKAREA INCORRECT"},
    {232, "APPLICATION CONTAINS TOO MANY RECURSIONS"},
    {233, "ILLEGAL USE OF * IN OVERLAY CONTROL"},
    {234, "USE RONDO CONTROL"},
    {235, "TOO MANY ADDRESS RANGES"},
    {236, "ADDRESS IS NOT IN ASCENDING ORDER"},
    {256, "MODULE CONTAINS DUPLICATE SEGMENT NAMES"},
    {258, "AJMP IN BANKTABLE OUT OF RANGE, CONFIGURATION ERROR IN FEN_BANK.OMBRA"},
};

// kMessages decides which numbers count as having a text: a message added to the linker but not to
// that table is expected by the row test to read "UNKNOWN" and fails there.
bool HasOwnText(int number) {
    for (const MessageCase &c : kMessages)
        if (c.number == number) return true;
    return false;
}

// Returns what f wrote to standard output. Only FatalStop is caught, so the text printed before a
// fatal stop is still returned, while the stop's number is lost. GoogleTest allows one capture at
// a time, so f must not start another.
std::string Capture(const std::function<void()> &f) {
    testing::internal::CaptureStdout();
    try {
        f();
    } catch (const FatalStop &) {}
    return testing::internal::GetCapturedStdout();
}

// Queues a message whose details are names, leaving the fourth value out. A name that is not given
// goes in as a null text, which the MODULE line shows as "-----".
void Queue(int number, const char *a = nullptr, const char *b = nullptr, const char *c = nullptr) {
    QueueMessage(number, MessageText(a), MessageText(b), MessageText(c));
}

TEST(MessageTable, EveryMessageHasItsTextAndGrade) {
    ResetRun();
    for (const MessageCase &c : kMessages) {
        EXPECT_STREQ(MessageRowOf(c.number).text, c.text) << c.number;
        // The grade follows from the number: 46 gives "WARNING L46", 122 gives "ERROR L122" and
        // 215 gives "FATAL ERROR L215".
        std::string header = c.number < 100   ? "\n*** WARNING L"
                             : c.number < 200 ? "\n*** ERROR L"
                                              : "\n*** FATAL ERROR L";
        std::string out;
        // A warning or error needs PrintMessages to appear; FatalError prints by itself and does
        // not return, so nothing may follow it in the captured function.
        if (c.number < 200) {
            // Resetting for each message keeps the count checked below at 1; otherwise the counts
            // of earlier rows would add up.
            ResetRun();
            out = Capture([&] {
                Queue(c.number);
                PrintMessages();
            });
            EXPECT_EQ(c.number < 100 ? WarningCount : ErrorCount, 1u) << c.number;
        } else {
            ResetRun();
            out = Capture([&] { FatalError(c.number); });
        }
        // rfind with position 0 can match only at the very start, so a result of 0 means the
        // output begins with this header. Detail lines after it are not compared here.
        EXPECT_EQ(out.rfind(header + std::to_string(c.number) + ": " + c.text + "\n", 0), 0u) << out;
    }
}

TEST(MessageTable, RowsWithoutTextReadUnknownOrEmpty) {
    EXPECT_EQ(WarningRows, 53);
    EXPECT_EQ(ErrorRows, 36);
    EXPECT_EQ(FatalRows, 60);
    // The last number tried is 259, which is 200 plus the 60 fatal rows, less one. The loop also
    // crosses 53 to 99 and 136 to 199, which lie past the 53 warning rows and 36 error rows
    // counted from 0 and 100, and expects "UNKNOWN" there.
    for (int n = 0; n < 260; ++n) {
        if (HasOwnText(n)) continue;
        // Five numbers, 128, 129 and 133 to 135, have an empty text instead of "UNKNOWN".
        bool empty = n == 128 || n == 129 || (n >= 133 && n <= 135);
        EXPECT_STREQ(MessageRowOf(n).text, empty ? "" : "UNKNOWN") << n;
    }
}

TEST(MessageQueue, WarningsAndErrorsPrintTogetherInQueueOrder) {
    ResetRun();
    std::string out = Capture([] {
        Queue(kWarnHexaddIgnored);
        Queue(kErrCannotFindModule, "B.OBJ", "MAIN");
        Queue(kWarnModuleNotUnique, "C.OBJ", nullptr);
    });
    EXPECT_EQ(out, "") << "queued messages wait for the end of the run";
    // The queue outlives the first capture because nothing resets the run in between.
    out = Capture(PrintMessages);
    // The order is that of queueing, not of grade or number: 46, 122, 7. The last message has no
    // module name, hence "(-----)".
    EXPECT_EQ(out, "\n*** WARNING L46: HEXADD: DIRECTIVE IGNORED\n"
                   "\n*** ERROR L122: CANNOT FIND MODULE\n    MODULE:  B.OBJ (MAIN)\n"
                   "\n*** WARNING L7: MODULE NAME NOT UNIQUE\n    MODULE:  C.OBJ (-----)\n");
    EXPECT_EQ(WarningCount, 2u);
    EXPECT_EQ(ErrorCount, 1u);
}

TEST(MessageQueue, DisabledWarningIsNeitherPrintedNorCounted) {
    ResetRun();
    // The array is indexed by the message number itself. It is set before queueing, so the test
    // holds whether a disabled warning is dropped on entry or on printing.
    Ctl.warningDisabled[kWarnHexaddIgnored] = true;
    std::string out = Capture([] {
        Queue(kWarnHexaddIgnored);
        PrintMessages();
    });
    EXPECT_EQ(out, "");
    EXPECT_EQ(WarningCount, 0u);
}

TEST(MessageQueue, FatalErrorPrintsTheQueueFirstAndStops) {
    ResetRun();
    Capture([] { Queue(kWarnHexaddIgnored); });
    // Message 215 takes its MODULE line from this context, not from arguments; with no module name
    // set, the parentheses hold "-----".
    MsgContext.currentName = "x.obj";
    // Starts at 0 so that a FatalError that returned without throwing would fail the comparison
    // with kFatalChecksum.
    int number = 0;
    // Capture would swallow the FatalStop whose number is needed here, so the capture is written
    // out by hand.
    testing::internal::CaptureStdout();
    try {
        FatalError(kFatalChecksum);
    } catch (const FatalStop &stop) {
        number = stop.number;
    }
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(number, kFatalChecksum);
    EXPECT_EQ(out, "\n*** WARNING L46: HEXADD: DIRECTIVE IGNORED\n"
                   "\n*** FATAL ERROR L215: CHECK SUM ERROR\n    MODULE:  x.obj (-----)\n");
}

// Detail lines of the kinds whose layout needs care.
TEST(MessageDetail, LinesByKind) {
    struct Case {
        int number;
        // The values are passed to QueueMessage in this order, and their meaning depends on the
        // message: for 15 the first three are segment names, while 105 and 115 leave the first two
        // at 0 and use the last two. A plain {n} gives a number, {.text = ...} a name.
        MessageValue a, b, c, d;
        const char *expected;
    };
    // Message 4 and the DATA form of 114 take bit addresses: 100H / 8 is byte 20H, and 101H is 20H
    // with bit 1 left over, printed 0020H.1. For message 5 the end is exclusive, so 2000H prints
    // as 1FFFH, and the bank is stored one higher than its name, so 4 prints BANK3. In the BIT
    // form of 107, 0CH bits are one byte and four bits, 0001H.4, while the excess stays a plain
    // count of bits. The text of message 20 ends without a newline.
    const Case cases[] = {
        {4, {0x100}, {0x110}, {0}, {0}, "    FROM:    0020H\n    TO:      0021H\n"},
        {4, {0x101}, {0x10A}, {0}, {0}, "    FROM:    0020H.1\n    TO:      0021H.2\n"},
        {5, {0x1000}, {0x2000}, {4}, {0}, "    FROM:    1000H\n    TO:      1FFFH\n    SPACE:   BANK3   \n"},
        {6, {0x1000}, {0x2000}, {0}, {0}, "    FROM:    1000H\n    TO:      1FFFH\n"},
        // 107: the space is over by A (bytes, bits in the BIT space).
        {107,
         {0x20},
         {0x120},
         {.text = "?DT?X"},
         {2},
         "    SPACE:   DATA    \n    SEGMENT: ?DT?X\n    LENGTH:  0120H\n    OVER:    0020H BYTES\n"},
        {107,
         {3},
         {0x0C},
         {.text = "?BI?X"},
         {4},
         "    SPACE:   BIT     \n    SEGMENT: ?BI?X\n    LENGTH:  0001H.4\n    OVER:    0003H BITS\n"},
        {114,
         {0x100},
         {0x40},
         {.text = "?DT?Y"},
         {2},
         "    SPACE:   DATA    \n    SEGMENT: ?DT?Y\n    BASE:    0020H\n    LENGTH:  0008H\n"},
        {15,
         {.text = "?PR?F"},
         {.text = "?PR?A"},
         {.text = "?PR?B"},
         {0},
         "    SEGMENT: ?PR?F\n    CALLER1: ?PR?A\n    CALLER2: ?PR?B\n"},
        {14, {.text = "c.obj"}, {.text = "C"}, {2}, {0}, "    MODULE:  c.obj (C)\n    MODEL:   COMPACT\n"},
        {105, {0}, {0}, {.text = "?PR?S"}, {.text = "SYM"}, "    SYMBOL:  SYM\n    SEGMENT: ?PR?S\n"},
        {115, {0}, {0}, {.text = "?PR?S"}, {0x123}, "    SEGMENT: ?PR?S\n    LENGTH:  0123H BYTES\n"},
        {20, {4}, {6}, {0}, {0}, "    NBANKS:  4\n    ACTUAL:  6"},
    };
    for (const Case &c : cases) {
        ResetRun();
        std::string out = Capture([&] {
            QueueMessage(c.number, c.a, c.b, c.c, c.d);
            PrintMessages();
        });
        // The output opens with a newline, so the search starts at 1 to find the end of the header
        // line; what follows it is the detail text.
        size_t lineEnd = out.find('\n', 1);
        // Must stop the test: npos + 1 wraps to 0, and the whole output would be compared as
        // detail lines.
        ASSERT_NE(lineEnd, std::string::npos);
        EXPECT_EQ(out.substr(lineEnd + 1), c.expected) << c.number;
    }
}

// 18: the segment's lines, then the PDATA page (its number from the run), how far it is over (A)
// and what it holds.
TEST(MessageDetail, PdataPageNamesThePageAndWhatItHolds) {
    ResetRun();
    // The page number times 100H gives the printed range: 2 becomes 0200H-02FFH.
    MsgContext.pdataPage = 2;
    // Printed as it stands. The sizes agree with the excess queued below: 0C0H + 60H = 120H, which
    // is 20H more than a page of 100H.
    MsgContext.pdataHolds = "?PD?A 00C0H, ?PD?X 0060H";
    std::string out = Capture([] {
        QueueMessage(18, MessageNumber(0x20), MessageNumber(0x60), MessageText("?PD?X"), MessageNumber(1));
        PrintMessages();
    });
    EXPECT_EQ(out, "\n*** WARNING L18: SEGMENT DOES NOT FIT IN PDATA PAGE\n    SPACE:   XDATA   \n    SEGMENT: ?PD?X\n"
                   "    LENGTH:  0060H\n    PAGE:    0200H-02FFH, OVER BY 0020H BYTES\n"
                   "    HOLDS:   ?PD?A 00C0H, ?PD?X 0060H\n");
}

TEST(MessageDetail, CommandLineErrorShowsPositionAndEndOfEcho) {
    // Parse returns the fatal number and leaves the position and echo behind for the FatalError
    // call that follows.
    EXPECT_EQ(lt::Parse("A.OBJ PW(200)"), kFatalOutOfRange);
    std::string out = Capture([] { FatalError(kFatalOutOfRange); });
    // Position 13 counts the argument text up to the closing parenthesis. The program name and the
    // blank put before the parenthesis belong to the echo only, and "#" marks where parsing
    // stopped.
    EXPECT_EQ(out, "\n*** FATAL ERROR L227: PARAMETER OUT OF RANGE\n    POS: 13\n    FENNIC A.OBJ PW (200)#\n");
    std::string longText = "A.OBJ NAME(" + std::string(100, 'N') + ") X";
    EXPECT_EQ(lt::Parse(longText), kFatalInvalidKeyword);
    out = Capture([] { FatalError(kFatalInvalidKeyword); });
    // The tail is 103 characters long, and only its last 70 are expected: 67 times N, then ") X".
    std::string tail = std::string(100, 'N') + ") X";
    // The line break and indent in front of the 70 characters pin the cut: one more N in the echo
    // and the search would fail.
    EXPECT_NE(out.find("\n    " + tail.substr(tail.size() - 70) + "#\n"), std::string::npos) << out;
}

} // namespace

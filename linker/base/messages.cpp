/*
 * Collects warnings and errors in a queue and prints them together, while a fatal error is printed
 * at once and ends in a FatalStop exception. QueueMessage counts a message and appends a pool
 * record; PrintMessages walks the list in that order, looks up each text by number and lets the
 * row's detail kind decide which lines follow. Those lines come from the record's values a to d
 * or, for some kinds, from MsgContext, Scan and Ctl, which must be filled beforehand. FatalError
 * prints the queue before its own message and closes the files before it throws.
 */
#include "base/messages.h"

#include <algorithm>
#include <cstring>

#include "base/controls.h"
#include "base/listing.h"
#include "base/pools.h"
#include "base/run_info.h"
#include "base/work_file.h"

// Read when a message is printed, not when it is queued, so a queued message of a kind that uses
// it shows the state at printing time.
MessageContext MsgContext;
// Counts queued warnings only: disabled ones and fatal errors leave it unchanged.
uint32_t WarningCount = 0;
uint32_t ErrorCount = 0;

namespace {

// Head and tail are both null or both set; QueueMessage tests only the tail to see whether the
// queue is empty.
MessageRec *QueueHead = nullptr;
MessageRec *QueueTail = nullptr;

constexpr int kEchoTailLength = 70;
const char *const kModuleUnknown = "-----";

// Eight-character names, blank padded, by memory space and by bank index.
const char *const kSpaceNames[8] = {"CODE    ", "XDATA   ", "DATA    ", "IDATA   ",
                                    "BIT     ", "NUMBER  ", "REG     ", "ILLEGAL "};
constexpr int kSpaceNumberPrinted = 5, kSpaceRegPrinted = 6, kSpaceIllegalPrinted = 7;

// The mask keeps the index inside the eight names, whatever number a record carries.
const char *SpaceName(uint32_t space) { return kSpaceNames[space & 7]; }

// Bank indexes start at 1 and bank numbers at 0: index 1 gives "BANK0" padded to eight characters.
// Index 0 names no bank.
std::string BankName(uint32_t bankIndex) {
    if (bankIndex == 0 || bankIndex >= kBankIndexCount) return "ILLEGAL ";
    char text[16];
    std::snprintf(text, sizeof text, "BANK%-4u", static_cast<unsigned>(bankIndex - 1));
    return text;
}

// A kind without a case of its own, such as kIoWriteFailed, gets the general I/O error line.
const char *IoErrorLine(uint8_t kind) {
    switch (kind) {
    case kIoCannotCreate: return "EXCEPTION 0029H: ACCESS TO FILE DENIED";
    case kIoIllegalAccess: return "EXCEPTION 0026H: ILLEGAL FILE ACCESS";
    case kIoNotFound: return "EXCEPTION 0021H: PATH OR FILE NOT FOUND";
    default: return "EXCEPTION 002AH: I/O-ERROR";
    }
}

const char *Text(MessageValue v) { return v.text ? v.text : ""; }
unsigned Word(MessageValue v) { return v.number & 0xFFFF; }

void ModuleLine(const char *file, const char *module) {
    ListPrint("    MODULE:  %s (%s)\n", file, module ? module : kModuleUnknown);
}
void SegmentLine(const char *name) { ListPrint("    SEGMENT: %s\n", name); }
void SymbolLine(const char *name) { ListPrint("    SYMBOL:  %s\n", name); }
void FileLine(const char *name) { ListPrint("    FILE: %s\n", name); }
void SpaceLine(const char *name) { ListPrint("    SPACE:   %s\n", name); }
// `to` is the first address after the range: 100H and 180H print as 0100H and 017FH.
void FromToLines(unsigned from, unsigned to) {
    ListPrint("    FROM:    %04XH\n    TO:      %04XH\n", from & 0xFFFF, (to - 1) & 0xFFFF);
}
// The bytes of the PDATA page (detail kind 41).
constexpr unsigned kPdataPageSize = 0x100;

// A length or base: a bit address in the BIT space, else four hexadecimal digits.
void SpaceValue(uint32_t space, unsigned value) {
    if (space == kSpaceBit)
        ListBitAddress(static_cast<uint16_t>(value));
    else
        ListPrint("%04XH", value & 0xFFFF);
}

void CommandLineDetail() {
    ListPrint("    POS: %d\n", static_cast<int>(Scan.position));
    const std::string &echo = Scan.echo;
    // Keeps the end of the command line, where parsing stopped: an echo of 100 characters is shown
    // from offset 30, with # marking the place.
    size_t from = echo.size() > kEchoTailLength ? echo.size() - kEchoTailLength : 0;
    ListPrint("    %s#\n", echo.c_str() + from);
}

// Each kind fixes what a to d mean, so the same value can be a file name in one case and an
// address in another. A fatal error arrives with an empty record, and its kinds may use only the
// shared context.
void PrintDetail(const MessageRow &row, const MessageRec &m) {
    ListPrint("%s\n", row.text);
    const std::string &current = MsgContext.currentName;
    switch (row.detail) {
    case kDetailNone: break;
    case kDetailCommandLine: CommandLineDetail(); break;
    case kDetailFile: FileLine(current.c_str()); break;
    case kDetailCommandKeyword:
        CommandLineDetail();
        ListPrint("    KEYWORD: %s\n", MsgContext.keyword.c_str());
        break;
    case kDetailControlConflict:
        CommandLineDetail();
        ListPrint("    KEYWORD: %s\n", MsgContext.keyword.c_str());
        ListPrint("    CONFLICTS WITH: %s\n", MsgContext.earlierKeyword.c_str());
        break;
    case kDetailConflictingFile:
        FileLine(current.c_str());
        ListPrint("    USED AS: %s\n", MsgContext.fileUses.c_str());
        break;
    case kDetailIoFile:
        ListPrint("    %s\n", IoErrorLine(MsgContext.ioError));
        FileLine(current.c_str());
        break;
    case kDetailCurrentModule: ModuleLine(current.c_str(), kModuleUnknown); break;
    case kDetailModule: ModuleLine(Text(m.a), m.b.text); break;
    case kDetailSegmentModule:
        SegmentLine(Text(m.c));
        ModuleLine(Text(m.a), m.b.text);
        break;
    case kDetailSegment: SegmentLine(Text(m.c)); break;
    case kDetailSymbolModule:
        SymbolLine(Text(m.c));
        ModuleLine(Text(m.a), m.b.text);
        break;
    case kDetailSpaceLength:
    case kDetailSpaceOverflow:
    case kDetailPdataPage:
        SpaceLine(SpaceName(m.d.number));
        SegmentLine(Text(m.c));
        ListPrint("    LENGTH:  ");
        SpaceValue(m.d.number, Word(m.b));
        ListPrint("\n");
        // The segments of the space that found no room need this much more of it.
        if (row.detail == kDetailSpaceOverflow)
            ListPrint("    OVER:    %04XH %s\n", Word(m.a), m.d.number == kSpaceBit ? "BITS" : "BYTES");
        // The page, how many bytes its segments have beyond its 256, and those segments.
        if (row.detail == kDetailPdataPage) {
            // Page 12H prints as 1200H-12FFH. The page and its segments come from MsgContext; the
            // record has only the name, space, length and excess.
            unsigned first = MsgContext.pdataPage * kPdataPageSize;
            ListPrint("    PAGE:    %04XH-%04XH, OVER BY %04XH BYTES\n", first, first + kPdataPageSize - 1, Word(m.a));
            ListPrint("    HOLDS:   %s\n", MsgContext.pdataHolds.c_str());
        }
        break;
    case kDetailDataRange:
        // The range is in bits: 256 to 384 lies on byte borders and prints as 0020H to 002FH.
        if (m.a.number % 8 == 0 && m.b.number % 8 == 0) {
            FromToLines(m.a.number / 8, m.b.number / 8);
        } else {
            ListPrint("    FROM:    ");
            ListBitAddress(static_cast<uint16_t>(m.a.number));
            ListPrint("\n    TO:      ");
            ListBitAddress(static_cast<uint16_t>(m.b.number));
            ListPrint("\n");
        }
        break;
    case kDetailRangeBank:
        FromToLines(Word(m.a), Word(m.b));
        // A bank index of 0 means that the overlap belongs to no particular bank, and the line is
        // left out.
        if (m.c.number != 0) SpaceLine(BankName(m.c.number).c_str());
        break;
    case kDetailIoOutput:
        ListPrint("    %s\n", IoErrorLine(MsgContext.ioError));
        FileLine(Ctl.outputName.c_str());
        break;
    case kDetailIoListing:
        ListPrint("    %s\n", IoErrorLine(MsgContext.ioError));
        FileLine(Ctl.listingName.c_str());
        break;
    case kDetailModuleOffset:
        ModuleLine(Text(m.a), m.b.text);
        SegmentLine(Text(m.c));
        ListPrint("    OFFSET:  %04XH\n", Word(m.d));
        break;
    case kDetailSymbolAddress:
        SymbolLine(Text(m.c));
        ModuleLine(Text(m.a), m.b.text);
        ListPrint("    ADDRESS: %04XH\n", Word(m.d));
        break;
    case kDetailSpaceBaseLength: {
        uint32_t space = m.d.number;
        unsigned base = Word(m.a), length = Word(m.b);
        // Values of these spaces arrive in bits, so a base of 180H prints as 0030H. BIT values
        // stay undivided for ListBitAddress.
        if (space == kSpaceData || space == kSpaceIdata || space == kSpaceNumberPrinted || space == kSpaceRegPrinted ||
            space == kSpaceIllegalPrinted)
            base /= 8, length /= 8;
        SpaceLine(SpaceName(space));
        SegmentLine(Text(m.c));
        ListPrint("    BASE:    ");
        SpaceValue(space, base);
        ListPrint("\n    LENGTH:  ");
        SpaceValue(space, length);
        ListPrint("\n");
        break;
    }
    case kDetailSegmentAddress:
        SegmentLine(Text(m.c));
        ModuleLine(Text(m.a), m.b.text);
        ListPrint("    ADDRESS: %04XH\n", Word(m.d));
        break;
    case kDetailSymbolSegment:
        SymbolLine(Text(m.d));
        SegmentLine(Text(m.c));
        break;
    case kDetailIoWorkFile:
        ListPrint("    %s\n", IoErrorLine(MsgContext.ioError));
        if (!current.empty()) FileLine(current.c_str());
        break;
    case kDetailModel: {
        static const char *const models[] = {"UNKNOWN", "SMALL", "COMPACT", "LARGE"};
        unsigned model = Word(m.c);
        ModuleLine(Text(m.a), m.b.text);
        // A model number above 3 is shown as UNKNOWN instead of indexing past the array.
        ListPrint("    MODEL:   %s\n", models[model <= 3 ? model : 0]);
        break;
    }
    case kDetailTwoCallers:
        SegmentLine(Text(m.a));
        ListPrint("    CALLER1: %s\n    CALLER2: %s\n", Text(m.b), Text(m.c));
        break;
    case kDetailCaller:
        SegmentLine(Text(m.a));
        ListPrint("    CALLER:  %s\n", Text(m.b));
        break;
    case kDetailName: ListPrint("    NAME:    %s\n", Text(m.a)); break;
    case kDetailTwoSegments: ListPrint("    SEGMENT1: %s\n    SEGMENT2: %s\n", Text(m.a), Text(m.b)); break;
    case kDetailModuleRange:
        // The module sits in c and d here because a and b hold the range.
        ModuleLine(Text(m.c), m.d.text);
        FromToLines(Word(m.a), Word(m.b));
        break;
    case kDetailSymbolBank:
        SymbolLine(Text(m.a));
        if (m.b.number != 0) SpaceLine(BankName(m.b.number).c_str());
        break;
    case kDetailTwoTasks:
        ListPrint("    TASK1:   %s\n    TASK2:   %s\n    TASKID:  %u\n", Text(m.a), Text(m.b), Word(m.c));
        break;
    case kDetailRegisterBank:
        ListPrint("    SEGMENT: %s\n    REGBANK: %u\n    CALLER:  %s\n    USING:   %u\n", Text(m.a), Word(m.c),
                  Text(m.b), Word(m.d));
        break;
    case kDetailTask: ListPrint("    TASK:    %s\n    TASKID:  %u\n", Text(m.a), Word(m.b)); break;
    case kDetailBankCount: ListPrint("    NBANKS:  %u\n    ACTUAL:  %u", Word(m.a), Word(m.b)); break;
    case kDetailSegmentLength:
        SegmentLine(Text(m.c));
        ListPrint("    LENGTH:  %04XH BYTES\n", Word(m.d));
        break;
    case kDetailCurrentSegment:
        SegmentLine(MsgContext.currentSegment.c_str());
        ModuleLine(current.c_str(), kModuleUnknown);
        break;
    case kDetailBankTable:
        ListPrint("    START:    %04XH\n    JMPSTART: %04XH\n", MsgContext.bankTableStart, MsgContext.bankTableJumps);
        break;
    case kDetailPhaseError:
        ModuleLine(current.c_str(), kModuleUnknown);
        if (MsgContext.locationTag) ListPrint("     REF: %s\n", MsgContext.locationTag);
        break;
    case kDetailSegmentOnly: SegmentLine(Text(m.a)); break;
    default: break; // kinds 30 and above 36 name no detail lines
    }
}

} // namespace

// Only stores the message; nothing is formatted before PrintMessages, so text that a value points
// to must last until then. Takes warnings and errors, not fatal numbers.
void QueueMessage(int number, MessageValue a, MessageValue b, MessageValue c, MessageValue d) {
    if (number < kFirstError) {
        // Returns before counting, so a disabled warning leaves no trace in WarningCount either.
        if (Ctl.warningDisabled[number]) return;
        ++WarningCount;
    } else {
        ++ErrorCount;
    }
    // The record belongs to the pool and is not freed here or after printing.
    auto *rec = static_cast<MessageRec *>(PoolAlloc(sizeof(MessageRec), kPoolRecords));
    *rec = MessageRec{nullptr, a, b, c, d, static_cast<uint8_t>(number)};
    if (QueueTail)
        QueueTail->next = rec;
    else
        QueueHead = rec;
    QueueTail = rec;
}

// The caller gives only the name, so detailFile and detailModule must already be set in
// MsgContext.
void QueueInModuleMessage(int number, const char *name) {
    QueueMessageOf(number, MsgContext.detailFile, MsgContext.detailModule, name);
}

// Leaves the echo on, so later listing text also reaches the console until SetListingEcho(false).
void PrintMessages() {
    SetListingEcho(true);
    for (const MessageRec *m = QueueHead; m; m = m->next) {
        ListPrint(m->number < kFirstError ? "\n*** WARNING L%d: " : "\n*** ERROR L%d: ", m->number);
        PrintDetail(MessageRowOf(m->number), *m);
    }
    // Printed once: a fatal error after this point does not print them again.
    QueueHead = QueueTail = nullptr;
}

// Does not return. The caller sets the MsgContext fields that the number's kind prints, such as
// ioError, before the call.
void FatalError(int number) {
    SetListingEcho(true);
    PrintMessages();
    ListPrint("\n*** FATAL ERROR L%d: ", number);
    MessageRec none{};
    PrintDetail(MessageRowOf(number), none);
    // Closing can itself fail and call FatalError again. The listing has given up its file by
    // then, so the inner call runs through and throws the listing error's number instead of this
    // one.
    CloseListing();
    CloseWorkFile();
    throw FatalStop{number};
}

// Drops the queue by its pointers alone, since the records are pool memory. Messages not yet
// printed are lost.
void ResetMessages() {
    QueueHead = QueueTail = nullptr;
    WarningCount = ErrorCount = 0;
    MsgContext = MessageContext{};
}

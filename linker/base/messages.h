// Numbered messages: warnings (0-99) and errors (100-199) are queued and printed together near the
// end of the run; fatal errors (200-259) are printed at once and end the run.
#pragma once
#include <cstdint>
#include <string>

// Message numbers raised by the linker's code.
enum MessageNumber : int {
    kWarnUnresolvedExternal = 1,
    kWarnReferenceToUnresolved = 2,
    kWarnHexaddIgnored = 46,
    kWarnModuleNotUnique = 7,
    kWarnModuleFromOtherFile = 8,
    kWarnIncompatibleModel = 14,
    kErrSegmentCombination = 101,
    kErrExternalMismatch = 102,
    kErrExternalDoesNotMatchPublic = 103,
    kErrMultiplePublics = 104,
    kErrPublicInIgnoredSegment = 105,
    kErrSegmentOverflow = 106,
    kErrBitAddressNotOnByte = 111,
    kErrSegmentTypeForControl = 112,
    kErrReferenceToErroneousExternal = 118,
    kErrReferenceToErroneousSegment = 119,
    kErrContentOfErroneousSegment = 120,
    kErrImproperFixup = 121,
    kErrCannotFindModule = 122,
    kErrAbsoluteDataDoesNotFit = 123,
    kErrDuplicateTask = 125,
    kFatalSyntax = 201,
    kFatalTokenTooLong = 202,
    kFatalItemMissing = 203,
    kFatalInvalidKeyword = 204,
    kFatalConstantTooLarge = 205,
    kFatalInvalidConstant = 206,
    kFatalInvalidName = 207,
    kFatalInvalidFilename = 208,
    kFatalConflictingFile = 209,
    kFatalInputIo = 210,
    kFatalOutputIo = 211,
    kFatalListingIo = 212,
    kFatalWorkFileIo = 213,
    kFatalPhaseError = 214,
    kFatalChecksum = 215,
    kFatalNoMemory = 216,
    kFatalNoModule = 217,
    kFatalNotObjectFile = 218,
    kFatalNot8051File = 219,
    kFatalInvalidModule = 220,
    kFatalModuleTwice = 221,
    kFatalSegmentTwice = 222,
    kFatalDuplicateControl = 224,
    kFatalAddressOrder = 225,
    kFatalAddressInvalid = 226,
    kFatalOutOfRange = 227,
    kFatalRamSize = 228,
    kFatalInternal = 229,
    kFatalStartTwice = 230,
    kFatalBankArea = 231,
    kFatalTooManyRecursions = 232,
    kFatalOverlayStar = 233,
    kFatalUseRondo = 234,
    kFatalTooManyRanges = 235,
    kFatalRangeOrder = 236,
    kFatalDuplicateSegmentNames = 256,
    kFatalBankTableAjmp = 258,
};

constexpr int kFirstError = 100;
constexpr int kFirstFatal = 200;

// Detail kinds: which lines follow a message's header (values A-D of the record, file-level state).
enum DetailKind : uint8_t {
    kDetailNone = 0,
    kDetailCommandLine = 1, // position and the end of the echo text
    kDetailFile = 2,
    kDetailIoFile = 3,
    kDetailCurrentModule = 4,
    kDetailModule = 5,
    kDetailSegmentModule = 6,
    kDetailSegment = 7,
    kDetailSymbolModule = 8,
    kDetailSpaceLength = 9,
    kDetailDataRange = 10,
    kDetailRangeBank = 11,
    kDetailIoOutput = 12,
    kDetailIoListing = 13,
    kDetailModuleOffset = 14,
    kDetailSymbolAddress = 15,
    kDetailSpaceBaseLength = 16,
    kDetailSegmentAddress = 17,
    kDetailSymbolSegment = 18,
    kDetailIoWorkFile = 19,
    kDetailModel = 20,
    kDetailTwoCallers = 21,
    kDetailCaller = 22,
    kDetailName = 23,
    kDetailTwoSegments = 24,
    kDetailModuleRange = 25,
    kDetailSymbolBank = 26,
    kDetailTwoTasks = 27,
    kDetailRegisterBank = 28,
    kDetailTask = 29,
    kDetailBankCount = 31,
    kDetailSegmentLength = 32,
    kDetailCurrentSegment = 33,
    kDetailBankTable = 34,
    kDetailPhaseError = 35,
    kDetailSegmentOnly = 36,
    kDetailCommandKeyword = 37,  // the command-line detail and the word read as a keyword
    kDetailConflictingFile = 38, // the file and the two uses it was given
    kDetailControlConflict = 39, // the command-line detail, the keyword and the earlier one it meets
    kDetailSpaceOverflow = 40,   // the space-length detail and how far the space is over (A)
    kDetailPdataPage = 41,       // the space-length detail, the PDATA page, how far it is over (A)
                                 // and what it holds
};

struct MessageRow {
    uint32_t detail; // DetailKind
    const char *text;
};

// The three tables, indexed by number minus the grade's base.
extern const MessageRow WarningTable[];
extern const MessageRow ErrorTable[];
extern const MessageRow FatalTable[];
extern const int WarningRows, ErrorRows, FatalRows;

// Row of a message number; a number beyond its table gives row 0 ("UNKNOWN").
const MessageRow &MessageRowOf(int number);

// A value of a queued message: a number or a name, by the detail kind.
union MessageValue {
    uint32_t number;
    const char *text;
};

struct MessageRec {
    MessageRec *next;
    MessageValue a, b, c, d;
    uint8_t number;
};

// The two kinds of value.
inline MessageValue MessageNumber(uint32_t number) {
    MessageValue v;
    v.text = nullptr;
    v.number = number;
    return v;
}
inline MessageValue MessageText(const char *text) {
    MessageValue v;
    v.text = text;
    return v;
}

// File-level values that some detail kinds print.
enum IoErrorKind : uint8_t {
    kIoWriteFailed = 1,
    kIoCannotCreate = 2,
    kIoIllegalAccess = 3,
    kIoNotFound = 4,
};
struct MessageContext {
    std::string currentName;                         // the input file being read, or the file that failed
    std::string currentSegment;                      // detail kind 33
    const char *locationTag = nullptr;               // detail kind 35
    uint16_t bankTableStart = 0, bankTableJumps = 0; // detail kind 34
    uint8_t ioError = 0;                             // IoErrorKind
    std::string keyword;                             // detail kinds 37 and 39
    std::string earlierKeyword;                      // detail kind 39
    std::string fileUses;                            // detail kind 38
    uint8_t pdataPage = 0;                           // detail kind 41: the page's number
    std::string pdataHolds;                          // detail kind 41: its segments and lengths
    // The input file and module being read: the names of messages that show a MODULE line.
    const char *detailFile = nullptr;
    const char *detailModule = nullptr;
};
extern MessageContext MsgContext;

extern uint32_t WarningCount;
extern uint32_t ErrorCount;

// Queues message `number` with the values its detail kind prints (a disabled warning is dropped,
// uncounted).
void QueueMessage(int number, MessageValue a = MessageText(nullptr), MessageValue b = MessageText(nullptr),
                  MessageValue c = MessageText(nullptr), MessageValue d = MessageText(nullptr));
// The value of a message argument by its type: a name or a number.
inline MessageValue MessageValueOf(const char *text) { return MessageText(text); }
inline MessageValue MessageValueOf(uint32_t number) { return MessageNumber(number); }
// Queues message `number` with up to four values given as names and numbers.
template <typename... Values> void QueueMessageOf(int number, Values... values) {
    static_assert(sizeof...(Values) <= 4, "a message has at most four values");
    QueueMessage(number, MessageValueOf(values)...);
}
// Queues message `number` naming the input file and module being read (MsgContext's detail
// names) and `name`.
void QueueInModuleMessage(int number, const char *name);
// Prints the queue in order with every detail line (the queue stays).
void PrintMessages();
// Prints the queue and the fatal message, closes the listing and the work file, ends the run.
[[noreturn]] void FatalError(int number);

// Thrown by FatalError after its report; the main program ends the run with exit code 3.
struct FatalStop {
    int number;
};

// Empties the queue and the counters (a new run).
void ResetMessages();

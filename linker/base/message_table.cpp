// Every message of the linker: number (row + the grade's base), detail kind and text.
#include "base/messages.h"

namespace {
// The row for a number without a message. Such a number still prints its heading, followed by
// UNKNOWN and no detail lines. Row 0 of each table is this row, because MessageRowOf also uses row
// 0 to answer for numbers past the table's end.
constexpr MessageRow kUnknown = {kDetailNone, "UNKNOWN"};
// Keeps a place in ErrorTable with an empty text: error 128 would print its heading and then only
// a line end. The place has to stay filled, since the rows behind it are found by position.
constexpr MessageRow kEmpty = {kDetailNone, ""};
} // namespace

// Rows are found by position alone, and the number at the end of a line is only a help for the
// reader: warning 17 is the eighteenth row. A new message replaces the kUnknown at its place;
// inserting or removing a row would shift the text of the warnings after it. The detail kind must
// suit the values the caller queues: warning 4 uses kDetailDataRange, which takes bit addresses,
// while 5 and 6 use kDetailRangeBank, which prints a and b undivided and expects a bank index in
// c.
const MessageRow WarningTable[] = {
    kUnknown,                                                              // 0
    {kDetailSymbolModule, "UNRESOLVED EXTERNAL SYMBOL"},                   // 1
    {kDetailSymbolAddress, "REFERENCE MADE TO UNRESOLVED EXTERNAL"},       // 2
    {kDetailSegment, "ASSIGNED ADDRESS NOT COMPATIBLE WITH ALIGNMENT"},    // 3
    {kDetailDataRange, "DATA SPACE MEMORY OVERLAP"},                       // 4
    {kDetailRangeBank, "CODE SPACE MEMORY OVERLAP"},                       // 5
    {kDetailRangeBank, "XDATA SPACE MEMORY OVERLAP"},                      // 6
    {kDetailModule, "MODULE NAME NOT UNIQUE"},                             // 7
    {kDetailModule, "MODULE NAME EXPLICITLY REQUESTED FROM ANOTHER FILE"}, // 8
    {kDetailModule, "EMPTY ABSOLUTE SEGMENT"},                             // 9
    {kDetailNone, "CANNOT DETERMINE ROOT SEGMENT"},                        // 10
    {kDetailName, "CANNOT FIND SEGMENT OR FUNCTION NAME"},                 // 11
    {kDetailTwoSegments, "NO REFERENCE BETWEEN SEGMENTS"},                 // 12
    {kDetailCaller, "RECURSIVE CALL TO SEGMENT"},                          // 13
    {kDetailModel, "INCOMPATIBLE MEMORY MODEL"},                           // 14
    {kDetailTwoCallers, "MULTIPLE CALL TO SEGMENT"},                       // 15
    {kDetailSegment, "UNCALLED SEGMENT, IGNORED FOR OVERLAY PROCESS"},     // 16
    {kDetailSymbolBank, "INTERRUPT FUNCTION IN BANKS NOT ALLOWED"},        // 17
    {kDetailPdataPage, "SEGMENT DOES NOT FIT IN PDATA PAGE"},              // 18
    {kDetailNone, "COMMON CODE SEGMENTS LOCATED TO BANKED AREA"},          // 19
    {kDetailBankCount, "FEN_BANK.OMBRA: NBANKS < NUMBER OF CODE BANKS"},   // 20
    kUnknown,
    kUnknown,
    kUnknown,
    kUnknown,
    kUnknown,
    kUnknown,
    kUnknown,
    kUnknown, // 21-28
    kUnknown,
    kUnknown,
    kUnknown,
    kUnknown,
    kUnknown,
    kUnknown,
    kUnknown,
    kUnknown, // 29-36
    kUnknown,
    kUnknown,
    kUnknown,
    kUnknown,
    kUnknown,
    kUnknown,
    kUnknown,
    kUnknown,                                                                          // 37-44
    {kDetailSegmentOnly, "OVERLAY DIRECTIVE IMPLIES BANKED CALL, BUT PUBLIC MISSING"}, // 45
    {kDetailNone, "HEXADD: DIRECTIVE IGNORED"},                                        // 46
    kUnknown,
    kUnknown,
    kUnknown,
    kUnknown,
    kUnknown,
    kUnknown, // 47-52
};
// Counted from the initialiser, so a row added at the end is reachable at once. It is 53 here, for
// warnings 0 to 52. QueueMessage does not look at this limit: warning 60 would be counted and
// queued, and then printed as UNKNOWN.
const int WarningRows = sizeof WarningTable / sizeof WarningTable[0];

// Row 0 stands for number 100, so error 124 is row 24. The kinds used here print from the four
// values queued with the message, and they do not agree on what a value means: for 107, a is the
// amount by which the space is exceeded; for 123, a and b are an address range and the module
// moves to c and d. A row's kind can therefore change only together with the calls that queue its
// number.
const MessageRow ErrorTable[] = {
    kUnknown,                                                                   // 100
    {kDetailSegmentModule, "SEGMENT COMBINATION ERROR"},                        // 101
    {kDetailSymbolModule, "EXTERNAL ATTRIBUTE MISMATCH"},                       // 102
    {kDetailSymbolModule, "EXTERNAL ATTRIBUT DO NOT MATCH PUBLIC"},             // 103
    {kDetailSymbolModule, "MULTIPLE PUBLIC DEFINITIONS"},                       // 104
    {kDetailSymbolSegment, "PUBLIC REFERS TO IGNORED SEGMENT"},                 // 105
    {kDetailSegment, "SEGMENT OVERFLOW"},                                       // 106
    {kDetailSpaceOverflow, "ADDRESS SPACE OVERFLOW"},                           // 107
    {kDetailSegment, "SEGMENT IN LOCATING CONTROL CANNOT BE ALLOCATED"},        // 108
    {kDetailSegment, "EMPTY RELOCATABLE SEGMENT"},                              // 109
    {kDetailSegment, "CANNOT FIND SEGMENT"},                                    // 110
    {kDetailSegment, "SPECIFIED BIT ADDRESS NOT ON BYTE BOUNDARY"},             // 111
    {kDetailSegment, "SEGMENT TYPE NOT LEGAL FOR COMMAND"},                     // 112
    {kDetailNone, "SEGMENT ?BANK?SELECT ALREADY DEFINED"},                      // 113
    {kDetailSpaceBaseLength, "SEGMENT DOES NOT FIT"},                           // 114
    {kDetailSegmentLength, "INPAGE SEGMENT IS GREATER THAN 256 BYTES"},         // 115
    {kDetailSegmentLength, "INBLOCK SEGMENT IS GREATER THAN 2048 BYTES"},       // 116
    {kDetailSegmentLength, "BIT ADDRESSABLE SEGMENT IS GREATER THAN 16 BYTES"}, // 117
    {kDetailSymbolAddress, "REFERENCE MADE TO ERRONEOUS EXTERNAL"},             // 118
    {kDetailSegmentAddress, "REFERENCE MADE TO ERRONEOUS SEGMENT"},             // 119
    {kDetailSegmentModule, "CONTENT BELONGS TO ERRONEOUS SEGMENT"},             // 120
    {kDetailModuleOffset, "IMPROPER FIXUP"},                                    // 121
    {kDetailModule, "CANNOT FIND MODULE"},                                      // 122
    {kDetailModuleRange, "ABSOLUTE DATA/IDATA SEGMENT DOES NOT FIT"},           // 123
    {kDetailNone, "BANK SWITCH MODULE INCORRECT"},                              // 124
    {kDetailTwoTasks, "DUPLICATE TASK NUMBER"},                                 // 125
    {kDetailTask, "TASK WITH PRIORITY 3 CANNOT WORK WITH REGISTERBANK 0"},      // 126
    {kDetailTask, "TASK REQUIRES REGISTERBANK 0"},                              // 127
    kEmpty,                                                                     // 128
    kEmpty,                                                                     // 129
    {kDetailSegment, "NO MATCHING SEGMENT FOR WILDCARD SEGMENT NAME"},          // 130
    {kDetailTask, "ILLEGAL PRIORITY FOR TASK"},                                 // 131
    {kDetailTask, "ILLEGAL TASKID: RONDO TINY SUPPORTS ONLY 16 TASKS"},         // 132
    kEmpty,
    kEmpty,
    kEmpty, // 133-135
};
// 36 rows, for errors 100 to 135; the numbers from 136 to 199 get the UNKNOWN row.
const int ErrorRows = sizeof ErrorTable / sizeof ErrorTable[0];

// FatalError hands PrintDetail an empty record, so the kinds used here must take their details
// from MsgContext, Scan or Ctl; a kind such as kDetailSegment would print an empty name. Numbers
// 256 and 258 would not fit the eight-bit number of a queued record, but a fatal number is never
// queued: FatalError prints it from its own int argument.
const MessageRow FatalTable[] = {
    kUnknown,                                                             // 200
    {kDetailCommandLine, "INVALID COMMAND LINE SYNTAX"},                  // 201
    {kDetailCommandLine, "INVALID COMMAND LINE, TOKEN TOO LONG"},         // 202
    {kDetailCommandLine, "EXPECTED ITEM MISSING"},                        // 203
    {kDetailCommandKeyword, "INVALID KEYWORD"},                           // 204
    {kDetailCommandLine, "CONSTANT TO LARGE"},                            // 205
    {kDetailCommandLine, "INVALID CONSTANT"},                             // 206
    {kDetailCommandLine, "INVALID NAME"},                                 // 207
    {kDetailCommandLine, "INVALID FILENAME"},                             // 208
    {kDetailConflictingFile, "FILE USED IN CONFLICTING CONTEXTS"},        // 209
    {kDetailIoFile, "I/O ERROR ON INPUT FILE:"},                          // 210
    {kDetailIoOutput, "I/O ERROR ON OUTPUT FILE:"},                       // 211
    {kDetailIoListing, "I/O ERROR ON LISTING FILE:"},                     // 212
    {kDetailIoWorkFile, "I/O ERROR ON WORK FILE:"},                       // 213
    {kDetailPhaseError, "INPUT PHASE ERROR"},                             // 214
    {kDetailCurrentModule, "CHECK SUM ERROR"},                            // 215
    {kDetailNone, "INSUFFICIENT MEMORY"},                                 // 216
    {kDetailNone, "NO MODULE TO BE PROCESSED"},                           // 217
    {kDetailFile, "NOT AN OBJECT FILE"},                                  // 218
    {kDetailFile, "NOT AN 8051 OBJECT FILE"},                             // 219
    {kDetailCurrentModule, "INVALID INPUT MODULE"},                       // 220
    {kDetailCommandLine, "MODULE SPECIFIED MORE THAN ONCE"},              // 221
    {kDetailCommandLine, "SEGMENT SPECIFIED MORE THAN ONCE"},             // 222
    kUnknown,                                                             // 223
    {kDetailControlConflict, "DUPLICATE KEYWORD OR CONFLICTING CONTROL"}, // 224
    {kDetailCommandLine, "SEGMENT ADDRESS ARE NOT IN ASCENDING ORDER"},   // 225
    {kDetailCommandLine, "SEGMENT ADDRESS INVALID FOR CONTROL"},          // 226
    {kDetailCommandLine, "PARAMETER OUT OF RANGE"},                       // 227
    {kDetailCommandLine, "RAMSIZE PARAMETER OUT OF RANGE"},               // 228
    {kDetailNone, "INTERNAL PROCESS ERROR"},                              // 229
    {kDetailCommandLine, "START ADDRESS SPECIFIED MORE THAN ONCE"},       // 230
    {kDetailCommandLine, "ADDRESSRANGE FOR BANKAREA INCORRECT"},          // 231
    {kDetailNone, "APPLICATION CONTAINS TOO MANY RECURSIONS"},            // 232
    {kDetailCommandLine, "ILLEGAL USE OF * IN OVERLAY CONTROL"},          // 233
    {kDetailNone, "USE RONDO CONTROL"},                                   // 234
    {kDetailCommandLine, "TOO MANY ADDRESS RANGES"},                      // 235
    {kDetailCommandLine, "ADDRESS IS NOT IN ASCENDING ORDER"},            // 236
    kUnknown,
    kUnknown,
    kUnknown,
    kUnknown,
    kUnknown,
    kUnknown,
    kUnknown, // 237-243
    kUnknown,
    kUnknown,
    kUnknown,
    kUnknown,
    kUnknown,
    kUnknown,
    kUnknown, // 244-250
    kUnknown,
    kUnknown,
    kUnknown,
    kUnknown,
    kUnknown,                                                                                    // 251-255
    {kDetailCurrentSegment, "MODULE CONTAINS DUPLICATE SEGMENT NAMES"},                          // 256
    kUnknown,                                                                                    // 257
    {kDetailBankTable, "AJMP IN BANKTABLE OUT OF RANGE, CONFIGURATION ERROR IN FEN_BANK.OMBRA"}, // 258
    kUnknown,                                                                                    // 259
};
// 60 rows, for fatal errors 200 to 259. The kUnknown rows from 237 to 255 keep 256 and 258 at rows
// 56 and 58; with one of them dropped, 258 would print UNKNOWN.
const int FatalRows = sizeof FatalTable / sizeof FatalTable[0];

// Finds the row by choosing a table from the number's range and subtracting that range's first
// number. The reference is to a static table, so it stays valid for the whole run.
const MessageRow &MessageRowOf(int number) {
    // The starting choice is the warning table, where the number itself is the row; the tests
    // below replace all three variables together.
    const MessageRow *table = WarningTable;
    int rows = WarningRows, row = number;
    // The highest range is tested first, because a fatal number is above kFirstError as well. With
    // the tests swapped, 212 would ask for row 112 of ErrorTable and come back as UNKNOWN.
    if (number >= kFirstFatal) {
        // Fatal error 212 becomes row 12, the listing file's I/O error.
        table = FatalTable, rows = FatalRows, row = number - kFirstFatal;
    } else if (number >= kFirstError) {
        table = ErrorTable, rows = ErrorRows, row = number - kFirstError;
    }
    // A number past the end, such as 140 with row 40 of 36, gets row 0 of its own table. Only the
    // upper end is tested, so the number has to be zero or more.
    return row < rows ? table[row] : table[0];
}

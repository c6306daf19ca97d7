/*
 * Turns the controls of the command line into settings in Ctl, segment placeholders and overlay
 * items. ParseControl gets the table row of a keyword already scanned, refuses a repeated or
 * conflicting control by means of UsedBy, then parses the arguments. The parsers share Scan: a
 * read leaves the word in Scan.token and the character that ended it in Scan.delimiter, and that
 * delimiter decides whether a list goes on or closes. Errors leave through FatalError, so the
 * parsers return no status. ResetControls puts the settings and the record of used controls back
 * for a new run.
 */
#include "driver/control_parser.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "base/messages.h"
#include "driver/invocation.h"
#include "tables/core_tables.h"

namespace {

// The keyword as the invocation wrote it (KeywordAsWritten) that used each control; empty while
// the control is unused. The duplicate-control message names the earlier word.
std::string UsedBy[kControlCount];
bool HexaddWarned = false;

constexpr uint32_t kWordMax = 0xFFFF;
constexpr uint16_t kPageWidthMin = 72, kPageWidthMax = 132;
constexpr uint16_t kPageLengthMin = 10;
constexpr uint32_t kRamSizeMin = 64, kRamSizeMax = 256;
constexpr uint32_t kBankRegisterMax = 0xFF;
constexpr uint16_t kDirectByteMax = 0x7F;   // DATA and BIT addresses
constexpr uint16_t kIndirectByteMax = 0xFF; // IDATA addresses
constexpr uint16_t kPrecedeAddressMax = 0x2F;
constexpr uint16_t kBitAreaStart = 0x100; // bit 0 of byte 20H on the bit scale
constexpr int kBitsPerByte = 8;

// Keeps the low 16 bits of the number, so range checks made on the result see the reduced value.
uint16_t TokenWord() { return static_cast<uint16_t>(ParseNumber() & kWordMax); }
bool TokenIs(const char *word) { return std::strcmp(Scan.token, word) == 0; }
// The first character alone tells an address from a segment name, so a hexadecimal address needs a
// leading digit: 0FFH is a number, FFH a name.
bool TokenStartsWithDigit() { return Scan.tokenLength > 0 && Scan.token[0] >= '0' && Scan.token[0] <= '9'; }

// A start address of the DATA, BIT or IDATA control, kept on the bit scale.
void SetDataStart(bool &given, uint16_t &start, uint16_t address, uint16_t max, uint16_t bitValue) {
    // The limit applies to the address as typed, before the bit-scale value is used. The caller's
    // multiplication by 8 may not fit 16 bits for a large address, but such an address ends the
    // run here.
    if (address > max) FatalError(kFatalAddressInvalid);
    if (given) FatalError(kFatalStartTwice);
    given = true;
    start = bitValue;
}

// One more XDATA or CODE range: start [ '-' end ], ranges in ascending order.
void AddAddressRange(AddressRange *ranges, int &count, uint16_t start) {
    if (count == kMaxAddressRanges) FatalError(kFatalTooManyRanges);
    if (count > 0) {
        const AddressRange &prev = ranges[count - 1];
        // An end of 0 marks a range without an upper limit, so nothing may follow it. After
        // 0-1FFFH and 4000H-5FFFH a plain 8000H is accepted, but it is stored with end 0 and a
        // fourth entry is refused.
        if (prev.end == 0 || start < prev.start || start < prev.end) FatalError(kFatalRangeOrder);
    }
    AddressRange range{start, 0};
    if (Scan.delimiter == '-') {
        ReadToken();
        range.end = TokenWord();
        // The end must lie above the start, so a given end is at least 1 and cannot be confused
        // with the 0 of an open range.
        if (range.end <= start) FatalError(kFatalRangeOrder);
    }
    ranges[count++] = range;
}

void ParseNumericItem(uint8_t number, uint8_t bank) {
    uint16_t address = TokenWord();
    switch (number) {
    case kCtlData:
        // DATA and IDATA addresses count bytes, so they are multiplied by 8: 30H becomes 180H on
        // the bit scale.
        SetDataStart(Ctl.dataStartGiven, Ctl.dataStart, address, kDirectByteMax, address * kBitsPerByte);
        break;
    case kCtlBit:
        // A BIT address already counts bits and is only shifted by the start of the bit area: 08H
        // becomes 108H, which is bit 0 of byte 21H.
        SetDataStart(Ctl.bitStartGiven, Ctl.bitStart, address, kDirectByteMax, kBitAreaStart + address);
        break;
    case kCtlIdata:
        SetDataStart(Ctl.idataStartGiven, Ctl.idataStart, address, kIndirectByteMax, address * kBitsPerByte);
        break;
    case kCtlXdata: AddAddressRange(Ctl.xdataRanges, Ctl.xdataRangeCount, address); break;
    case kCtlCode: AddAddressRange(Ctl.codeRanges, Ctl.codeRangeCount, address); break;
    default: // a bank control
        if (Ctl.bankStartGiven[bank]) FatalError(kFatalStartTwice);
        Ctl.bankStartGiven[bank] = true;
        Ctl.bankStart[bank] = address;
        break;
    }
}

// The largest address a segment of the control's class may be given.
uint16_t SegmentAddressLimit(uint8_t controlClass) {
    // The tests after this one compare class numbers by order, so a new class value must be placed
    // among those that share its limit.
    if (controlClass == kClassPrecede) return kPrecedeAddressMax;
    if (controlClass <= kClassDataControl) return kDirectByteMax;
    if (controlClass <= kClassStack) return kIndirectByteMax;
    return kWordMax;
}

// The list of a locating control: segment names with optional addresses, and for some controls
// start addresses or ranges.
void ParseSegmentList(uint8_t number, uint8_t controlClass, uint8_t bank) {
    bool numbersAllowed = number != kCtlPrecede && number != kCtlStack;
    // Starts below every address, so that a first address of 0 passes the order check. Names
    // without an address and plain start addresses leave it unchanged.
    int previousAddress = -1;
    ExpectOpenParen();
    do {
        ReadToken();
        if (numbersAllowed && TokenStartsWithDigit()) {
            ParseNumericItem(number, bank);
            // In a do-while loop this jumps to the condition, so the delimiter left by the number
            // or range still decides whether another item follows.
            continue;
        }
        bool wildcard = CheckSegmentName();
        // Copied now, because reading the address below replaces the token.
        std::string name = TokenText();
        if (FindSegment(name.c_str(), name.size())) FatalError(kFatalSegmentTwice);
        uint16_t address = 0;
        bool addressGiven = Scan.delimiter == '(';
        if (addressGiven) {
            ReadToken();
            address = TokenWord();
            if (address > SegmentAddressLimit(controlClass)) FatalError(kFatalAddressInvalid);
            // Addresses may repeat but not fall: A(10H),B(10H) passes, A(20H),B(10H) does not.
            if (address < previousAddress) FatalError(kFatalAddressOrder);
            previousAddress = address;
            ExpectCloseParen();
            // Moves past the ')' to the ',' or ')' that follows. The token in between has to be
            // empty, so in A(10H),B this read yields no text and the delimiter ',' that keeps the
            // loop going.
            ReadToken();
            if (Scan.tokenLength != 0) FatalError(kFatalSyntax);
        }
        SegmentRec *seg = NewSegmentPlaceholder(name.c_str(), name.size(),
                                                controlClass | (addressGiven ? kClassAbsolute : 0), address, bank);
        if (wildcard) {
            seg->flags |= kSegWildcard;
            Core.wildcardPatterns = true;
        }
    } while (Scan.delimiter == ',');
    ExpectCloseParen();
}

void ParseIxrefOptions() {
    // The options are optional; without a '(' the control only switches the cross-reference on.
    if (Scan.delimiter != '(') return;
    do {
        ReadToken();
        if (TokenIs("NOGENERATED") || TokenIs("NOGN"))
            Ctl.xrefGenerated = false;
        else if (TokenIs("NOLIBRARIES") || TokenIs("NOLI"))
            Ctl.xrefLibraries = false;
        else
            FatalError(kFatalSyntax);
    } while (Scan.delimiter == ',');
    ExpectCloseParen();
}

void ParseOverlayItems() {
    if (Scan.delimiter != '(') return;
    do {
        ReadToken();
        uint8_t kind;
        // The operator is the delimiter that ended the left name: MAIN ! SUB adds and MAIN ~ SUB
        // removes.
        if (Scan.delimiter == '!')
            kind = kOverlayAdd;
        else if (Scan.delimiter == '~')
            kind = kOverlayRemove;
        else
            FatalError(kFatalSyntax);
        bool leftStar = TokenIs("*");
        if (!leftStar) CheckName();
        AddOverlayItem(Scan.token, static_cast<size_t>(Scan.tokenLength), kind);
        ReadToken();
        // An empty token ended by '(' means a list of targets, as in MAIN ! (A,B); otherwise the
        // token just read is the single target.
        if (Scan.tokenLength == 0 && Scan.delimiter == '(') {
            do {
                ReadToken();
                if (TokenIs("*")) {
                    // A star may not stand on both sides of an operator.
                    if (leftStar) FatalError(kFatalOverlayStar);
                } else {
                    CheckName();
                }
                AddOverlayTarget(Scan.token, static_cast<size_t>(Scan.tokenLength));
            } while (Scan.delimiter == ',');
            ExpectCloseParen();
            // As in ParseSegmentList, this read fetches the delimiter after the inner ')', which
            // the outer loop tests.
            ReadToken();
            if (Scan.tokenLength != 0) FatalError(kFatalSyntax);
        } else {
            if (TokenIs("*")) {
                if (leftStar || kind == kOverlayRemove) FatalError(kFatalOverlayStar);
            } else {
                CheckName();
            }
            AddOverlayTarget(Scan.token, static_cast<size_t>(Scan.tokenLength));
        }
    } while (Scan.delimiter == ',');
    ExpectCloseParen();
}

void ParseBankArea() {
    ExpectOpenParen();
    ReadToken();
    uint16_t low = TokenWord();
    if (Scan.delimiter != ',') FatalError(kFatalSyntax);
    ReadToken();
    uint32_t high = ParseNumber();
    // The upper bound is clamped rather than masked: 10000H becomes 0FFFFH, where TokenWord would
    // make it 0 and the order check would fail.
    if (high > kWordMax) high = kWordMax;
    if (high < low) FatalError(kFatalBankArea);
    ExpectCloseParen();
    // Stored only after both bounds and the closing parenthesis have been accepted; equal bounds
    // are allowed.
    Ctl.bankAreaLow = low;
    Ctl.bankAreaHigh = static_cast<uint16_t>(high);
}

void ParseDisabledWarnings() {
    ExpectOpenParen();
    do {
        ReadToken();
        uint32_t n = ParseNumber();
        // The number is used as an index below, so it must stay under kWarningCount; 0 is refused
        // as well.
        if (n == 0 || n >= kWarningCount) FatalError(kFatalOutOfRange);
        Ctl.warningDisabled[n] = true;
    } while (Scan.delimiter == ',');
    ExpectCloseParen();
}

// HEXADD(file [, token]) is read and dropped; the first one of a run is reported.
void ParseHexadd() {
    ExpectOpenParen();
    ReadFileName();
    if (Scan.delimiter == ',') ReadToken();
    ExpectCloseParen();
    if (!HexaddWarned) {
        HexaddWarned = true;
        QueueMessage(kWarnHexaddIgnored);
    }
    // ParseControl has already recorded this use; clearing the record lets HEXADD appear again
    // without a duplicate-control error.
    UsedBy[kCtlHexAdd].clear();
}

void ParseOutputName() {
    ReadFileName();
    if (Scan.tokenLength == 0) FatalError(kFatalItemMissing);
    CheckFileName();
    Ctl.outputName = TokenText();
    // The listing name follows the output name by default; a PRINT control parsed later replaces
    // it.
    Ctl.listingName = MakeDefaultName(Ctl.outputName, "M51");
    ExpectEndOfControl();
}

uint8_t ControlClassOf(uint8_t number) {
    switch (number) {
    case kCtlPrecede: return kClassPrecede;
    case kCtlBit: return kClassBitControl;
    case kCtlData: return kClassDataControl;
    case kCtlIdata: return kClassIdataControl;
    case kCtlStack: return kClassStackControl;
    case kCtlXdata: return kClassXdataControl;
    default: return kClassCodeControl; // CODE and the bank controls
    }
}

} // namespace

// The keyword just scanned, for messages: the token, or for an empty one (control number 0) the
// character that ended it, so that a '-' or ',' between controls shows as what it is.
std::string KeywordAsWritten() {
    if (Scan.tokenLength > 0) return TokenText();
    // Made unsigned so that a byte such as 0E4H prints as E4H and is not sign-extended into a
    // longer number.
    const unsigned char c = static_cast<unsigned char>(Scan.delimiter);
    char shown[32];
    if (c > ' ' && c < 127)
        std::snprintf(shown, sizeof shown, "NONE BEFORE '%c'", c);
    else
        std::snprintf(shown, sizeof shown, "NONE BEFORE CHARACTER %02XH", c);
    return shown;
}

void ParseControl(const ControlRow &row) {
    uint8_t number = row.number;
    // A repeat of the same control is reported ahead of a conflict. The conflict is found through
    // the current row only, so a pair is caught in either order only when each row names the
    // other.
    const std::string &earlier = UsedBy[number].empty() ? UsedBy[row.conflict] : UsedBy[number];
    if (!earlier.empty()) {
        MsgContext.keyword = KeywordAsWritten();
        MsgContext.earlierKeyword = earlier;
        FatalError(kFatalDuplicateControl);
    }
    // Recorded before the arguments are parsed, since reading them overwrites the token that holds
    // the keyword.
    UsedBy[number] = KeywordAsWritten();
    if (number >= kCtlBank0 && number <= kCtlBank31) {
        // Bank indexes start at 1, so BANK0 gives 1 and BANK31 gives 32; index 0 is what the
        // controls without a bank pass to ParseSegmentList.
        uint8_t bank = static_cast<uint8_t>(number - kCtlBank0 + 1);
        Ctl.banking = true;
        BankFlags[bank] |= kBankControlGiven;
        ParseSegmentList(number, kClassCodeControl, bank);
        return;
    }
    switch (number) {
    case kCtlNone: break;
    case kCtlPrint: Ctl.listingName = ParseParenFileName(); break;
    case kCtlPageWidth: Ctl.pageWidth = static_cast<uint16_t>(ParseParenNumber(kPageWidthMin, kPageWidthMax)); break;
    case kCtlIxref:
        Ctl.ixref = true;
        ParseIxrefOptions();
        break;
    case kCtlNoIxref: Ctl.ixref = false; break;
    case kCtlName:
        ExpectOpenParen();
        ReadToken();
        CheckName();
        Ctl.outputModuleName = TokenText();
        ExpectCloseParen();
        break;
    case kCtlDebugLines: Ctl.debugLines = true; break;
    case kCtlNoDebugLines: Ctl.debugLines = false; break;
    case kCtlDebugPublics: Ctl.debugPublics = true; break;
    case kCtlNoDebugPublics: Ctl.debugPublics = false; break;
    case kCtlDebugSymbols: Ctl.debugSymbols = true; break;
    case kCtlNoDebugSymbols: Ctl.debugSymbols = false; break;
    case kCtlMap: Ctl.map = true; break;
    case kCtlNoMap: Ctl.map = false; break;
    case kCtlLines: Ctl.listLines = true; break;
    case kCtlNoLines: Ctl.listLines = false; break;
    case kCtlPublics: Ctl.listPublics = true; break;
    case kCtlNoPublics: Ctl.listPublics = false; break;
    case kCtlSymbols: Ctl.listSymbols = true; break;
    case kCtlNoSymbols: Ctl.listSymbols = false; break;
    case kCtlPrecede:
    case kCtlBit:
    case kCtlData:
    case kCtlIdata:
    case kCtlStack:
    case kCtlXdata:
    case kCtlCode: ParseSegmentList(number, ControlClassOf(number), 0); break;
    case kCtlRamSize: {
        // The wide range lets the test below report a wrong size with its own message. Both 64 and
        // 256 are accepted, and 256 is why the setting needs more than 8 bits.
        uint32_t size = ParseParenNumber(0, kWordMax);
        if (size > kRamSizeMax || size < kRamSizeMin) FatalError(kFatalRamSize);
        Ctl.ramSize = static_cast<uint16_t>(size);
        break;
    }
    case kCtlPageLength: Ctl.pageLength = static_cast<uint16_t>(ParseParenNumber(kPageLengthMin, kWordMax)); break;
    case kCtlOverlay: ParseOverlayItems(); break;
    case kCtlNoOverlay: Ctl.overlay = false; break;
    case kCtlNoDefaultLibrary: Ctl.defaultLibraries = false; break;
    case kCtlPdata:
        Ctl.pdataPage = static_cast<uint16_t>(ParseParenNumber(0, kWordMax));
        Ctl.pdataGiven = true;
        break;
    case kCtlTo: ParseOutputName(); break;
    case kCtlBankArea: ParseBankArea(); break;
    case kCtlRondo: Ctl.rondo = true; break;
    case kCtlRondoTiny: Ctl.rondoTiny = true; break;
    case kCtlIbanking:
        // The register address is optional; without a '(' bankRegister keeps the value it had.
        Ctl.ibanking = true;
        // A register address above 0FFH is refused rather than cut to its low byte.
        if (Scan.delimiter == '(') Ctl.bankRegister = static_cast<uint8_t>(ParseParenNumber(0, kBankRegisterMax));
        break;
    case kCtlAmake: Ctl.amake = true; break;
    case kCtlNoAmake: Ctl.noAmake = true; break;
    case kCtlRegFile: Ctl.regFileName = ParseParenFileName(); break;
    case kCtlRdoIntBase: Ctl.kernelIntBase = static_cast<uint16_t>(ParseParenNumber(0, kWordMax)); break;
    case kCtlRecursions: Ctl.recursionLimit = static_cast<uint16_t>(ParseParenNumber(0, kWordMax)); break;
    case kCtlNoIndirectCall: Ctl.indirectCalls = false; break;
    case kCtlNoJmpTab: Ctl.jumpTable = false; break;
    case kCtlNoSortSize: Ctl.sortBySize = false; break;
    case kCtlSpeedOvl: Ctl.overlaySpeed = false; break;
    case kCtlNoAjmp: Ctl.noAjmp = true; break;
    case kCtlDisableWarning: ParseDisabledWarnings(); break;
    case kCtlNoPrint: Ctl.noPrint = true; break;
    case kCtlNoLibScan: Ctl.noLibScan = true; break;
    case kCtlBrowse: Ctl.browse = true; break;
    case kCtlGdFile: Ctl.gdFileName = ParseParenFileName(); break;
    case kCtlHexAdd: ParseHexadd(); break;
    // A control number that has no case here ends the run, so each new row of the control table
    // needs one.
    default: FatalError(kFatalInternal);
    }
}

// Restores the defaults of Ctl and forgets the used controls and the HEXADD warning. Scan and
// BankFlags are not touched here.
void ResetControls() {
    Ctl = LinkControls{};
    for (std::string &word : UsedBy) word.clear();
    HexaddWarned = false;
}

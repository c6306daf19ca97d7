#include "controls/control_scanner.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/diagnostics.h"
#include "base/work_files.h"
#include "controls/controls.h"

const char *ScanCursor = "";
char CurWord[257];
int CurWordLen = 0;
char Terminator = '\n';
bool ControlGiven[kMaxControlId + 1];
bool InvocationFlag = false;
bool PragmaFlag = false;
bool BeforeFirstToken = false;
bool LineIgnored = false;
bool DefineReading = false;

namespace {

char ControlText[kControlBufferSize];
size_t ControlTextLen = 0;

constexpr size_t kWordLimit = 127;
// Together with the terminating NUL this fills CurWord's 257 bytes exactly, so the two have to
// change together.
constexpr size_t kFileWordLimit = 256;

bool IsLineEnd(char c) { return c == '\0' || c == '\n' || c == '\r'; }

// The line-end test must come first, because strchr would also find the NUL that closes its own
// search string. In file mode a tab, '=', '-', '+', '#' and '$' are not delimiters and stay part
// of the name.
bool IsDelimiter(char c, bool fileMode) {
    if (IsLineEnd(c) || c == 0x7F) return true;
    if (fileMode) return std::strchr(" ;,()[]\"{}\x1A", c) != nullptr;
    return std::strchr(" \t;,()=#!$`+-&|[]%", c) != nullptr;
}

// Text is appended whole or not at all. The limit of 8096 lies below the 8192-byte buffer, so the
// NUL written at the end has room.
void AppendControlText(const char *text, size_t length) {
    if (ControlTextLen + length > kControlTextLimit) {
        std::fputs("ERROR: CONTROL LINE TOO LONG (8100)\n", stdout);
        std::fflush(stdout);
        RemoveWorkFiles();
        std::exit(3);
    }
    std::memcpy(ControlText + ControlTextLen, text, length);
    ControlTextLen += length;
    ControlText[ControlTextLen] = '\0';
}

void SkipBlanks() {
    while (*ScanCursor == ' ' || *ScanCursor == '\t') ++ScanCursor;
}

// The terminator after a blank (or after a closing quote): a following delimiter that is neither a
// line end nor a quote takes its place.
void ClassifyAfterBlank(bool fileMode) {
    // This makes "OPTIMIZE (8)" scan like "OPTIMIZE(8)": the blank is dropped and '(' becomes the
    // terminator.
    SkipBlanks();
    char c = *ScanCursor;
    if (IsDelimiter(c, fileMode) && !IsLineEnd(c) && c != '"' && c != '\'') {
        Terminator = c;
        ++ScanCursor;
    } else {
        // At a line end the blank stays the terminator and the cursor does not move; the next
        // ScanWord then finds an empty word with '\n', which ends ParseControlLine.
        Terminator = ' ';
    }
}

// Characters beyond the limit are dropped without a report. The cast matters because toupper is
// undefined for negative char values.
void StoreChar(char c, bool fileMode, size_t limit) {
    if (static_cast<size_t>(CurWordLen) >= limit) return;
    if (!fileMode && !DefineReading) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    CurWord[CurWordLen++] = c;
}

// Reads a quoted word with its case and blanks kept, bypassing StoreChar. A doubled quote stands
// for one quote character, so "a""b" gives a"b.
void ScanQuoted(bool fileMode, size_t limit) {
    char quote = *ScanCursor++;
    for (;;) {
        char c = *ScanCursor;
        if (IsLineEnd(c)) {
            // An unclosed quote ends at the line end, and what was read so far counts as the word.
            Terminator = '\n';
            return;
        }
        ++ScanCursor;
        if (c == quote) {
            if (*ScanCursor == quote) {
                ++ScanCursor;
            } else {
                ClassifyAfterBlank(fileMode);
                return;
            }
        }
        // An overlong quoted word is cut but still read to its closing quote, whereas an unquoted
        // one is split at the limit.
        if (static_cast<size_t>(CurWordLen) < limit) CurWord[CurWordLen++] = c;
    }
}

} // namespace

const char *CurrentControlText() { return ControlText; }
size_t ControlTextLength() { return ControlTextLen; }

void ResetControlText(const char *preset) {
    ControlTextLen = 0;
    ControlText[0] = '\0';
    AppendControlText(preset, std::strlen(preset));
}

// The fatal report's control line: the normalised text scanned so far, which ends at the faulty
// word, followed by the rest of the line as typed, so that the report shows the whole line. An
// unknown control is named on a line of its own.
void ControlFatal(int row) {
    // Works on a copy, so the rest of the line can be added without meeting the limit of the
    // control text.
    std::string line = CurrentControlText();
    for (const char *rest = ScanCursor; !IsLineEnd(*rest); ++rest) line += *rest;
    while (!line.empty() && line.back() == ' ') line.pop_back();
    ReportFatal(line.c_str(), row, FT_CONTROL, row == CE_UNKNOWN_CONTROL ? CurWord : nullptr);
}

// Leaves its result in CurWord, CurWordLen and Terminator. For "OPTIMIZE(8,SPEED)" three calls
// give OPTIMIZE with '(', 8 with ',' and SPEED with ')'.
void ScanWord(bool fileMode) {
    size_t limit = fileMode ? kFileWordLimit : kWordLimit;
    CurWordLen = 0;
    SkipBlanks();
    char first = *ScanCursor;
    if (first == '"' || first == '\'') {
        ScanQuoted(fileMode, limit);
    } else {
        for (;;) {
            if (static_cast<size_t>(CurWordLen) >= limit) {
                Terminator = ' ';
                break;
            }
            char c = *ScanCursor;
            if (IsLineEnd(c)) {
                // The cursor stays on the line end, so further calls there keep returning an empty
                // word.
                Terminator = '\n';
                break;
            }
            if (c == '"' || c == '\'') {
                Terminator = ' '; // the quote starts the next word
                break;
            }
            if (IsDelimiter(c, fileMode)) {
                ++ScanCursor;
                if (c == ' ' || c == '\t')
                    ClassifyAfterBlank(fileMode);
                else
                    Terminator = c;
                break;
            }
            StoreChar(c, fileMode, limit);
            ++ScanCursor;
        }
    }
    if (Terminator == ';') Terminator = '\n'; // the rest of the line is a comment
    CurWord[CurWordLen] = '\0';

    // The word is recorded before the check below, so a fatal report includes it and its
    // delimiter.
    AppendControlText(CurWord, static_cast<size_t>(CurWordLen));
    if (Terminator != '\n') {
        AppendControlText(&Terminator, 1);
        if (Terminator == ')') AppendControlText(" ", 1);
    }
    // An empty word is accepted at a line end only; one before a delimiter, as in "(,", is fatal.
    if (CurWordLen == 0 && Terminator != '\n') ControlFatal(CE_NON_NULL_ARGUMENT);
}

void ParseControlLine() {
    LineIgnored = false;
    // A blank makes the loop run at least once. Later tests see the terminator left by the
    // control's last argument, since ApplyControl reads the arguments itself.
    Terminator = ' ';
    while (Terminator != '\0' && Terminator != '\n') {
        ScanWord(false);
        if (CurWordLen == 0) break;
        const ControlRow *row = FindControl();
        if (!row) break;
        if (ApplyControl(*row) != 0 || LineIgnored) break;
    }
}

void PragmaControls(const char *text) {
    ScanCursor = text;
    ResetControlText("#pragma ");
    // While set, this turns several otherwise fatal errors into warnings that drop the rest of the
    // line. It is cleared afterwards so that later invocation scanning is strict again.
    PragmaFlag = true;
    ParseControlLine();
    PragmaFlag = false;
}

const ControlRow *FindControl() {
    const ControlRow *row = LookupControl(CurWord);
    if (!row) {
        if (PragmaFlag) {
            ReportWarning(245, "unknown #pragma, line ignored", 0);
            return nullptr;
        }
        ControlFatal(CE_UNKNOWN_CONTROL);
    }
    return row;
}

void RequireOpenParen() {
    // Looks at the delimiter that ended the control word, not at the cursor, which has already
    // moved past the parenthesis.
    if (Terminator != '(') ControlFatal(CE_OPEN_PAREN);
}

void RequireCloseParen() {
    if (Terminator != ')') ControlFatal(CE_CLOSE_PAREN);
}

// Reads straight from the cursor instead of through ScanWord, which keeps the case, inner blanks
// and balanced parentheses of a file name. On return the closing parenthesis is consumed and
// stands in Terminator.
std::string ReadFileArg() {
    RequireOpenParen();
    SkipBlanks();
    std::string arg;
    if (*ScanCursor == '"') {
        ++ScanCursor;
        while (!IsLineEnd(*ScanCursor)) {
            char c = *ScanCursor++;
            if (c == '"') {
                if (*ScanCursor != '"') break;
                ++ScanCursor;
            }
            arg += c;
        }
        SkipBlanks();
    } else {
        int depth = 0;
        while (!IsLineEnd(*ScanCursor)) {
            char c = *ScanCursor;
            if (c == '(') ++depth;
            // In "a(1).lst)" the first ')' only takes depth from 1 back to 0; the second one meets
            // depth 0 and ends the name.
            if (c == ')' && depth-- == 0) break;
            arg += c;
            ++ScanCursor;
        }
    }
    while (!arg.empty() && (arg.back() == ' ' || arg.back() == '\t')) arg.pop_back();
    // The name is recorded as typed, before a device name such as :LP: is replaced.
    AppendControlText(arg.data(), arg.size());
    if (arg.empty()) ControlFatal(CE_NON_NULL_ARGUMENT);
    if (arg == ":CI:" || arg == ":CO:")
        arg = "CON";
    else if (arg == ":LP:")
        arg = "PRN";
    else if (arg == ":BB:")
        arg = "NUL";
    if (*ScanCursor != ')') ControlFatal(CE_CLOSE_PAREN);
    ++ScanCursor;
    Terminator = ')';
    AppendControlText(") ", 2);
    return arg;
}

std::string OptionalFileArg(const std::string &current) { return Terminator == '(' ? ReadFileArg() : current; }

// Converts CurWord, so a ScanWord must come first. That scan has upper-cased an unquoted 0x1f to
// 0X1F, which is why only 'X' and 'A' to 'F' are tested.
unsigned long ParseNumber() {
    unsigned long long value = 0;
    const char *p = CurWord;
    int base = 10;
    // A bare "0X" is too short for the prefix, is read as decimal and fails at the X.
    if (CurWordLen > 2 && p[0] == '0' && p[1] == 'X') {
        base = 16;
        p += 2;
    }
    if (*p == '\0') ControlFatal(CE_BAD_DIGIT);
    for (; *p; ++p) {
        int digit;
        if (*p >= '0' && *p <= '9')
            digit = *p - '0';
        else if (base == 16 && *p >= 'A' && *p <= 'F')
            digit = *p - 'A' + 10;
        else
            ControlFatal(CE_BAD_DIGIT);
        value = value * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
        if (value > 0xFFFFFFFFull) value = 0x100000000ull; // saturate: out of every range
    }
    return static_cast<unsigned long>(value);
}

// A missing argument and an explicit 0 both return 0; a caller that must tell them apart looks at
// Terminator, which is ')' after an argument.
unsigned long OptionalNumberArg() {
    if (Terminator != '(') return 0;
    ScanWord(false);
    unsigned long v = ParseNumber();
    RequireCloseParen();
    return v;
}

unsigned long RangedNumberArg(unsigned long min, unsigned long max) {
    RequireOpenParen();
    ScanWord(false);
    unsigned long v = ParseNumber();
    // Both bounds are allowed values. The range is checked before the closing parenthesis, so a
    // bad number is reported first.
    if (v < min || v > max) ControlFatal(CE_OUT_OF_RANGE);
    RequireCloseParen();
    return v;
}

// Like ReadFileArg it keeps case and nested parentheses, so a comma in "F(x,y)" does not split the
// item. Unlike ScanWord it accepts an empty item and leaves the decision to the caller.
std::string ReadListItem(bool &more) {
    SkipBlanks();
    std::string item;
    int depth = 0;
    for (;;) {
        char c = *ScanCursor;
        if (IsLineEnd(c)) {
            // The caller's RequireCloseParen then rejects the unclosed list.
            Terminator = '\n';
            more = false;
            break;
        }
        ++ScanCursor;
        if ((c == ',' || c == ';') && depth == 0) {
            Terminator = c;
            more = true;
            break;
        }
        if (c == '(') ++depth;
        if (c == ')' && depth-- == 0) {
            Terminator = ')';
            more = false;
            break;
        }
        // Characters after the 256th are read but dropped.
        if (item.size() < 256) item += c;
    }
    while (!item.empty() && (item.back() == ' ' || item.back() == '\t')) item.pop_back();
    AppendControlText(item.data(), item.size());
    if (Terminator != '\n') AppendControlText(&Terminator, 1);
    if (Terminator == ')') AppendControlText(" ", 1);
    return item;
}

void CheckIdentifier(char first) {
    // An empty word also fails here, as its first character is the NUL.
    if (!(std::isalpha(static_cast<unsigned char>(first)) || first == '_')) ControlFatal(CE_IDENTIFIER_EXPECTED);
}

void CheckGeneralControl() {
    // Rejects the control while the invocation is being scanned.
    if (InvocationFlag) ControlFatal(CE_GENERAL_CONTROL);
}

void ResetControlScanner() {
    ScanCursor = "";
    CurWordLen = 0;
    CurWord[0] = '\0';
    Terminator = '\n';
    std::memset(ControlGiven, 0, sizeof ControlGiven);
    InvocationFlag = PragmaFlag = BeforeFirstToken = LineIgnored = DefineReading = false;
    ControlTextLen = 0;
    ControlText[0] = '\0';
}

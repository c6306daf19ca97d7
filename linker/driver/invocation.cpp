/*
 * Turns the program's arguments, or the command file they name, into the input list, the settings
 * in Ctl and the echo text. ReadInvocation builds one text ending in a line feed and puts it in
 * Scan; ParseInvocation reads the input files from it and ParseControls the controls after them.
 * Both pull tokens through ReadToken, which calls ScanToken and echoes the result. Scan is the
 * shared state: a parser decides by the token and by the delimiter that ended it, so each extra or
 * dropped read shifts everything that follows. Output names are compared with the inputs last,
 * once the controls have settled them.
 */
#include "driver/invocation.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include <algorithm>
#include <vector>

#include "base/messages.h"
#include "base/output_files.h"
#include "driver/control_parser.h"
#include "output_file.h"
#include "paths.h"
#include "tables/core_tables.h"

namespace {

constexpr char kCtrlZ = 26;
constexpr char kDel = 127;
constexpr int kLastBankNumber = 31;

// Characters that end a token: the general set, and the smaller set while a file name is read.
bool IsGeneralDelimiter(char c) {
    // strchr also finds the terminating zero of its set, so '\0' must be excluded first.
    return c != '\0' && (std::strchr(" ;,()=#!~`+-&|[]%{}", c) || c == '\n' || c == '\r' || c == kDel || c == kCtrlZ);
}
bool IsFileNameDelimiter(char c) {
    // Characters such as '-', '+', '~' and '#' are left out here, so MY-FILE.OBJ stays one token
    // as a file name but would be split at '-' by the general set.
    return c != '\0' && (std::strchr(" ;,()[]{}", c) || c == '\n' || c == '\r' || c == kDel || c == kCtrlZ);
}
bool IsDelimiter(char c) { return Scan.fileNameMode ? IsFileNameDelimiter(c) : IsGeneralDelimiter(c); }

// Gives '\0' past the end, so the scanner can look ahead without its own bounds test.
char Peek() { return Scan.position < Scan.text.size() ? Scan.text[Scan.position] : '\0'; }

void AppendTokenChar(char c) {
    // A token that would run past its limit is refused rather than split into two tokens.
    if (Scan.tokenLength == static_cast<int>(kTokenLimit)) FatalError(kFatalTokenTooLong);
    // The token is terminated after every character, so the buffer needs room for kTokenLimit
    // characters plus the zero.
    Scan.token[Scan.tokenLength++] = c;
    Scan.token[Scan.tokenLength] = '\0';
}

void AppendEcho(const char *text, size_t length) {
    // Tested before appending, so the echo text never grows past its limit.
    if (Scan.echo.size() + length > kEchoTextLimit) FatalError(kFatalNoMemory);
    Scan.echo.append(text, length);
}
void AppendEcho(const char *text) { AppendEcho(text, std::strlen(text)); }

// The bank index that the word before '{' selects.
uint8_t ParseBankKeyword(uint8_t lastBank) {
    std::string word = TokenText();
    int index = -1;
    if (word.empty()) {
        // A group without a word takes the index after the last closed group: after BANK3 { }
        // (index 4) it gets 5, and at the start, where lastBank is 0, it gets 1, which is bank 0.
        index = lastBank + 1;
    } else if (strcasecmp(word.c_str(), "COMMON") == 0 || strcasecmp(word.c_str(), "CO") == 0) {
        index = 0;
    } else {
        const char *digits = nullptr;
        if (strncasecmp(word.c_str(), "BANK", 4) == 0)
            digits = word.c_str() + 4;
        else if (word[0] == 'B' || word[0] == 'b')
            digits = word.c_str() + 1;
        // Only one or two digits pass, so atoi cannot overflow. Bank n has index n + 1 because
        // index 0 is the common area: BANK3 and B3 both give 4.
        if (digits && *digits && std::strlen(digits) <= 2 && std::isdigit(digits[0]) &&
            (!digits[1] || std::isdigit(digits[1]))) {
            int n = std::atoi(digits);
            if (n <= kLastBankNumber) index = 1 + n;
        }
    }
    // Catches a word that matched no form, where index is still -1, as well as an unnamed group
    // that would follow the highest bank.
    if (index < 0 || index >= kBankIndexCount) FatalError(kFatalSyntax);
    if (index != 0) BankFlags[index] |= kBankUsedByGroup;
    return static_cast<uint8_t>(index);
}

void ParseControls() {
    bool first = true;
    for (;;) {
        // On entry the token must already hold the first keyword; the loop looks it up before it
        // reads anything.
        if (Scan.tokenLength == 0 && (Scan.delimiter == '\n' || Scan.delimiter == ';')) break;
        const ControlRow *row = FindControl(Scan.token, Scan.tokenLength);
        if (!row) {
            MsgContext.keyword.assign(Scan.token, static_cast<size_t>(Scan.tokenLength));
            FatalError(kFatalInvalidKeyword);
        }
        // TO is accepted only as the first control, directly after the input list.
        if (row->number == kCtlTo && !first) FatalError(kFatalSyntax);
        first = false;
        ParseControl(*row);
        if (Scan.delimiter == '\n' || Scan.position >= Scan.text.size()) break;
        ReadToken();
    }
    // Filled in after the loop, because any control could still change the low bound or give a
    // bank its own start.
    for (int bank = 1; bank < kBankIndexCount; ++bank)
        if (!Ctl.bankStartGiven[bank]) Ctl.bankStart[bank] = Ctl.bankAreaLow;
}

// Comments and line structure of a command file: the text becomes one logical line.
void StripCommandFile(std::string &text) {
    size_t n = text.size();
    // Comments are overwritten with blanks, not removed, so the length and the indexes stay valid.
    // Line feeds survive this pass because they mark where a line comment ends.
    for (size_t i = 0; i < n; ++i) {
        char c = text[i];
        if (c == '\t') {
            text[i] = ' ';
        } else if (c == ';' || (c == '/' && i + 1 < n && text[i + 1] == '/')) {
            for (; i < n && text[i] != '\n'; ++i) text[i] = ' ';
        } else if (c == '/' && i + 1 < n && text[i + 1] == '*') {
            size_t end = text.find("*/", i + 2);
            // A block comment that is never closed runs to the end of the text.
            size_t stop = end == std::string::npos ? n : end + 2;
            for (; i < stop; ++i) text[i] = ' ';
            // The outer loop steps forward again, so without this the character after the comment
            // would be skipped.
            --i;
        }
    }
    // With every '&' gone, ReadContinuationLines finds nothing to continue in a command file and
    // does not prompt.
    for (char &c : text)
        if (c == '&' || c == '\n') c = ' ';
    text += '\n';
}

// The text of an '@' command file; errors end the run with exit code 3 before any listing exists.
std::string ReadCommandFile(const std::string &name) {
    char line[512];
    if (name.empty()) throw CommandFileError{"\n*** ERROR: MISSING ARGUMENT AFTER '@'\n"};
    std::FILE *f = std::fopen(platform::ResolveCaseBlind(name).c_str(), "rb");
    if (!f) {
        std::snprintf(line, sizeof line, "\n*** ERROR: COMMAND-FILE '%s' NOT FOUND\n", name.c_str());
        throw CommandFileError{line};
    }
    std::string raw(kCommandTextSize, '\0');
    size_t got = std::fread(raw.data(), 1, kCommandTextSize, f);
    raw.resize(got);
    if (got == 0) {
        std::fclose(f);
        std::snprintf(line, sizeof line, "\n*** ERROR: COMMAND-FILE '%s' EMPTY\n", name.c_str());
        throw CommandFileError{line};
    }
    if (std::fclose(f) != 0) std::printf("\n*** ERROR: COMMAND-FILE '%s' READ ERROR\n", name.c_str());
    // A carriage return before a line feed belongs to the line end.
    std::string text;
    text.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i)
        if (!(raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n')) text += raw[i];
    // Printed before stripping, so the user sees the file with its comments and lines.
    std::printf("%s\n", text.c_str());
    StripCommandFile(text);
    return text;
}

// '&' on the command line continues it with a line read from the console.
void ReadContinuationLines(std::string &text) {
    size_t i = 0;
    while (i < text.size() && text[i] != '\n') {
        if (text[i] != '&') {
            ++i;
            continue;
        }
        text[i] = ' ';
        // Drops the rest of the line including its line feed; otherwise the loop would stop there
        // and never look for another '&' in the line read next.
        text.erase(i + 1);
        std::fputs(">>", stdout);
        std::fflush(stdout);
        // The room left keeps the whole text, not just the new line, within kCommandTextSize.
        size_t room = kCommandTextSize > text.size() ? kCommandTextSize - text.size() : 0;
        int c;
        while (room > 0 && (c = std::getchar()) != EOF) {
            text += static_cast<char>(c);
            --room;
            if (c == '\n') break;
        }
        ++i;
    }
    // End of input or a full text can leave the last line without its line feed.
    if (text.empty() || text.back() != '\n') text += '\n';
}

// No output may be the same file as an input, nor two outputs the same file. Each name is looked
// up once: a long input list is not searched again for every output.
void CheckOutputNames() {
    // Each output with the use the report names.
    struct Output {
        const std::string *name;
        const char *use;
    };
    std::vector<Output> outputs;
    // Names accepted by IsNullName or IsConsoleName stay out of the comparison, so outputs may
    // share them.
    if (!IsNullName(Ctl.outputName)) outputs.push_back({&Ctl.outputName, "OUTPUT FILE"});
    if (!Ctl.noPrint && !IsConsoleName(Ctl.listingName) && !IsNullName(Ctl.listingName))
        outputs.push_back({&Ctl.listingName, "LISTING FILE"});
    if (!Ctl.regFileName.empty()) outputs.push_back({&Ctl.regFileName, "REGISTER FILE"});
    if (!Ctl.gdFileName.empty()) outputs.push_back({&Ctl.gdFileName, "GDFILE"});
    auto conflict = [](const std::string &name, const std::string &uses) {
        MsgContext.currentName = name;
        MsgContext.fileUses = uses;
        FatalError(kFatalConflictingFile);
    };
    std::vector<platform::FileIdentity> outputIds;
    // outputIds runs parallel to outputs: the same index means the same file in both.
    for (const Output &o : outputs) outputIds.push_back(platform::IdentifyFile(*o.name));
    for (const InputFileRec *f = Core.inputFiles; f; f = f->next) {
        platform::FileIdentity input = platform::IdentifyFile(f->name);
        for (size_t i = 0; i < outputs.size(); ++i)
            if (platform::SameFile(outputIds[i], input))
                conflict(f->name, std::string("INPUT FILE AND ") + outputs[i].use);
    }
    for (size_t i = 0; i < outputs.size(); ++i) {
        for (size_t j = i + 1; j < outputs.size(); ++j) {
            if (platform::SameFile(outputIds[i], outputIds[j]))
                conflict(*outputs[j].name, std::string(outputs[i].use) + " AND " + outputs[j].use);
        }
    }
}

} // namespace

std::string TokenText() { return std::string(Scan.token, static_cast<size_t>(Scan.tokenLength)); }

// Quotes are handled first, then parenthesis mode, then ordinary delimiters. The position ends up
// after the delimiter, except at the end of the text or at a line end inside quotes or parenthesis
// mode, where it stays so that the next call meets the end again.
void ScanToken() {
    Scan.tokenLength = 0;
    Scan.token[0] = '\0';
    while (Peek() == ' ' || Peek() == '\t') ++Scan.position;
    char quote = 0;
    int depth = 0;
    for (;;) {
        char c = Peek();
        if (c == '\0') { // the end of the text ends the token like a line feed
            Scan.delimiter = '\n';
            return;
        }
        if (c == '\r') c = '\n';
        if (quote) {
            if (c == '\n') {
                Scan.delimiter = '\n';
                return;
            }
            ++Scan.position;
            if (c == quote) {
                // A doubled quote stands for one quote character: 'IT''S' gives IT'S. Quoted text
                // keeps its case and may hold delimiters.
                if (Peek() != quote) {
                    quote = 0;
                    continue;
                }
                ++Scan.position;
            }
            AppendTokenChar(c);
            continue;
        }
        if (c == '\'' || c == '"') {
            quote = c;
            ++Scan.position;
            continue;
        }
        // Takes everything up to the matching ')' as one token. With depth counting the inner
        // pair, (A(1).OBJ) gives A(1).OBJ.
        if (Scan.parenMode) {
            if (c == '\n') {
                Scan.delimiter = '\n';
                return;
            }
            ++Scan.position;
            if (c == ')' && depth == 0) {
                Scan.delimiter = ')';
                return;
            }
            if (c == '(') ++depth;
            if (c == ')') --depth;
            AppendTokenChar(c);
            continue;
        }
        ++Scan.position;
        if (IsDelimiter(c)) {
            // Blanks before another delimiter are swallowed and that delimiter is reported
            // instead: in "A , B" the token A ends with ',', not with a blank followed by an empty
            // token.
            if (c == ' ') {
                while (Peek() == ' ' || Peek() == '\t') ++Scan.position;
                char next = Peek() == '\r' ? '\n' : Peek();
                if (IsDelimiter(next)) {
                    ++Scan.position;
                    c = next;
                }
            }
            Scan.delimiter = c;
            return;
        }
        // Keywords and names are upper case; file names keep the spelling the user gave.
        AppendTokenChar(Scan.fileNameMode ? c : static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    }
}

void ReadToken() {
    ScanToken();
    if (Scan.delimiter == kCtrlZ) Scan.delimiter = '\n';
    // Remembered even when nothing is echoed, since a token after ')' or '}' needs a blank before
    // it. A(B)C is echoed as A (B) C.
    char previous = Scan.lastEchoDelimiter;
    Scan.lastEchoDelimiter = Scan.delimiter;
    if (Scan.tokenLength == 0 && Scan.delimiter == '\n') return;
    if (Scan.tokenLength > 0 && (previous == ')' || previous == '}')) AppendEcho(" ");
    AppendEcho(Scan.token, static_cast<size_t>(Scan.tokenLength));
    char d = Scan.delimiter;
    char text[4] = {d, '\0'};
    switch (d) {
    case '\n': return;
    case '!':
    case '~': text[0] = ' ', text[1] = d, text[2] = ' ', text[3] = '\0'; break;
    case '(':
    case '{': text[0] = ' ', text[1] = d, text[2] = '\0'; break;
    case ',': text[1] = ' ', text[2] = '\0'; break;
    default: break;
    }
    AppendEcho(text);
}

void ReadFileName() {
    Scan.fileNameMode = true;
    ReadToken();
    Scan.fileNameMode = false;
}

void ExpectOpenParen() {
    if (Scan.delimiter != '(') FatalError(kFatalSyntax);
}
void ExpectCloseParen() {
    if (Scan.delimiter != ')') FatalError(kFatalSyntax);
}
void ExpectEndOfControl() {
    if (Scan.delimiter != ' ' && Scan.delimiter != '\n') FatalError(kFatalSyntax);
}

std::string MapDeviceName(const std::string &name) {
    if (name.empty()) FatalError(kFatalSyntax);
    if (name == ":CI:" || name == ":CO:") return "CON";
    if (name == ":LP:") return "PRN";
    if (name == ":BB:") return "NUL";
    // LPT1: becomes LPT1, while a lone ':' becomes empty and is refused by CheckFileName.
    if (name.back() == ':') return name.substr(0, name.size() - 1);
    return name;
}

// The token as a file name: device names mapped; the result replaces the token.
void CheckFileName() {
    std::string name = MapDeviceName(TokenText());
    if (name.empty()) FatalError(kFatalInvalidFilename);
    // No mapping lengthens a name, so the result fits where the token stood; the extra byte copies
    // the terminator.
    std::memcpy(Scan.token, name.c_str(), name.size() + 1);
    Scan.tokenLength = static_cast<int>(name.size());
}

std::string ParseParenFileName() {
    ExpectOpenParen();
    // Both modes hold for this one token only; left on, they would make the scanner misread the
    // next keyword.
    Scan.fileNameMode = Scan.parenMode = true;
    ReadToken();
    Scan.fileNameMode = Scan.parenMode = false;
    CheckFileName();
    ExpectCloseParen();
    return TokenText();
}

// Expects upper-case letters, as ScanToken delivers them outside quotes and the file name modes.
// The 0X prefix is tested before the suffix, so 0X1B is 27 and not a binary number; 20H is 32, 17Q
// is 15 and 101B is 5.
uint32_t ParseNumber() {
    const char *digits = Scan.token;
    int count = Scan.tokenLength;
    unsigned base = 10;
    if (count >= 3 && digits[0] == '0' && digits[1] == 'X') {
        base = 16, digits += 2, count -= 2;
    } else if (count > 0) {
        switch (digits[count - 1]) {
        case 'H': base = 16, --count; break;
        case 'D': base = 10, --count; break;
        case 'Q':
        case 'O': base = 8, --count; break;
        case 'B': base = 2, --count; break;
        default: break;
        }
    }
    // A suffix without digits, such as H alone, ends here.
    if (count <= 0) FatalError(kFatalInvalidConstant);
    uint32_t value = 0;
    for (int i = 0; i < count; ++i) {
        char c = digits[i];
        unsigned digit = c >= '0' && c <= '9' ? unsigned(c - '0') : c >= 'A' && c <= 'Z' ? unsigned(c - 'A' + 10) : 99;
        if (digit >= base) FatalError(kFatalInvalidConstant);
        // Tested before each further digit: the largest value let through, 0x0FFFFFFE, times 16
        // plus 15 still fits in 32 bits.
        if (value >= 0x0FFFFFFF) FatalError(kFatalConstantTooLarge);
        value = value * base + digit;
    }
    return value;
}

uint32_t ParseParenNumber(uint32_t low, uint32_t high) {
    ExpectOpenParen();
    ReadToken();
    uint32_t value = ParseNumber();
    // Both bounds are allowed values.
    if (value < low || value > high) FatalError(kFatalOutOfRange);
    ExpectCloseParen();
    return value;
}

namespace {
// Only upper-case letters count, so a lower-case letter kept by quotes makes a name invalid.
bool IsNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '@' || c == '?' || c == '_' || c == '"';
}
// Checks the token as a name; with `allowStar` one '*' may stand anywhere. Returns whether it had one.
bool CheckNameChars(bool allowStar) {
    if (Scan.tokenLength == 0) FatalError(kFatalItemMissing);
    if (Scan.token[0] >= '0' && Scan.token[0] <= '9') FatalError(kFatalInvalidName);
    bool star = false;
    for (int i = 0; i < Scan.tokenLength; ++i) {
        char c = Scan.token[i];
        // A second '*' falls through to the character test and is refused: A*B passes, A** does
        // not.
        if (c == '*' && allowStar && !star) {
            star = true;
        } else if (!IsNameChar(c)) {
            FatalError(kFatalInvalidName);
        }
    }
    return star;
}
} // namespace

void CheckName() { CheckNameChars(false); }
bool CheckSegmentName() { return CheckNameChars(true); }

std::string MakeDefaultName(const std::string &name, const char *extension) {
    size_t componentStart = name.find_last_of("/\\");
    componentStart = componentStart == std::string::npos ? 0 : componentStart + 1;
    size_t dot = name.rfind('.');
    std::string result = name;
    // The dot must lie in the last path component and not at its start, so DIR.X/PROG and .OBJ
    // keep their text. SRC/MAIN.OBJ with M51 gives SRC/MAIN.M51.
    if (dot != std::string::npos && dot > componentStart) result.erase(dot);
    if (*extension) result = result + "." + extension;
    if (result.size() > kMaxNameLength) FatalError(kFatalTokenTooLong);
    return result;
}

// Each pass reads one input file, with an optional bank group around it and an optional module
// list after it. A line end returns without controls; every break leaves the first control's
// keyword in the token for ParseControls.
void ParseInvocation() {
    bool inBraces = false;
    uint8_t currentBank = 0, lastBank = 0;
    bool first = true;
    // Reads on past '}': a token found there is the first control keyword, while an empty one
    // leaves its delimiter to decide how the list goes on.
    auto closeBraces = [&] {
        if (!inBraces) FatalError(kFatalSyntax);
        lastBank = currentBank;
        inBraces = false;
        currentBank = 0;
        ReadToken();
    };
    for (;;) {
        ReadFileName();
        if (Scan.delimiter == '{') {
            if (inBraces) FatalError(kFatalSyntax);
            // The word before '{' was read in file name mode and keeps its case, hence the
            // case-blind comparisons there. The group's first file comes with the next read.
            currentBank = ParseBankKeyword(lastBank);
            inBraces = true;
            Ctl.banking = true;
            ReadFileName();
        }
        CheckFileName();
        AddInputFile(Scan.token, static_cast<size_t>(Scan.tokenLength), currentBank);
        if (first) {
            // The defaults come from the first input file: MAIN.OBJ gives MAIN and MAIN.M51.
            // Controls are parsed later and can still replace them.
            Ctl.outputName = MakeDefaultName(TokenText(), "");
            Ctl.listingName = MakeDefaultName(Ctl.outputName, "M51");
            first = false;
        }
        if (Scan.delimiter == '}') {
            closeBraces();
            if (Scan.tokenLength > 0) break;
        } else if (Scan.delimiter == '(') {
            // At least one module name is required, as CheckName refuses the empty token of "()".
            do {
                ReadToken();
                CheckName();
                AddModuleName(Scan.token, static_cast<size_t>(Scan.tokenLength));
            } while (Scan.delimiter == ',');
            ExpectCloseParen();
            ReadToken();
            if (Scan.tokenLength > 0) break;
            if (Scan.delimiter == '}') {
                closeBraces();
                if (Scan.tokenLength > 0) break;
            }
        }
        if (Scan.delimiter == ',') continue;
        if (Scan.delimiter == '\n' || Scan.delimiter == ';') {
            if (inBraces) FatalError(kFatalSyntax);
            return;
        }
        if (Scan.tokenLength == 0 && static_cast<unsigned char>(Scan.delimiter) > ' ') FatalError(kFatalItemMissing);
        // The list ended at a blank. This read uses the general mode, so the keyword arrives in
        // upper case.
        ReadToken();
        break;
    }
    if (inBraces) FatalError(kFatalSyntax);
    ParseControls();
}

void ReadInvocation(int argc, char **argv) {
    std::string program = argc > 0 ? argv[0] : "fennic";
    Scan.echo.clear();
    AppendEcho(program.c_str());
    AppendEcho(" ");
    ProgramName = platform::BaseName(program);
    // find gives npos when there is no dot, and erase would throw on it; the minimum turns that
    // case into erasing nothing.
    ProgramName.erase(std::min(ProgramName.find('.'), ProgramName.size()));
    for (char &c : ProgramName) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));

    std::string text;
    for (int i = 1; i < argc; ++i) {
        text += argv[i];
        text += ' ';
        if (text.size() > kCommandTextSize) FatalError(kFatalNoMemory);
    }
    // Kept before the line feed is added and before a command file replaces the text.
    ArgumentText = text;
    text += '\n';
    size_t start = text.find_first_not_of(" \t");
    if (start != std::string::npos && text[start] == '@') {
        // A lone '@' gives an empty name, which ReadCommandFile reports as a missing argument.
        CommandFileName = argc > 1 ? std::string(argv[1]).substr(std::string(argv[1]).find('@') + 1) : "";
        text = ReadCommandFile(CommandFileName);
    }
    ReadContinuationLines(text);
    Scan.text = std::move(text);
    Scan.position = 0;
    ParseInvocation();
    Scan.text.clear();
    Scan.text.shrink_to_fit();
    CheckOutputNames();
}

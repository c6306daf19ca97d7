/*
 * Turns the expanded source lines into tokens, one for each call of NextToken. ReadChar fetches
 * characters from ExpandedLine and asks ReadExpandedLine for more when the line is used up;
 * CurrentChar stays one character ahead of the token already read. NextToken picks a routine by
 * the first character, which leaves the token's value in TokenValue and its spelling in TokenText.
 * TypedefNameFlag and TagNameNext carry context between tokens, because a typedef name reads as a
 * type or as a plain identifier depending on what came before. InitKeywords has to run before
 * names are read, or keywords come out as identifiers.
 */
#include "parser/lexer.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/arena.h"
#include "base/browse.h"
#include "base/diagnostics.h"
#include "base/listing.h"
#include "base/source_chars.h"
#include "controls/control_scanner.h"
#include "expressions/expr_nodes.h"
#include "parser/expanded_reader.h"
#include "symbols/open_function.h"
#include "symbols/symbol_table.h"
#include "symbols/types.h"
#include "target/core.h"
#include "triples/triple_store.h"

// The member that counts depends on the token returned: expr for a constant, string for a string
// literal, name for an identifier, type for a typedef name. Other tokens leave the old contents in
// place, so read it only after one of these.
TokenValueRec TokenValue;
char TokenText[kTokenTextSize + 1];
uint16_t TokenLine = 0;
// True lets a typedef name read as a type. Using one clears it, so in "T T;" the first T is the
// type and the second the identifier being declared.
bool TypedefNameFlag = true;
// A request that the next token's line become Func.statementLine. NextToken carries it out and
// clears it.
bool StatementLatch = false;
// Text following __asm on its line, set when TOK_ASM is returned. It points into POOL_FUNCTION
// memory, so it must not be used after that pool is released.
const char *AsmText = "";

namespace {

// The name just after "struct", "union" or "enum" is a tag: it never reads as a typedef name, and
// an identifier after it declares a name (struct S x; with x a typedef name outside).
bool TagNameNext = false;

struct KeywordEntry {
    KeywordEntry *next;
    const char *text;
    int token;
};

// Rows with standard false are dialect words, which InitKeywords enters only when Opt.extend is
// set.
struct KeywordRow {
    const char *text;
    int token;
    bool standard;
};

// Name tests some of these codes by number: 282 to 293 and 318 are the type keywords after which a
// typedef name is declared anew. Renumbering a row means checking that test and the order of
// TokenNames. Two spellings may share a code, as _syscall_ and _system_ do.
const KeywordRow KeywordTable[kKeywordCount] = {
    {"auto", 294, true},      {"break", 303, true},      {"case", 311, true},        {"char", 283, true},
    {"continue", 304, true},  {"default", 312, true},    {"do", 308, true},          {"double", 285, true},
    {"else", 306, true},      {"enum", 293, true},       {"extern", 295, true},      {"float", 286, true},
    {"for", 307, true},       {"goto", 300, true},       {"if", 305, true},          {"int", 282, true},
    {"long", 284, true},      {"register", 296, true},   {"return", 301, true},      {"short", 287, true},
    {"signed", 292, true},    {"sizeof", 302, true},     {"static", 297, true},      {"struct", 289, true},
    {"switch", 310, true},    {"typedef", 299, true},    {"union", 290, true},       {"unsigned", 291, true},
    {"void", 288, true},      {"while", 309, true},      {"const", 316, true},       {"volatile", 317, true},
    {"alien", 298, false},    {"interrupt", 314, false}, {"using", 315, false},      {"bit", 318, false},
    {"sbit", 319, false},     {"sfr", 320, false},       {"xdata", 321, false},      {"idata", 322, false},
    {"pdata", 323, false},    {"data", 324, false},      {"code", 325, false},       {"sfr16", 326, false},
    {"small", 327, false},    {"compact", 328, false},   {"large", 329, false},      {"reentrant", 330, false},
    {"bdata", 331, false},    {"_task_", 332, false},    {"_priority_", 333, false}, {"_at_", 334, false},
    {"__asm", 335, false},    {"far", 337, false},       {"_syscall_", 338, false},  {"_acc_", 339, false},
    {"_system_", 338, false},
};

// Display texts of tokens 257..338 (336 unused).
const char *const TokenNames[] = {
    "const",  "string",    "<id>",     "<type-id>", "->",         "<<",     ">>",       ">=",          "<=",
    "==",     "!=",        "&&",       "||",        "++",         "--",     "*=",       "/=",          "<<=",
    ">>=",    "+=",        "-=",       "%=",        "&=",         "^=",     "|=",       "int",         "char",
    "long",   "double",    "float",    "short",     "void",       "struct", "union",    "unsigned",    "signed",
    "enum",   "auto",      "extern",   "register",  "static",     "alien",  "typedef",  "goto",        "return",
    "sizeof", "break",     "continue", "if",        "else",       "for",    "do",       "while",       "switch",
    "case",   "default",   "...",      "interrupt", "using",      "const",  "volatile", "bit",         "sbit",
    "sfr",    "xdata",     "idata",    "pdata",     "data",       "code",   "sfr16",    "small",       "compact",
    "large",  "reentrant", "bdata",    "_task_",    "_priority_", "_at_",   "__asm",    "<token 336>", "hdata",
    "-"};

struct OperatorRow {
    const char *text;
    int token;
};
// Longest first within each leading character.
const OperatorRow Operators[] = {
    {"<<=", 274}, {">>=", 275}, {"->", 261}, {"<<", 262}, {">>", 263}, {">=", 264}, {"<=", 265},
    {"==", 266},  {"!=", 267},  {"&&", 268}, {"||", 269}, {"++", 270}, {"--", 271}, {"*=", 272},
    {"/=", 273},  {"+=", 276},  {"-=", 277}, {"%=", 278}, {"&=", 279}, {"^=", 280}, {"|=", 281},
};

// Heads of the chains, indexed by KeywordBucket. The entries live in POOL_PASS, so the table has
// to be rebuilt by InitKeywords once that pool is released.
KeywordEntry *KeywordHash[kKeywordBuckets];

// Index of the next unread character, so after a read CurrentChar stands at Pos - 1. PeekNext,
// Name and the three-character operator test rely on this.
size_t Pos = 0;
size_t Len = 0;
// Stays set once the input has ended, so further reads answer 0 without calling ReadExpandedLine
// again.
bool AtEnd = false;
int CurrentChar = ' '; // current character (0 at end of input)
bool FirstToken = true;
size_t TextLen = 0;

// The characters are summed as signed values, so bytes above 127 can make the sum and its
// remainder negative; the last step brings the index back into 0 to kKeywordBuckets - 1.
unsigned KeywordBucket(const char *text, size_t length) {
    int sum = 0;
    for (size_t i = 0; i < length; ++i) sum += static_cast<signed char>(text[i]);
    int h = sum % kKeywordBuckets;
    return static_cast<unsigned>(h < 0 ? h + kKeywordBuckets : h);
}

// Next character of the input; `raw` takes every byte (inside constants).
int ReadChar(bool raw) {
    for (;;) {
        // The loop refills as often as needed, so an empty expanded line is passed over and not
        // taken for the end of the input.
        if (Pos >= Len) {
            if (AtEnd) return 0;
            ReadExpandedLine();
            if (EndOfInput) {
                AtEnd = true;
                return 0;
            }
            Pos = 0;
            Len = ExpandedLineLen;
            // A line of an asm block is a statement of its own line.
            if (AsmStatementLine) StatementLatch = true;
            continue;
        }
        unsigned char c = static_cast<unsigned char>(ExpandedLine[Pos++]);
        if (c == '\r') continue;
        // Outside constants, control characters other than tab and newline, and bytes from 0x7F
        // up, are reported and skipped. Inside quotes such bytes are data, so the callers there
        // pass raw.
        if (!raw && ((c < ' ' && c != '\t' && c != '\n') || c >= 0x7F)) {
            char text[64];
            std::snprintf(text, sizeof text, "unprintable character 0x%02X skipped", c);
            ReportError(100, text);
            continue;
        }
        return c;
    }
}

void NextChar(bool raw = false) { CurrentChar = ReadChar(raw); }
// The character after the current one, without consuming anything (0 at a line end).
int PeekNext() { return Pos < Len ? static_cast<unsigned char>(ExpandedLine[Pos]) : 0; }
int Upper(int c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }
bool IsHexDigit(int c) { return IsDigit(c) || (Upper(c) >= 'A' && Upper(c) <= 'F'); }
// Needs a character that IsHexDigit accepts: 'b' becomes 'B' - 'A' + 10 = 11.
int HexValue(int c) { return IsDigit(c) ? c - '0' : Upper(c) - 'A' + 10; }

void TextStart(int c) {
    TokenText[0] = static_cast<char>(c);
    TokenText[1] = '\0';
    TextLen = 1;
}

// Characters past kTokenTextSize are dropped from the spelling. The value is not affected, since
// the number and string routines collect their own text.
void TextAdd(int c) {
    if (TextLen < kTokenTextSize) {
        TokenText[TextLen++] = static_cast<char>(c);
        TokenText[TextLen] = '\0';
    }
}

void TextSet(const char *text) {
    std::snprintf(TokenText, sizeof TokenText, "%s", text);
    TextLen = std::strlen(TokenText);
}

// Asked at each lookup and not when the table is built, so the answer follows the current target
// core. As the test is on the token code, _system_ is available exactly when _syscall_ is.
bool KeywordAvailable(const char *text, int token) {
    if (token == TOK_FAR) return TargetCore().ExtendedAddressing();
    if (token == TOK_SYSCALL) return TargetCore().HasSyscall();
    if (token == TOK_ACC) return TargetCore().Mx51p();
    (void)text;
    return true;
}

// Escape sequence after a backslash (current character is the one after it). Answers the value,
// or -1 for an invalid escape.
long ReadEscape() {
    // Kept because the default case consumes the character before returning it; this is how \\, \'
    // and \" yield themselves.
    int c = CurrentChar;
    switch (c) {
    case 'a': NextChar(true); return 7;
    case 'b': NextChar(true); return 8;
    case 'f': NextChar(true); return 12;
    case 'n': NextChar(true); return 10;
    case 'r': NextChar(true); return 13;
    case 't': NextChar(true); return 9;
    case 'v': NextChar(true); return 11;
    case '\n':
    case 0: return -1;
    default: break;
    }
    if (c >= '0' && c <= '7') {
        long v = 0;
        // At most three octal digits are taken, so the result can reach 511 (\777). The callers
        // deal with values over 255.
        for (int i = 0; i < 3 && CurrentChar >= '0' && CurrentChar <= '7'; ++i) {
            v = v * 8 + (CurrentChar - '0');
            NextChar(true);
        }
        return v;
    }
    // The digit is not consumed. CharConstant treats this as an error, while StringLiteral goes on
    // and reads the digit as an ordinary character.
    if (c == '8' || c == '9') return -1;
    if (c == 'x' || c == 'X') {
        NextChar(true);
        if (!IsHexDigit(CurrentChar)) {
            ReportError(281, "illegal hex constant");
            return -1;
        }
        long v = 0;
        // Takes up to three hex digits, so \x123 gives 1*256 + 2*16 + 3 = 291.
        for (int i = 0; i < 3 && IsHexDigit(CurrentChar); ++i) {
            v = v * 16 + HexValue(CurrentChar);
            NextChar(true);
        }
        return v;
    }
    NextChar(true);
    return c;
}

// Picks the smallest type that fits, with int 16 bits wide. Decimal 40000 exceeds 0x7FFF and
// becomes long, but 0x9C40, the same value, becomes unsigned int because hex and octal may use
// that type. 40000U is unsigned int, 70000U unsigned long, and 3000000000 unsigned long even
// without a suffix.
ExprNode *IntegerConstant(uint32_t value, bool octalOrHex, bool u, bool l) {
    TypeRec *type;
    if (u && l)
        type = ULongType;
    else if (u)
        type = value <= 0xFFFF ? UIntType : ULongType;
    else if (l)
        type = value < 0x80000000u ? LongType : ULongType;
    else if (value <= 0x7FFF)
        type = IntType;
    else if (octalOrHex && value <= 0xFFFF)
        type = UIntType;
    else
        type = value < 0x80000000u ? LongType : ULongType;
    if (type == IntType || type == UIntType) value &= 0xFFFF;
    return MakeConstNode(value, type);
}

// Text of a number being read (digits beyond the buffer are read and dropped).
struct NumberText {
    char chars[kTokenTextSize + 1];
    size_t length = 0;
    void Add(int c) {
        if (length < kTokenTextSize) chars[length++] = static_cast<char>(c);
        chars[length] = '\0';
    }
    NumberText &operator+=(int c) {
        Add(c);
        return *this;
    }
    const char *c_str() const { return chars; }
    size_t size() const { return length; }
    char operator[](size_t i) const { return chars[i]; }
};

NumberText MakeText(const char *start) {
    NumberText t;
    // The array has no initialiser, so an empty start text needs its terminator set here; Add
    // would not run for it.
    t.chars[0] = '\0';
    for (const char *p = start; *p; ++p) t.Add(*p);
    return t;
}

// Floating constant; `text` holds the digits read so far, the current character continues it.
int FloatConstant(NumberText text) {
    if (CurrentChar == '.') {
        text += '.';
        TextAdd('.');
        NextChar();
        while (IsDigit(CurrentChar)) {
            text += CurrentChar;
            TextAdd(CurrentChar);
            NextChar();
        }
    }
    bool bad = false;
    if (Upper(CurrentChar) == 'E') {
        text += 'e';
        TextAdd(CurrentChar);
        NextChar();
        if (CurrentChar == '+' || CurrentChar == '-') {
            text += CurrentChar;
            TextAdd(CurrentChar);
            NextChar();
        }
        // An exponent needs at least one digit: 1e+ is reported, and the constant becomes 1.0 so
        // that parsing can go on.
        if (!IsDigit(CurrentChar)) bad = true;
        while (IsDigit(CurrentChar)) {
            text += CurrentChar;
            TextAdd(CurrentChar);
            NextChar();
        }
    }
    double d = 1.0;
    if (bad) {
        ReportError(281, "illegal floating point constant");
    } else {
        errno = 0;
        d = std::strtod(text.c_str(), nullptr);
        // ERANGE covers overflow as well as underflow, and the DBL_MIN test catches subnormal
        // results where errno was not set. All are reported, with 1.0 put in their place.
        if (errno == ERANGE || std::isinf(d) || (d != 0.0 && std::fabs(d) < DBL_MIN)) {
            ReportError(278, "constant too big");
            d = 1.0;
        }
    }
    // A suffix F or L is accepted; float and double are the same 32-bit type.
    if (Upper(CurrentChar) == 'F' || Upper(CurrentChar) == 'L') {
        TextAdd(CurrentChar);
        NextChar();
    }
    float f = static_cast<float>(d);
    uint32_t bits;
    // The node holds the bits of the 32-bit float, not a converted integer: 1.0 is stored as
    // 0x3F800000.
    std::memcpy(&bits, &f, sizeof bits);
    TokenValue.expr = MakeConstNode(bits, FloatType);
    return TOK_CONSTANT;
}

int Number() {
    uint32_t value = 0;
    bool octalOrHex = false;
    NumberText digits = MakeText("");
    if (CurrentChar == '0') {
        NextChar();
        if (Upper(CurrentChar) == 'X') {
            TextAdd(CurrentChar);
            NextChar();
            octalOrHex = true;
            if (!IsHexDigit(CurrentChar)) {
                ReportError(281, "illegal hex constant");
                TokenValue.expr = MakeConstNode(0, IntType);
                return TOK_CONSTANT;
            }
            while (IsHexDigit(CurrentChar)) {
                value = value * 16 + static_cast<uint32_t>(HexValue(CurrentChar));
                TextAdd(CurrentChar);
                NextChar();
            }
        } else {
            // The digits are only collected at first, because 08.5 is a valid floating constant.
            // Whether 8 and 9 are illegal is known once no '.' or exponent follows.
            digits = MakeText("0");
            while (IsDigit(CurrentChar)) {
                digits += CurrentChar;
                TextAdd(CurrentChar);
                NextChar();
            }
            if (CurrentChar == '.' || Upper(CurrentChar) == 'E') return FloatConstant(digits);
            octalOrHex = true;
            bool reported = false;
            // Starts after the leading 0: 017 gives 1*8 + 7 = 15. A digit 8 or 9 is reported once
            // for the constant, however many there are. A lone 0 skips the loop and stays 0.
            for (size_t i = 1; i < digits.size(); ++i) {
                int d = digits[i] - '0';
                if (d > 7 && !reported) {
                    ReportError(251, "illegal octal digit");
                    reported = true;
                }
                value = value * 8 + static_cast<uint32_t>(d);
            }
        }
    } else {
        while (IsDigit(CurrentChar)) {
            digits += CurrentChar;
            value = value * 10 + static_cast<uint32_t>(CurrentChar - '0');
            NextChar();
            // TextStart has already stored the first digit, so the digit added is the one just
            // reached: for 123, '1' is there beforehand and the loop adds '2' and '3'.
            if (IsDigit(CurrentChar)) TextAdd(CurrentChar);
        }
        if (CurrentChar == '.' || Upper(CurrentChar) == 'E') return FloatConstant(digits);
    }
    bool u = false, l = false;
    // U and L are accepted in either order and case, once each. A repeated letter ends the suffix
    // and is left as the start of the next token.
    while (Upper(CurrentChar) == 'U' || Upper(CurrentChar) == 'L') {
        if (Upper(CurrentChar) == 'U') {
            if (u) break;
            u = true;
        } else {
            if (l) break;
            l = true;
        }
        TextAdd(CurrentChar);
        NextChar();
    }
    TokenValue.expr = IntegerConstant(value, octalOrHex, u, l);
    return TOK_CONSTANT;
}

// Entered with the opening quote as CurrentChar. Exactly one character or escape must stand before
// the closing quote, so both '' and 'ab' are errors that yield the constant 0.
int CharConstant() {
    NextChar(true);
    long value = -1;
    bool bad = false;
    if (CurrentChar == '\\') {
        TextAdd(CurrentChar);
        NextChar(true);
        if (CurrentChar != '\n' && CurrentChar != 0) TextAdd(CurrentChar);
        value = ReadEscape();
        if (value < 0) bad = true;
    } else if (CurrentChar == '\n' || CurrentChar == 0 || CurrentChar == '\'') {
        bad = true;
    } else {
        value = CurrentChar;
        TextAdd(CurrentChar);
        NextChar(true);
    }
    if (!bad && CurrentChar != '\'') bad = true;
    if (bad) {
        ReportNameError(101, TokenText, "invalid character constant");
        // Resynchronise after the closing quote, or at the line end.
        while (CurrentChar != '\'' && CurrentChar != '\n' && CurrentChar != 0) NextChar(true);
        // A line end is left unread, so an unclosed constant does not swallow the following line.
        if (CurrentChar == '\'') NextChar();
        TokenValue.expr = MakeConstNode(0, UCharType);
        return TOK_CONSTANT;
    }
    TextAdd('\'');
    NextChar();
    // 'A' is an unsigned char constant with value 65, while an escape above 255, such as '\x123'
    // with value 291, becomes an int.
    TokenValue.expr = MakeConstNode(static_cast<uint32_t>(value), value <= 255 ? UCharType : IntType);
    return TOK_CONSTANT;
}

void SkipWhiteSpace() {
    while (CurrentChar == ' ' || CurrentChar == '\t' || CurrentChar == '\n') NextChar();
}

// Joins adjacent literals into one token: after a closing quote, white space and line ends are
// skipped, and another quote starts the next piece. The length limit applies to the joined text.
int StringLiteral() {
    std::string text;
    for (;;) {
        // Current character is the opening quote.
        bool tooLong = false;
        NextChar(true);
        for (;;) {
            if (CurrentChar == '"') {
                NextChar();
                break;
            }
            if (CurrentChar == '\n' || CurrentChar == 0) {
                ReportNameError(103, "<string>", "unclosed string");
                break;
            }
            long v;
            if (CurrentChar == '\\') {
                NextChar(true);
                if (CurrentChar == '\n') { // a backslash before the line break continues the literal
                    NextChar(true);
                    continue;
                }
                v = ReadEscape();
                // Nothing is stored for an invalid escape. The loop resumes at the character
                // ReadEscape stopped on, and a line end found there is reported as an unclosed
                // string.
                if (v < 0) continue;
                if (v > 255) {
                    ReportError(250, "'\\esc': value exceeds 255");
                    v &= 0xFF;
                }
            } else {
                v = CurrentChar;
                NextChar(true);
            }
            // Characters past the limit are still read, so that the closing quote is found, but
            // they are dropped with one error for each literal piece.
            if (text.size() < kMaxStringLength)
                text += static_cast<char>(v);
            else if (!tooLong) {
                ReportNameError(102, "<string>", "string too long");
                tooLong = true;
            }
        }
        SkipWhiteSpace();
        if (CurrentChar != '"') break;
    }
    // The block starts with a two-byte count, low byte first, which is one more than the number of
    // characters: "ab" gives count 3. The length must come from it and not from strlen, because \0
    // may stand inside the text.
    size_t count = text.size() + 1;
    char *block = static_cast<char *>(ArenaAlloc(count + 2, POOL_NAMES));
    block[0] = static_cast<char>(count & 0xFF);
    block[1] = static_cast<char>((count >> 8) & 0xFF);
    std::memcpy(block + 2, text.data(), text.size());
    TokenValue.string = block;
    TextSet("<string>");
    return TOK_STRING;
}

// Whether only blanks stand before `pos` on the current line.
bool FirstOnLine(size_t pos) {
    for (size_t i = 0; i < pos && i < Len; ++i)
        if (ExpandedLine[i] != ' ' && ExpandedLine[i] != '\t') return false;
    return true;
}

// Reads a word and decides between keyword, typedef name and identifier, in that order. tagName
// says that struct, union or enum came just before, which rules out a typedef name.
int Name(bool tagName) {
    char name[kMaxIdentifierLength + 1];
    size_t n = 0;
    const size_t start = Pos - 1; // where the name begins on the current line
    TokenLine = CurLine;
    while (IsIdentChar(CurrentChar)) {
        // Longer names are read to the end but cut at kMaxIdentifierLength, so two names that
        // differ only beyond it are the same name.
        if (n < kMaxIdentifierLength) name[n++] = static_cast<char>(CurrentChar);
        NextChar();
    }
    name[n] = '\0';
    TextSet(name);
    int keyword = LookupKeyword(name, n);
    if (keyword == TOK_ASM && !(InFunctionBody && FirstOnLine(start))) {
        // An __asm line is a statement of its own line in a function body; elsewhere the word
        // would swallow the C text after it.
        ReportError(141, "syntax error near '__asm'");
        // The word itself is dropped after the error, and the text after it is read as ordinary C.
        return NextToken();
    }
    if (keyword == TOK_ASM) {
        // The rest of the line is assembler text and is not tokenised.
        std::string rest;
        while (CurrentChar != '\n' && CurrentChar != 0) {
            rest += static_cast<char>(CurrentChar);
            // Raw reading keeps bytes of the assembler text that would otherwise be reported and
            // skipped. The newline is not taken and serves as white space before the next token.
            CurrentChar = ReadChar(true);
        }
        char *copy = static_cast<char *>(ArenaAlloc(rest.size() + 1, POOL_FUNCTION));
        std::memcpy(copy, rest.c_str(), rest.size() + 1);
        AsmText = copy;
        return TOK_ASM;
    }
    if (keyword) {
        // Set for one token: NextToken copies and clears it before reading the next one.
        TagNameNext = keyword == TOK_STRUCT || keyword == TOK_UNION || keyword == TOK_ENUM;
        // After a type keyword a typedef name is declared anew, not used as a type.
        if ((keyword >= 282 && keyword <= 293) || keyword == 318) TypedefNameFlag = false;
        return keyword;
    }
    const char *interned = InternName(name, n);
    Symbol *s = LookupName(interned, kFindOrdinary);
    if (s && s->sclass == SC_TYPEDEF && TypedefNameFlag && !tagName) {
        if (Opt.browse) BrowseTypedef(s, CurLine, false);
        TokenValue.type = s->type;
        TypedefNameFlag = false;
        return TOK_TYPEDEF_NAME;
    }
    TokenValue.name = interned;
    // After a tag the flag is cleared, so in "struct S T;" the T is an identifier even if a
    // typedef T exists. After any other identifier, typedef names are recognised again.
    TypedefNameFlag = !tagName;
    return TOK_IDENTIFIER;
}

} // namespace

// Opt.extend must be settled before this call, since it decides which rows are entered. Without
// it, words such as data or code are ordinary identifiers.
void InitKeywords() {
    for (KeywordEntry *&b : KeywordHash) b = nullptr;
    for (const KeywordRow &row : KeywordTable) {
        if (!row.standard && !Opt.extend) continue;
        KeywordEntry *e = ArenaNew<KeywordEntry>(POOL_PASS);
        e->text = row.text;
        e->token = row.token;
        unsigned b = KeywordBucket(row.text, std::strlen(row.text));
        e->next = KeywordHash[b];
        KeywordHash[b] = e;
    }
}

// Answers 0 both for an unknown word and for a keyword the target core lacks, so on such a core
// the word is a usable identifier.
int LookupKeyword(const char *name, size_t length) {
    for (KeywordEntry *e = KeywordHash[KeywordBucket(name, length)]; e; e = e->next)
        if (std::strlen(e->text) == length && std::memcmp(e->text, name, length) == 0)
            return KeywordAvailable(e->text, e->token) ? e->token : 0;
    return 0;
}

// Single characters and unlisted codes are formatted in a static buffer, so the text must be used
// or copied before the next call.
const char *TokenName(int token) {
    static char buf[32];
    if (token == 0) return "<EOF>";
    if (token >= 257 && token <= 338) return TokenNames[token - 257];
    if (token > 32 && token < 127) {
        buf[0] = static_cast<char>(token);
        buf[1] = '\0';
        return buf;
    }
    std::snprintf(buf, sizeof buf, "<token %d>", token);
    return buf;
}

// Single characters are returned as their own code and the named tokens start at 257, so the two
// cannot clash. The end of input gives 0, and further calls give 0 again.
int NextToken() {
    for (;;) {
        SkipWhiteSpace();
        if (StatementLatch) {
            // Done after the white space is skipped, so that CurLine is the line of the coming
            // token and not of the comment or blank lines before it.
            Func.statementLine = CurLine;
            StatementLatch = false;
        }
        if (FirstToken) {
            FirstToken = false;
            BeforeFirstToken = false;
            StartListing();
        }
        TokenLine = CurLine;
        TextStart(CurrentChar);
        if (CurrentChar == 0) {
            TextSet("<EOF>");
            return 0;
        }
        int c = CurrentChar;
        bool tagName = TagNameNext;
        TagNameNext = false;
        if (IsDigit(c)) return Number();
        if (IsIdentChar(c)) return Name(tagName);
        switch (c) {
        case '"': return StringLiteral();
        case '\'': return CharConstant();
        case '.':
            NextChar();
            // All three dots must follow one another on the line. The first has been consumed
            // already, so CurrentChar is the second and PeekNext sees the third.
            if (CurrentChar == '.' && PeekNext() == '.') {
                NextChar();
                NextChar();
                TextSet("...");
                return TOK_ELLIPSIS;
            }
            if (IsDigit(CurrentChar)) {
                // A 0 is put before the point for strtod, so .5 is converted as 0.5 while
                // TokenText keeps .5.
                NumberText text = MakeText("0.");
                while (IsDigit(CurrentChar)) {
                    text += CurrentChar;
                    TextAdd(CurrentChar);
                    NextChar();
                }
                return FloatConstant(text);
            }
            // The name after a '.' is a member, which may be spelled like a typedef name; "->"
            // clears the flag for the same reason.
            TypedefNameFlag = false;
            return '.';
        case '/':
            if (PeekNext() == '/') {
                while (CurrentChar != '\n' && CurrentChar != 0) NextChar(true);
                StatementLatch = true;
                continue;
            }
            break;
        case '\\':
            // A backslash right before the line break joins the lines: both characters are dropped
            // and the search for a token continues.
            if (PeekNext() == '\n') {
                NextChar();
                NextChar();
                continue;
            }
            break;
        default: break;
        }
        for (const OperatorRow &op : Operators) {
            // The match is made by looking ahead, without consuming anything. For "<<=", c is the
            // first '<', PeekNext the second, and the '=' stands at Pos + 1. Because the first hit
            // wins, "<<=" has to stand before "<<" in the table.
            if (op.text[0] != c || PeekNext() != op.text[1]) continue;
            if (op.text[2] && !(Pos + 1 < Len && ExpandedLine[Pos + 1] == op.text[2])) continue;
            size_t n = std::strlen(op.text);
            for (size_t i = 0; i < n; ++i) NextChar();
            TextSet(op.text);
            if (op.token == 261) TypedefNameFlag = false;
            return op.token;
        }
        NextChar();
        // A type may begin after these characters, as in a cast, a parameter list or a new
        // declaration, so typedef names are recognised again.
        if (c == '(' || c == ',' || c == ';' || c == '{') TypedefNameFlag = true;
        return c;
    }
}

// Must run before a new input is read. The keyword table is left as it is.
void ResetLexer() {
    Pos = Len = 0;
    AtEnd = false;
    // A blank with an empty line makes the first SkipWhiteSpace fetch the first line. A 0 here
    // would be taken for the end of the input.
    CurrentChar = ' ';
    FirstToken = true;
    TypedefNameFlag = true;
    TagNameNext = false;
    StatementLatch = false;
    TokenLine = 0;
    TokenText[0] = '\0';
    TextLen = 0;
    AsmText = "";
    TokenValue = TokenValueRec{};
}

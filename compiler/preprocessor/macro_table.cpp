// The macro table: directive names and macros, the predefined macros, the macros of the DEFINE
// control, and the #define directive with its environment-variable forms.
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "base/arena.h"
#include "base/browse.h"
#include "base/records.h"
#include "base/run_info.h"
#include "controls/controls.h"
#include "preprocessor/preprocessor_state.h"

namespace {

// A hash over the whole name keeps the chains short even for thousands of similar names.
constexpr size_t kMacroBuckets = 4096;
// Heads of chains linked through MacroRec::next. Directive names and macros share the chains and
// are told apart by isDirective. The records live in POOL_PASS, so the heads must be cleared
// whenever that pool is freed.
MacroRec *MacroTable[kMacroBuckets];

// The __LINE__ record's body points at this array for good, since it never moves. Sixteen bytes
// hold the largest 32-bit line number (ten digits) and its NUL.
char LineBody[16];    // __LINE__, refreshed at each lookup
// Growing this string can move its storage, so each lookup of __FILE__ sets the record's body
// pointer again.
std::string FileBody; // __FILE__, refreshed at each lookup
// The body of __MODEL__ points here, so changing the digit changes the macro without a
// redefinition.
char ModelBody[2] = "0";

// FNV-1a over the bytes of the name. The mask replaces a modulo and works only while kMacroBuckets
// is a power of two.
size_t MacroHash(const char *name) {
    uint32_t h = 2166136261u;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(name); *p; ++p) h = (h ^ *p) * 16777619u;
    return h & (kMacroBuckets - 1);
}

// Copies `length` bytes, which may contain NULs, as a parameter block does. The extra byte is the
// terminator; it is not written here, so the arena has to deliver zeroed memory.
const char *PoolText(const char *text, size_t length) {
    char *copy = static_cast<char *>(ArenaAlloc(length + 1, POOL_PASS));
    std::memcpy(copy, text, length);
    return copy;
}

// The record is not yet in the table: the caller fills in the rest and links it.
MacroRec *NewMacro(const char *name) {
    MacroRec *m = ArenaNew<MacroRec>(POOL_PASS);
    m->name = PoolText(name, std::strlen(name));
    m->body = "";
    return m;
}

// Total length of a parameter-name block of `count` names.
size_t ParamsLength(const char *params, int count) {
    size_t n = 0;
    // `n` is both the sum and the offset of the next name: for "a\0bc\0" and a count of 2 it goes
    // 0, 2, 5.
    for (int i = 0; i < count; ++i) n += std::strlen(params + n) + 1;
    return n;
}

bool SameDefinition(const MacroRec *a, const MacroRec *b) {
    if (a->objectLike != b->objectLike || a->paramCount != b->paramCount || std::strcmp(a->body, b->body) != 0)
        return false;
    // kEmptyParamList is a marker, not a number of names; walking 255 names would run past the
    // block.
    int count = a->paramCount == kEmptyParamList ? 0 : a->paramCount;
    size_t length = ParamsLength(a->params, count);
    // Names must be compared as well, because the stored body holds only parameter numbers: "f(a)
    // a" and "f(b) b" have equal bodies. Testing the lengths first keeps memcmp inside both
    // blocks.
    return length == ParamsLength(b->params, count) && std::memcmp(a->params, b->params, length) == 0;
}

bool IsMarker(int c) { return c == '$' || c == '%' || c == '@' || c == '~'; }

// Environment value up to its first ';', with every character other than a letter, digit or
// '_' replaced by '_'.
std::string SanitizedEnvValue(const char *value) {
    std::string text(value, std::strcspn(value, ";"));
    for (char &c : text)
        if (!IsIdentChar(static_cast<unsigned char>(c))) c = '_';
    return text;
}

// "#define $NAME$" (a macro named after the variable's value) and "#define $$NAME$$" (a macro
// NAME whose body is the value).
void DefineEnvMacro() {
    int marker = Cur;
    Advance();
    // A second marker, not necessarily the same character as the first, selects the form that
    // keeps NAME as the macro's name.
    bool valueForm = IsMarker(Cur);
    if (valueForm) Advance();
    std::string name;
    ReadName(name);
    // Up to two closing markers are passed over, but none is required.
    for (int i = 0; i < 2 && IsMarker(Cur); ++i) Advance();
    if (name.empty()) {
        QueuePreprocMessage(321, SEV_ERROR, "missing '%c'", marker);
        return;
    }
    const char *value = std::getenv(name.c_str());
    // An unset variable defines nothing and gives no message.
    if (!value) return;
    std::string text = SanitizedEnvValue(value);
    if (valueForm) {
        DefineTextMacro(name.c_str(), text.c_str(), PT_NONE);
        return;
    }
    // Here the value becomes a name, so "9X" turns into "_9X" and an empty value into "_". The
    // prefix goes in before the cut, so that the result including it stays within kMaxNameLength.
    if (text.empty() || !IsIdentStart(static_cast<unsigned char>(text[0]))) text.insert(0, 1, '_');
    if (text.size() > kMaxNameLength) text.resize(kMaxNameLength);
    DefineTextMacro(text.c_str(), "", PT_NONE);
}

// Numbers count from 1, leaving 0 for "not a parameter". Of duplicate names the first is found.
int ParamIndex(const std::vector<std::string> &params, const std::string &name) {
    for (size_t i = 0; i < params.size(); ++i)
        if (params[i] == name) return static_cast<int>(i) + 1;
    return 0;
}

// Reads the parameter list; Cur follows the '('. Returns false when nothing is to be defined.
bool ReadParamList(const char *macroName, std::vector<std::string> &params, uint8_t &count) {
    SkipBlanksAndComments();
    if (Cur == ')') {
        Advance();
        // The marker keeps "f()" distinct from an object-like macro, whose count is 0.
        count = kEmptyParamList;
        return true;
    }
    std::string name;
    bool tooMany = false;
    for (;;) {
        // This can fail only for the first name, since later ones have been tested after their
        // comma. A bad first name drops the whole definition.
        if (!IsIdentStart(Cur)) {
            QueuePreprocMessage(304, SEV_ERROR, "bad macro parameter list");
            return false;
        }
        ReadName(name);
        if (ParamIndex(params, name))
            QueuePreprocMessage(325, SEV_ERROR, "duplicate formal parameter '%s'", name.c_str());
        // Surplus names are still read, to reach the ')', but not stored, so the body treats them
        // as ordinary names. The limit also keeps every bit number k-1 within the 64 bits of
        // rawParams.
        if (params.size() < static_cast<size_t>(kMaxMacroParams)) {
            params.push_back(name);
        } else if (!tooMany) {
            tooMany = true;
            QueuePreprocMessage(327, SEV_ERROR, "macro '%s': more than %d parameters", macroName, kMaxMacroParams);
        }
        SkipBlanksAndComments();
        if (Cur == ')') {
            Advance();
            break;
        }
        if (Cur != ',') {
            QueuePreprocMessage(304, SEV_ERROR, "bad macro parameter list");
            return false;
        }
        Advance();
        SkipBlanksAndComments();
        if (!IsIdentStart(Cur)) {
            // The definition keeps the parameters read so far; its body follows the ')'.
            QueuePreprocMessage(301, SEV_ERROR, "identifier expected");
            while (Cur != ')' && Cur != '\n' && Cur != kEndOfInput) Advance();
            if (Cur == ')') Advance();
            break;
        }
    }
    count = static_cast<uint8_t>(params.size());
    return true;
}

// The parameter number of a reference at the end of the stored body, or 0.
int TrailingParam(const std::string &b) {
    // The two parameter marks are the highest byte values, so one comparison covers both. A body
    // ending in the bytes 255, 2 gives 2.
    if (b.size() < 2 || static_cast<unsigned char>(b[b.size() - 2]) < kStringizeMark) return 0;
    int k = static_cast<unsigned char>(b.back());
    return k >= 1 && k <= kMaxMacroParams ? k : 0;
}

// Reads the replacement text to the end of the line into the stored form.
std::string ReadMacroBody(const std::vector<std::string> &params, bool objectLike, uint64_t &rawParams) {
    ExpansionBuffer body;
    std::string &b = body.Text();
    std::string name;
    bool blank = false;      // blanks or comments were passed since the last token
    bool afterPaste = false; // the last token was "##"
    // A blank is written only once another token follows. Runs of blanks and comments thus shrink
    // to one space, trailing ones vanish, and definitions differing only in the amount of spacing
    // compare equal.
    auto startToken = [&]() {
        if (blank && !b.empty()) body.Add(' ');
        blank = false;
    };
    auto addParam = [&](unsigned char mark, int k) {
        body.Add(static_cast<char>(mark));
        body.Add(static_cast<char>(k));
        // For "a ## b" with parameters a and b, the "##" branch sets bit 0 for the left operand
        // and this line bit 1 for the right, so rawParams becomes 3.
        if (mark == kStringizeMark || afterPaste) rawParams |= uint64_t{1} << (k - 1);
    };
    SkipBlanksAndComments();
    while (Cur != '\n' && Cur != kEndOfInput) {
        if (SkipBlanksAndComments()) {
            blank = true;
            continue;
        }
        if (Cur == '#') {
            Advance();
            if (Cur == '#') {
                // "##" joins its neighbours: the blanks around it go, and a parameter on
                // either side is substituted unexpanded.
                Advance();
                blank = false;
                if (int k = TrailingParam(b)) rawParams |= uint64_t{1} << (k - 1);
                if (b.empty()) QueuePreprocMessage(303, SEV_ERROR, "macro body cannot start or end with '##'");
                body.Add("##", 2);
                // The result is ignored on purpose: `blank` stays false and no space gets in after
                // the "##".
                SkipBlanksAndComments();
                if (Cur == '\n' || Cur == kEndOfInput)
                    QueuePreprocMessage(303, SEV_ERROR, "macro body cannot start or end with '##'");
                afterPaste = true;
                // Skips the reset at the end of the loop, so that afterPaste still holds when the
                // next token is read.
                continue;
            }
            SkipBlanksAndComments();
            if (!objectLike && IsIdentStart(Cur)) {
                startToken();
                ReadName(name);
                if (int k = ParamIndex(params, name)) {
                    addParam(kStringizeMark, k);
                } else {
                    QueuePreprocMessage(303, SEV_ERROR, "formal argument expected");
                    body.Add('#');
                    body.Add(name);
                }
            } else if (Cur == '\n' || Cur == kEndOfInput) {
                // A '#' at the end of the line is a blank; as the whole body it is an error.
                if (b.empty()) QueuePreprocMessage(303, SEV_ERROR, "misused # operator");
                blank = true;
            } else if (Cur == '#') {
                // In "# #" the blank prevents a paste: the first '#' counts as a blank and the
                // loop reads the second one afresh.
                blank = true;
                continue;
            } else {
                QueuePreprocMessage(302, SEV_ERROR, "misused # operator");
                startToken();
                body.Add('#');
            }
        } else if (Cur == '"' || Cur == '\'') {
            startToken();
            // Constants are copied whole, so parameter names inside them are not replaced. An
            // unterminated one ends the body at the line break.
            if (!CopyQuoted(&body)) break;
        } else if (IsIdentStart(Cur)) {
            startToken();
            ReadName(name);
            // With parameter x, the text "x+1" is stored as the bytes 255, 1, '+', '1'.
            if (int k = ParamIndex(params, name))
                addParam(kParamMark, k);
            else
                body.Add(name);
        } else if (IsDigit(Cur) || (Cur == '.' && IsDigit(PeekChar()))) {
            startToken();
            CopyNumber(&body);
        } else {
            startToken();
            body.Add(static_cast<char>(Cur));
            Advance();
        }
        afterPaste = false;
    }
    // `b` is a reference into the buffer, so a plain return would copy the text.
    return std::move(b);
}

} // namespace

MacroRec *LookupMacro(const char *name, bool directive) {
    for (MacroRec *m = MacroTable[MacroHash(name)]; m; m = m->next) {
        if (m->isDirective != directive || std::strcmp(m->name, name) != 0) continue;
        if (m->predefined == PT_LINE) {
            std::snprintf(LineBody, sizeof LineBody, "%u", CurrentLine());
        } else if (m->predefined == PT_FILE) {
            FileBody.clear();
            for (char c : CurrentFileText()) {
                FileBody += c;
                // The name becomes a string constant, so a backslash is doubled: a\b.c is stored
                // as a\\b.c.
                if (c == '\\') FileBody += c;
            }
            m->body = FileBody.c_str();
        }
        return m;
    }
    return nullptr;
}

// The first definition wins: a differing second one only queues the warning, and its record stays
// unlinked. An identical one is accepted silently, except for a predefined macro, which warns even
// then.
void InsertMacro(MacroRec *m) {
    MacroRec *old = LookupMacro(m->name, false);
    if (!old) {
        size_t h = MacroHash(m->name);
        m->next = MacroTable[h];
        MacroTable[h] = m;
        return;
    }
    if (!old->predefined && SameDefinition(old, m)) return;
    QueuePreprocMessage(317, SEV_WARNING, "attempt to redefine macro '%s'", m->name);
}

void RemoveMacro(MacroRec *m) {
    // Walking the links rather than the records treats the head of a chain like any other place.
    // The record's memory stays in the pool, so an input frame still pointing to it remains valid.
    for (MacroRec **link = &MacroTable[MacroHash(m->name)]; *link; link = &(*link)->next)
        if (*link == m) {
            *link = m->next;
            return;
        }
}

// The body is taken as it stands, without the parsing done by ReadMacroBody. It is copied to the
// pool, so callers may pass local buffers.
void DefineTextMacro(const char *name, const char *body, uint8_t predefined) {
    MacroRec *m = NewMacro(name);
    m->body = PoolText(body, std::strlen(body));
    m->objectLike = 1;
    m->predefined = predefined;
    m->params = "";
    InsertMacro(m);
}

bool MacroRefsLive = true;

void RecordMacroRef(const std::string &name, uint32_t line, bool definition) {
    if (Opt.browse && MacroRefsLive) BrowseMacro(name.c_str(), line, definition);
}

void SetModelMacro(int model) { ModelBody[0] = static_cast<char>('0' + model); }

// InDefine must be cleared on every way out, including the early returns.
void DefineMacro() {
    InDefine = true;
    SkipBlanksAndComments();
    if (IsMarker(Cur)) {
        DefineEnvMacro();
        InDefine = false;
        return;
    }
    std::string name;
    uint32_t line = CurrentLine(); // the definition is recorded on the line of its name
    ReadName(name);
    if (name.empty()) {
        QueuePreprocMessage(301, SEV_ERROR, "identifier expected");
        InDefine = false;
        return;
    }
    std::vector<std::string> params;
    uint8_t count = 0;
    // Only a '(' directly after the name opens a parameter list, so no blanks may be skipped
    // before this test: "#define A (1)" is object-like with the body "(1)".
    bool objectLike = Cur != '(';
    if (!objectLike) {
        Advance();
        if (!ReadParamList(name.c_str(), params, count)) {
            InDefine = false;
            return;
        }
    }
    uint64_t rawParams = 0;
    std::string body = ReadMacroBody(params, objectLike, rawParams);
    InDefine = false;

    MacroRec *m = NewMacro(name.c_str());
    m->body = PoolText(body.data(), body.size());
    m->paramCount = count;
    m->objectLike = objectLike ? 1 : 0;
    m->rawParams = rawParams;
    std::string block;
    for (const std::string &p : params) block.append(p).push_back('\0');
    // The size is passed along because the block has a NUL after each name: a and bc give five
    // bytes.
    m->params = PoolText(block.data(), block.size());
    // Recorded before the insertion, so a definition that InsertMacro turns down is recorded too.
    RecordMacroRef(name, line, true);
    InsertMacro(m);
}

void InitPreprocessor() {
    ResetMacroTable();
    // The index becomes directiveId, so the order must match the DirectiveId enumeration: "undef"
    // is entry 10, as is DIR_UNDEF.
    static const char *const directives[] = {"define", "if",     "elif",    "else",    "endif",
                                             "ifdef",  "ifndef", "include", "line",    "pragma",
                                             "undef",  "error",  "ident",   "warning", "message"};
    for (size_t id = 0; id < std::size(directives); ++id) {
        MacroRec *d = NewMacro(directives[id]);
        d->isDirective = 1;
        d->directiveId = static_cast<uint8_t>(id);
        size_t h = MacroHash(d->name);
        // Linked directly, as InsertMacro checks only for macros. A macro may therefore bear a
        // directive's name.
        d->next = MacroTable[h];
        MacroTable[h] = d;
    }

    // The clock is read once, so the date and time macros agree and stay the same throughout the
    // pass.
    std::time_t now = std::time(nullptr);
    std::tm local;
    localtime_r(&now, &local);
    static const char *const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char date[32], time[32], date2[32];
    std::snprintf(date, sizeof date, "\"%s %02d %04d\"", months[local.tm_mon], local.tm_mday, local.tm_year + 1900);
    std::strftime(time, sizeof time, "\"%H:%M:%S\"", &local);
    std::strftime(date2, sizeof date2, "\"%m/%d/%y\"", &local);
    DefineTextMacro("__STDC__", "1", PT_FIXED);
    DefineTextMacro("__LINE__", "", PT_LINE);
    // DefineTextMacro copies its body, so the pointer to the live buffer can only be set
    // afterwards.
    LookupMacro("__LINE__", false)->body = LineBody;
    DefineTextMacro("__FILE__", "", PT_FILE);
    DefineTextMacro("__DATE__", date, PT_FIXED);
    DefineTextMacro("__TIME__", time, PT_FIXED);
    DefineTextMacro("__DATE2__", date2, PT_FIXED);

    ReadIncludeEnv();

    DefineTextMacro("__ZELKOR__", "1", PT_FIXED);
    SetModelMacro(Opt.memoryModel);
    DefineTextMacro("__MODEL__", "", PT_FIXED);
    LookupMacro("__MODEL__", false)->body = ModelBody;
    // Version text M.NN gives the three digits M, N, N (a non-digit counts as 0).
    const char *v = FileVersion;
    const char *dot = std::strchr(v, '.');
    // "3.4" gives "340" and "3.45" gives "345"; without a dot the last two digits stay 0. Only the
    // first character before the dot counts.
    char digits[4] = {v[0] >= '0' && v[0] <= '9' ? v[0] : '0', '0', '0', '\0'};
    for (int i = 0; dot && i < 2 && dot[1 + i]; ++i)
        if (dot[1 + i] >= '0' && dot[1 + i] <= '9') digits[1 + i] = dot[1 + i];
    DefineTextMacro(Opt.tamskX ? "__TAMSKX__" : "__TAMSK__", digits, PT_FIXED);

    // The DEFINE control's entries: name NUL [0x80 value NUL], ended by an empty name.
    for (size_t i = 0; i < DefineAreaUsed && DefineArea[i];) {
        const char *name = DefineArea + i;
        i += std::strlen(name) + 1;
        const char *value = "";
        if (i < DefineAreaUsed && static_cast<unsigned char>(DefineArea[i]) == 0x80) {
            value = DefineArea + i + 1;
            i += std::strlen(value) + 2;
        }
        DefineTextMacro(name, value, PT_NONE);
    }
}

// Only the heads are cleared; the records themselves go when POOL_PASS is freed.
void ResetMacroTable() {
    for (MacroRec *&head : MacroTable) head = nullptr;
}

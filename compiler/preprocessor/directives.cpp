// Directive lines: recognition, the operand, conditional groups, #include, #line, #pragma,
// #undef and the user's #error, #warning and #message.
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "base/arena.h"
#include "base/records.h"
#include "base/run_info.h"
#include "controls/controls.h"
#include "paths.h"
#include "preprocessor/preprocessor_state.h"

// Nonzero while the current lines lie in an inactive branch. Every group saves the value it was
// opened under and #endif puts that back.
uint8_t SkipState = 0;

// Only warns: the callers go on and act on the part of the operand they understood.
void ExtraCharacters() { QueuePreprocMessage(323, SEV_WARNING, "newline expected, extra characters found"); }

namespace {

// One open conditional group.
struct CondEntry {
    uint8_t kind;      // DIR_IF, DIR_ELIF, DIR_ELSE, DIR_IFDEF or DIR_IFNDEF
    uint8_t taken;     // a branch was taken, or the group opened inside an inactive group
    uint8_t outerSkip; // skip state when the group was opened
};

constexpr int kMaxCondDepth = 127;
// Entry 0 is never filled, because OpenGroup increments the depth first. Its kind stays 0, so code
// may look at CondStack[CondDepth] even with no group open.
CondEntry CondStack[kMaxCondDepth + 1];
int CondDepth = 0;

// Conditional directives have to be followed even in skipped text, otherwise the #endif of a
// nested group would close the group around it.
bool ActsWhenInactive(int id) {
    return id == DIR_IF || id == DIR_ELIF || id == DIR_ELSE || id == DIR_ENDIF || id == DIR_IFDEF || id == DIR_IFNDEF;
}

// Collects the rest of the line: each run of blanks and comments becomes one blank, strings and
// character constants are kept whole. A header name in angle brackets is taken as it stands.
std::string CollectOperand(bool headerName) {
    std::string op;
    bool blank = false;
    SkipBlanksAndComments();
    // Copies up to the closing bracket without looking for comments, so a // inside the name
    // survives. The bracket itself is left for the loop below, which also collects whatever
    // follows it.
    if (headerName && Cur == '<') {
        while (Cur != '\n' && Cur != kEndOfInput && Cur != '>') {
            op.push_back(static_cast<char>(Cur));
            Advance();
        }
    }
    while (Cur != '\n' && Cur != kEndOfInput) {
        if (SkipBlanksAndComments()) {
            blank = true;
            continue;
        }
        // A blank is written only once more text follows it, so the operand never starts or ends
        // with one made from blanks or comments. DoElse and DoEndif rely on this when they take an
        // empty operand to mean that nothing follows.
        if (blank && !op.empty()) op.push_back(' ');
        blank = false;
        int quote = Cur;
        op.push_back(static_cast<char>(Cur));
        Advance();
        if (quote != '"' && quote != '\'') continue;
        while (Cur != '\n' && Cur != kEndOfInput) {
            int c = Cur;
            op.push_back(static_cast<char>(c));
            Advance();
            if (c == quote) break;
            // The character after a backslash is taken along with it, so an escaped quote does not
            // end the literal.
            if (c == '\\' && Cur != '\n' && Cur != kEndOfInput) {
                op.push_back(static_cast<char>(Cur));
                Advance();
            }
        }
    }
    return op;
}

std::string WithoutMarks(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), static_cast<char>(kNoExpandMark)), text.end());
    return text;
}

// The name at the start of an operand, and whether anything follows it.
std::string LeadingName(const std::string &op, bool &extra) {
    size_t i = 0;
    while (i < op.size() && IsIdentChar(static_cast<unsigned char>(op[i]))) ++i;
    // An operand such as "1X" yields an empty name, which the callers report as a missing
    // identifier.
    std::string name = IsIdentStart(op.empty() ? 0 : static_cast<unsigned char>(op[0])) ? op.substr(0, i) : "";
    if (name.size() > kMaxNameLength) name.resize(kMaxNameLength);
    // Counts from the end of the full name, not the shortened one, so the cut-off tail of an
    // overlong name is not taken for extra text. "FOO BAR" gives FOO with extra set, "FOO" gives
    // it cleared.
    size_t j = name.empty() ? 0 : i;
    while (j < op.size() && op[j] == ' ') ++j;
    extra = j < op.size();
    return name;
}

// Evaluates a condition; an expression that ends before the operand does is warned about.
bool Condition(const std::string &expanded) {
    size_t stop = 0;
    int value = EvalIfCondition(expanded, &stop);
    if (stop < expanded.size()) ExtraCharacters();
    return value != 0;
}

// Must run before the caller changes SkipState, since the value at this moment is what #endif
// restores. On false nothing was pushed, and the callers then leave SkipState alone.
bool OpenGroup(uint8_t kind, uint8_t taken) {
    if (CondDepth >= kMaxCondDepth) {
        QueuePreprocMessage(310, SEV_ERROR, "conditionals too nested (%d)", kMaxCondDepth + 1);
        return false;
    }
    CondStack[++CondDepth] = {kind, taken, SkipState};
    return true;
}

// An #else changes the group's kind to DIR_ELSE, which is not in this list, so a second #else or a
// later #elif in the same group is refused.
bool ElseAllowed() {
    uint8_t kind = CondStack[CondDepth].kind;
    return CondDepth > 0 && (kind == DIR_IF || kind == DIR_ELIF || kind == DIR_IFDEF || kind == DIR_IFNDEF);
}

bool GroupAllowsElse() {
    if (ElseAllowed()) return true;
    QueuePreprocMessage(311, SEV_WARNING, "misplaced elif/else control");
    return false;
}

// Expands a condition; `evaluated` tells whether the macro names in it are references.
std::string ExpandCondition(const std::string &op, bool evaluated) {
    bool saved = MacroRefsLive;
    // Can only switch recording off, never on: if the references were already not live, they stay
    // so during the expansion. The old value is put back afterwards.
    MacroRefsLive = MacroRefsLive && evaluated;
    std::string expanded = ExpandText(std::string(op), true);
    MacroRefsLive = saved;
    return expanded;
}

void DoIf(const std::string &op, uint8_t before) {
    std::string expanded = ExpandCondition(op, before == 0);
    // Inside skipped text the group is opened as already taken, so none of its #elif or #else
    // branches can become active, and its condition is never evaluated.
    if (!OpenGroup(DIR_IF, before) || before) return;
    if (Condition(expanded))
        CondStack[CondDepth].taken = 1;
    else
        SkipState = 1;
}

// For #if 0, #elif 1, #elif 1 the first #elif finds SkipState 1 and taken 0, so it evaluates its
// condition and activates the branch. The second finds SkipState 0 and only starts skipping. Once
// a branch was taken, the conditions that follow are expanded but not evaluated.
void DoElif(const std::string &op) {
    // Worked out before the group is changed and before any message, because the expansion must
    // already know whether the names in the condition count as references.
    bool evaluated = SkipState && ElseAllowed() && !CondStack[CondDepth].taken;
    std::string expanded = ExpandCondition(op, evaluated);
    if (!GroupAllowsElse()) return;
    CondEntry &group = CondStack[CondDepth];
    group.kind = DIR_ELIF;
    if (SkipState && !group.taken) {
        if (Condition(expanded)) {
            SkipState = 0;
            group.taken = 1;
        }
    } else if (!SkipState) {
        SkipState = 1;
    }
}

void DoElse(const std::string &op, uint8_t before) {
    if (!before && !op.empty()) ExtraCharacters();
    if (!GroupAllowsElse()) return;
    CondEntry &group = CondStack[CondDepth];
    group.kind = DIR_ELSE;
    // An untaken group can only have been opened in active text, so setting SkipState to 0 here
    // cannot activate text that an outer group skips.
    if (!group.taken) {
        SkipState = 0;
        group.taken = 1;
    } else {
        SkipState = 1;
    }
}

void DoEndif(const std::string &op, uint8_t before) {
    if (!before && !op.empty()) ExtraCharacters();
    if (CondDepth == 0 || CondStack[CondDepth].kind == 0) {
        QueuePreprocMessage(312, SEV_WARNING, "misplaced endif control");
        return;
    }
    // Restores the outer state instead of plain 0, so that text after a nested group stays skipped
    // when the outer branch is inactive.
    SkipState = CondStack[CondDepth].outerSkip;
    CondStack[CondDepth--] = {0, 0, 0};
}

void DoIfdef(const std::string &op, uint8_t kind, uint8_t before) {
    // In skipped text the operand is not examined at all: no message about a bad name and no macro
    // reference, just a group for the matching #endif.
    if (before) {
        OpenGroup(kind, before);
        return;
    }
    bool extra = false;
    std::string name = LeadingName(op, extra);
    if (name.empty()) {
        QueuePreprocMessage(301, SEV_ERROR, "identifier expected");
        return;
    }
    if (extra) ExtraCharacters();
    // The name is recorded whether or not it is defined, as the test itself refers to it.
    RecordMacroRef(name, CurrentLine(), false);
    bool defined = LookupMacro(name.c_str(), false) != nullptr;
    bool active = kind == DIR_IFDEF ? defined : !defined;
    if (!OpenGroup(kind, active ? 1 : 0)) return;
    if (!active) SkipState = 1;
}

// Reads the operand of #include: a name in angle brackets or double quotes.
bool ReadIncludeName(const std::string &op, std::string &name, bool &quoted) {
    name.clear();
    // An operand without an opening delimiter succeeds with an empty name, and DoInclude then
    // reports it as a bad filename. False means that a message was already queued.
    if (op.empty() || (op[0] != '<' && op[0] != '"')) return true;
    quoted = op[0] == '"';
    char close = quoted ? '"' : '>';
    size_t i = 1;
    for (; i < op.size() && op[i] != close; ++i) {
        // Only a backslash before a double quote is dropped as an escape. Other backslashes stay
        // in the name, so "sub\file.h" keeps its separator.
        if (quoted && op[i] == '\\' && i + 1 < op.size() && op[i + 1] == '"') ++i;
        name.push_back(op[i]);
    }
    if (i >= op.size()) {
        QueuePreprocMessage(321, SEV_ERROR, "missing '%c'", close);
        return false;
    }
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
    return true;
}

// #include: true when the file was opened (its first line follows at once).
bool DoInclude(const std::string &op) {
    std::string operand = op;
    if (!operand.empty() && operand[0] != '<' && operand[0] != '"')
        operand = WithoutMarks(ExpandText(std::move(operand), true));
    while (!operand.empty() && operand[0] == ' ') operand.erase(0, 1);
    std::string name;
    bool quoted = false;
    if (!ReadIncludeName(operand, name, quoted)) return false;
    name = SubstituteEnvNames(name);
    if (name.empty() || name.size() > kMaxFileNameLength) {
        QueuePreprocMessage(309, SEV_ERROR, "bad or missing filename");
        return false;
    }
    std::string found;
    if (!FindIncludeFile(name, quoted, found)) {
        QueuePreprocMessage(318, SEV_WARNING, "can't open file '%s'", name.c_str());
        return false;
    }
    // A nonzero result counts as failure here, and the directive then ends like one that opened
    // nothing.
    if (OpenSourceFile(found, false)) return false;
    Resync = true;
    return true;
}

void DoLine(const std::string &op) {
    std::string expanded = WithoutMarks(ExpandText(std::string(op), true));
    if (expanded.find_first_not_of(' ') == std::string::npos) {
        QueuePreprocMessage(324, SEV_WARNING, "preprocessor token expected");
        return;
    }
    size_t stop = 0;
    long number = EvalLineNumber(expanded, &stop);
    while (stop < expanded.size() && expanded[stop] == ' ') ++stop;
    std::string name;
    bool hasName = false;
    if (stop < expanded.size()) {
        if (expanded[stop] != '"') {
            QueuePreprocMessage(314, SEV_ERROR, "bad #directive syntax");
            return;
        }
        size_t i = stop + 1;
        for (; i < expanded.size() && expanded[i] != '"'; ++i) {
            // Keeps the backslash and the character after it, so an escaped quote does not end the
            // name but the backslash remains part of it.
            if (expanded[i] == '\\' && i + 1 < expanded.size()) name.push_back(expanded[i++]);
            name.push_back(expanded[i]);
        }
        if (i >= expanded.size()) {
            QueuePreprocMessage(305, SEV_ERROR, "unterminated string/char const");
            return;
        }
        hasName = true;
    }
    // A name without a path that matches the main source's base name, ignoring case, gets the main
    // source's directory in front.
    if (hasName && name.find_first_of(":\\/") == std::string::npos &&
        ::strcasecmp(name.c_str(), platform::BaseName(MainSourceName).c_str()) == 0)
        name = platform::DirName(MainSourceName) + name;
    if (hasName && name.size() > kMaxFileNameLength) {
        QueuePreprocMessage(314, SEV_ERROR, "bad #directive syntax");
        return;
    }
    if (number > 0) Frames[FileTop].lineNo = static_cast<uint32_t>(number - 1);
    if (hasName) {
        // The frame keeps only a pointer, so the text is copied to the arena; the local string
        // ends with this function.
        char *copy = static_cast<char *>(ArenaAlloc(name.size() + 1, POOL_PASS));
        std::memcpy(copy, name.data(), name.size());
        Frames[FileTop].name = copy;
    }
}

// One word of a #pragma line that the preprocessor acts on itself.
void ApplyPreprocPragma(const std::string &word, const std::string &arg) {
    // The word arrives in upper case from ScanPreprocPragma, so these comparisons accept any case
    // in the source. The second form may be null for words without an abbreviation.
    auto is = [&](const char *a, const char *b) { return word == a || (b && word == b); };
    std::string value = arg;
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    if (is("PRINT", "PR")) {
        if (!value.empty()) ListingName = value;
    } else if (is("OBJECT", "OJ")) {
        if (!value.empty()) ObjectName = value;
    } else if (is("NOPRINT", "NOPR")) {
        Opt.print = 0;
    } else if (is("SMALL", "SM") || is("COMPACT", "CP") || is("LARGE", "LA")) {
        int model = is("SMALL", "SM") ? 0 : is("COMPACT", "CP") ? 1 : 2;
        Opt.memoryModel = static_cast<uint8_t>(model);
        // The model macro is set together with the option so that conditions on later lines see
        // the new model.
        SetModelMacro(model);
    } else if (is("INCDIR", "ID")) {
        size_t start = 0;
        // The bound includes arg.size() and each round steps past the separator. For "a;b" start
        // goes 0, 2, 4 and the loop ends; an empty argument gives one empty entry, which is
        // ignored.
        while (start <= arg.size()) {
            size_t end = arg.find_first_of(",;", start);
            if (end == std::string::npos) end = arg.size();
            std::string entry = arg.substr(start, end - start);
            size_t first = entry.find_first_not_of(' ');
            entry = first == std::string::npos ? "" : entry.substr(first);
            // Each entry carries its own quotes, which is why arg is split here and not value.
            // Without a closing quote the rest of the entry is taken.
            if (entry.size() >= 2 && entry.front() == '"') entry = entry.substr(1, entry.find('"', 1) - 1);
            while (!entry.empty() && entry.back() == ' ') entry.pop_back();
            if (!entry.empty() && entry.size() <= kMaxNameLength) AddPragmaIncludeDir(entry);
            start = end + 1;
        }
    } else if (is("NOEXTEND", nullptr)) {
        Opt.extend = 0;
    }
}

// Walks a #pragma text for the words of the preprocessor's own table.
void ScanPreprocPragma(const std::string &text) {
    constexpr size_t kWordLimit = 78;
    constexpr size_t kArgLimit = 79;
    size_t i = 0;
    while (i < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (!IsIdentStart(c)) {
            ++i;
            continue;
        }
        std::string word;
        // The whole identifier is passed over even when the stored word is cut at the limit, so
        // its tail is not read as another word.
        for (; i < text.size() && IsIdentChar(static_cast<unsigned char>(text[i])); ++i)
            if (word.size() < kWordLimit)
                word.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(text[i]))));
        size_t j = i;
        while (j < text.size() && (text[j] == ' ' || text[j] == '\t')) ++j;
        std::string arg;
        if (j < text.size() && text[j] == '(') {
            // Drops the outer parentheses and keeps nested ones: PR(a(b)) gives the argument a(b).
            // Without a closing parenthesis the argument runs to the end of the text and the scan
            // stops there.
            int depth = 0;
            for (i = j; i < text.size(); ++i) {
                char a = text[i];
                if (a == '(' && depth++ == 0) continue;
                if (a == ')' && --depth == 0) {
                    ++i;
                    break;
                }
                if (arg.size() < kArgLimit) arg.push_back(a);
            }
        }
        ApplyPreprocPragma(word, arg);
    }
}

void DoPragma(const std::string &op) {
    std::string text = WithoutMarks(ExpandText(std::string(op), true));
    // Shortened before both uses, so the output and the scan below see the same text.
    if (text.size() > kMaxDirectiveText) text.resize(kMaxDirectiveText);
    PutOutputText("#pragma ", 8);
    PutOutputText(text.data(), text.size());
    ScanPreprocPragma(text);
}

void DoUndef(const std::string &op) {
    bool extra = false;
    std::string name = LeadingName(op, extra);
    if (name.empty()) {
        QueuePreprocMessage(301, SEV_ERROR, "identifier expected");
        return;
    }
    if (extra) ExtraCharacters();
    MacroRec *m = LookupMacro(name.c_str(), false);
    // Removing a name that is not defined is silently accepted and records no reference.
    if (!m) return;
    if (m->predefined) {
        QueuePreprocMessage(313, SEV_WARNING, "can't remove predefined macro '%s'", name.c_str());
        return;
    }
    RemoveMacro(m);
    RecordMacroRef(name, CurrentLine(), false);
}

void DoUserMessage(const std::string &op, int severity) {
    // The operand is not macro-expanded, and it is passed as an argument to "%s" so that a percent
    // sign in it is not read as a format.
    std::string text = op.substr(0, kMaxDirectiveText);
    QueuePreprocMessage(320, severity, "%s", text.c_str());
}

// Skips the rest of a directive line and writes its line break; a changed skip state is
// followed by a line mark for the next line.
void FinishDirectiveLine(uint8_t before) {
    while (Cur != '\n' && Cur != kEndOfInput) {
        if (!SkipBlanksAndComments()) Advance();
    }
    if (Cur != '\n') return;
    PutOutputChar('\n');
    // Written while Cur is still on the line break, so the next line is CurrentLine() + 1; the
    // Advance below has to come last.
    if (SkipState != before) WriteLineMark(CurrentLine() + 1);
    Advance();
}

} // namespace

void DirectiveLine() {
    // The state before the directive decides whether messages are given, and FinishDirectiveLine
    // compares against it to see whether the directive switched skipping on or off.
    uint8_t before = SkipState;
    SkipBlanksAndComments();
    if (Cur == '\n' || Cur == kEndOfInput) {
        FinishDirectiveLine(before);
        return;
    }
    if (!IsIdentStart(Cur)) {
        if (!before) QueuePreprocMessage(314, SEV_WARNING, "bad #directive syntax");
        FinishDirectiveLine(before);
        return;
    }
    std::string word;
    ReadName(word);
    MacroRec *d = LookupMacro(word.c_str(), true);
    if (!d) {
        if (!before) QueuePreprocMessage(315, SEV_WARNING, "unknown #directive '%s'", word.c_str());
        FinishDirectiveLine(before);
        return;
    }
    int id = d->directiveId;
    if (id == DIR_IDENT || (before && !ActsWhenInactive(id))) {
        FinishDirectiveLine(before);
        return;
    }
    // DefineMacro works on the input itself, so it has to run before CollectOperand uses up the
    // line.
    if (id == DIR_DEFINE) {
        DefineMacro();
        FinishDirectiveLine(before);
        return;
    }
    std::string op = CollectOperand(id == DIR_INCLUDE);
    switch (id) {
    case DIR_IF: DoIf(op, before); break;
    case DIR_ELIF: DoElif(op); break;
    case DIR_ELSE: DoElse(op, before); break;
    case DIR_ENDIF: DoEndif(op, before); break;
    case DIR_IFDEF:
    case DIR_IFNDEF: DoIfdef(op, static_cast<uint8_t>(id), before); break;
    case DIR_INCLUDE:
        // After a successful open the rest of the usual line ending is left out: no line break is
        // written for the directive, and Advance moves on to the text that comes next.
        if (DoInclude(op)) {
            Advance();
            return;
        }
        break;
    case DIR_LINE: DoLine(op); break;
    case DIR_PRAGMA: DoPragma(op); break;
    case DIR_UNDEF: DoUndef(op); break;
    case DIR_ERROR: DoUserMessage(op, SEV_ERROR); break;
    case DIR_WARNING: DoUserMessage(op, SEV_WARNING); break;
    case DIR_MESSAGE: DoUserMessage(op, SEV_MESSAGE); break;
    default: break;
    }
    FinishDirectiveLine(before);
}

void CheckConditionalsClosed() {
    // Gives one warning however many groups are open, and leaves the state for ResetConditionals
    // to clear.
    if (SkipState || CondDepth > 0) QueuePreprocMessage(316, SEV_WARNING, "unterminated conditionals");
}

// The conditional state is global, so without this call a group left open in one run would still
// be in force in the next.
void ResetConditionals() {
    SkipState = 0;
    MacroRefsLive = true;
    CondDepth = 0;
    for (CondEntry &e : CondStack) e = {0, 0, 0};
}

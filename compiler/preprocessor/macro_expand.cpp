// Macro expansion: argument collection, pre-expansion of arguments, substitution with
// stringizing and token pasting, rescanning into a string, and the copying of strings and
// numbers that the main loop and the rescanner share.
#include <cctype>
#include <cstring>

#include "base/diagnostics.h"
#include "preprocessor/preprocessor_state.h"

void ExpansionBuffer::Overflow() { ReportFatal("EXPANSION BUFFER OVERFLOW", 0, FT_PREPROCESSOR); }

namespace {

// Writes to the expanded text when `out` is null, else appends to `out`.
void Emit(ExpansionBuffer *out, int c) {
    if (out)
        out->Add(static_cast<char>(c));
    else
        PutOutputChar(c);
}

void EmitAndAdvance(ExpansionBuffer *out) {
    Emit(out, Cur);
    Advance();
}

bool AtRescanEnd() { return Cur == kEndOfInput || (Cur == kFrameEnd && FrameCount <= RescanBase); }

// Adds one blank for a run of blanks, comments and line breaks inside an argument; leading
// blanks of the argument are dropped.
void AddArgBlank(std::string &arg) {
    if (!arg.empty() && arg.back() != ' ') arg.push_back(' ');
}

// Collects the arguments of a call; Cur follows the '('. Returns false when the call was
// abandoned (error queued). On success Cur is the closing ')'.
bool CollectMacroArgs(std::vector<std::string> &args, size_t &count) {
    int depth = 0;
    ExpansionBuffer arg;
    count = 0;
    auto finish = [&]() {
        std::string &text = arg.Text();
        if (!text.empty() && text.back() == ' ') text.pop_back();
        if (count < static_cast<size_t>(kMaxMacroParams)) args.push_back(std::move(text));
        text.clear();
        ++count;
    };
    for (;;) {
        if (AtRescanEnd()) {
            QueuePreprocMessage(306, SEV_ERROR, "unterminated macro call");
            return false;
        }
        switch (Cur) {
        case kFrameEnd: Advance(); continue;
        case '(': ++depth; break;
        case ')':
            if (depth == 0) {
                finish();
                return true;
            }
            --depth;
            break;
        case ',':
            if (depth == 0) {
                finish();
                Advance();
                continue;
            }
            break;
        case '"':
        case '\'':
            if (!CopyQuoted(&arg)) return false;
            continue;
        case '/':
            if (PeekChar() == '*' || PeekChar() == '/') {
                Advance();
                SkipComment();
                AddArgBlank(arg.Text());
                continue;
            }
            break;
        case ' ':
        case '\t':
        case '\v':
        case '\f':
        case '\n':
            AddArgBlank(arg.Text());
            Advance();
            continue;
        default: break;
        }
        arg.Add(static_cast<char>(Cur));
        Advance();
    }
}

// The argument as a string constant.
void Stringize(const std::string &arg, ExpansionBuffer &out) {
    out.Add('"');
    char quote = 0;
    bool escaped = false;
    for (unsigned char c : arg) {
        if (c == kNoExpandMark) continue;
        if (quote) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == static_cast<unsigned char>(quote))
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = static_cast<char>(c);
        }
        if (c == '"' || (c == '\\' && quote)) out.Add('\\');
        if (std::isprint(c)) {
            out.Add(static_cast<char>(c));
        } else {
            char octal[5];
            std::snprintf(octal, sizeof octal, "\\%03o", c);
            out.Add(octal, 4);
        }
    }
    out.Add('"');
}

// Copies a string or character constant of a stored body, starting at body[i]; returns the
// index after it.
size_t CopyBodyQuoted(const unsigned char *body, size_t i, ExpansionBuffer &out) {
    unsigned char quote = body[i];
    out.Add(static_cast<char>(body[i++]));
    while (body[i]) {
        unsigned char c = body[i++];
        out.Add(static_cast<char>(c));
        if (c == '\\' && body[i]) {
            out.Add(static_cast<char>(body[i++]));
        } else if (c == quote) {
            break;
        }
    }
    return i;
}

// Makes the name that ends the text before a "##" pastable: a no-expand mark in front of it
// would keep the joined name from being expanded.
void UnmarkPasteLeft(std::string &text) {
    size_t i = text.size();
    while (i > 0 && IsIdentChar(static_cast<unsigned char>(text[i - 1]))) --i;
    if (i > 0 && i < text.size() && static_cast<unsigned char>(text[i - 1]) == kNoExpandMark) text.erase(i - 1, 1);
}

// Replaces the parameter references of the body by the arguments.
void Substitute(const MacroRec *m, const std::vector<std::string> &raw, const std::vector<std::string> &expanded,
                ExpansionBuffer &out) {
    static const std::string kMissing;
    const unsigned char *body = reinterpret_cast<const unsigned char *>(m->body);
    size_t params = m->paramCount == kEmptyParamList ? 0 : m->paramCount;
    bool pasteRight = false; // the next text is the right side of a "##"
    for (size_t i = 0; body[i];) {
        unsigned char c = body[i];
        size_t before = out.Text().size();
        if ((c == kParamMark || c == kStringizeMark) && body[i + 1] >= 1 && body[i + 1] <= params) {
            size_t k = body[i + 1] - 1u;
            i += 2;
            const std::string &arg = k < raw.size() ? raw[k] : kMissing;
            if (c == kStringizeMark)
                Stringize(arg, out);
            else if (m->rawParams & (uint64_t{1} << k) || k >= expanded.size())
                out.Add(arg);
            else
                out.Add(expanded[k]);
        } else if (c == '#' && body[i + 1] == '#') {
            // The paste operator joins its neighbours; at the very end of a body it stays.
            size_t j = i + 2;
            while (body[j] == ' ') ++j;
            i += 2;
            if (body[j] == '\0') {
                out.Add("##", 2);
            } else {
                UnmarkPasteLeft(out.Text());
                pasteRight = true;
                continue;
            }
        } else if (c == '"' || c == '\'') {
            i = CopyBodyQuoted(body, i, out);
        } else {
            out.Add(static_cast<char>(c));
            ++i;
        }
        std::string &text = out.Text();
        if (pasteRight && before < text.size() && static_cast<unsigned char>(text[before]) == kNoExpandMark)
            text.erase(before, 1);
        pasteRight = false;
    }
}

// Copies "defined" with its operand name unexpanded (directive-mode rescanning).
void CopyDefinedOperand(ExpansionBuffer &out, std::string &name) {
    out.Add("defined", 7);
    bool blanks = false;
    while (IsBlank(Cur)) {
        blanks = true;
        Advance();
    }
    if (blanks) out.Add(' ');
    bool paren = Cur == '(';
    if (paren) {
        out.Add('(');
        Advance();
        while (IsBlank(Cur)) Advance();
    }
    if (IsIdentStart(Cur)) {
        ReadName(name);
        out.Add(name);
    }
    if (!paren) return;
    while (IsBlank(Cur)) Advance();
    if (Cur == ')') {
        out.Add(')');
        Advance();
    } else {
        QueuePreprocMessage(321, SEV_ERROR, "missing '%c'", ')');
    }
}

} // namespace

bool CopyQuoted(ExpansionBuffer *out) {
    int quote = Cur;
    EmitAndAdvance(out);
    for (;;) {
        if (Cur == quote) {
            EmitAndAdvance(out);
            return true;
        }
        if (Cur == '\n') {
            QueuePreprocMessage(305, SEV_ERROR, "unterminated string/char const");
            return false;
        }
        if (Cur == kEndOfInput || Cur == kFrameEnd) return true;
        if (Cur == '\\') {
            EmitAndAdvance(out);
            if (Cur == '\n' || Cur == kEndOfInput || Cur == kFrameEnd) continue;
        }
        EmitAndAdvance(out);
    }
}

void CopyNumber(ExpansionBuffer *out) {
    auto suffix = [&]() {
        bool l = false, u = false;
        for (int i = 0; i < 2; ++i) {
            if (!l && (Cur == 'l' || Cur == 'L'))
                l = true;
            else if (!u && (Cur == 'u' || Cur == 'U'))
                u = true;
            else
                break;
            EmitAndAdvance(out);
        }
    };
    if (Cur == '0' && (PeekChar() == 'x' || PeekChar() == 'X')) {
        EmitAndAdvance(out);
        EmitAndAdvance(out);
        while (Cur >= 0 && std::isxdigit(Cur)) EmitAndAdvance(out);
        suffix();
    } else {
        while (IsDigit(Cur)) EmitAndAdvance(out);
        if (Cur == '.' || Cur == 'e' || Cur == 'E') {
            while (IsDigit(Cur) || Cur == '.' || Cur == 'e' || Cur == 'E') {
                bool exponent = Cur == 'e' || Cur == 'E';
                EmitAndAdvance(out);
                if (exponent && (Cur == '+' || Cur == '-')) EmitAndAdvance(out);
            }
            if (Cur == 'f' || Cur == 'F' || Cur == 'l' || Cur == 'L') EmitAndAdvance(out);
        } else {
            suffix();
        }
    }
    // Letters and digits glued to a number belong to it and are never taken for a macro name.
    while (IsIdentChar(Cur)) EmitAndAdvance(out);
}

void ExpandMacroCall(MacroRec *m, bool mainText, uint32_t startLine, unsigned startPops) {
    std::vector<std::string> args;
    size_t given = 0;
    bool multiLine = false;
    if (!m->objectLike) {
        Advance();
        if (!CollectMacroArgs(args, given)) return;
        Cur = kNoChar; // the ')' is consumed
        multiLine = CurrentLine() != startLine || FilePops != startPops;
        size_t params = m->paramCount == kEmptyParamList ? 0 : m->paramCount;
        if (m->paramCount == kEmptyParamList && given == 1 && args[0].empty()) given = 0;
        if (given > params)
            QueuePreprocMessage(307, SEV_WARNING, "macro '%s': parameter count mismatch", m->name);
        else if (given < params)
            QueuePreprocMessage(307, SEV_ERROR, "macro '%s': parameter count mismatch", m->name);
    }
    std::vector<std::string> expanded(args.size());
    for (size_t k = 0; k < args.size(); ++k)
        if (!(m->rawParams & (uint64_t{1} << k))) expanded[k] = ExpandText(std::string(args[k]), false);

    ExpansionBuffer out;
    Substitute(m, args, expanded, out);
    if (multiLine && out.Text().empty()) out.Add(' ');
    if (mainText && multiLine) {
        // The call ended on a later line: the expansion starts an output line of its own,
        // numbered by a line mark.
        if (LastOut != '\n') PutOutputChar('\n');
        WriteLineMark(CurrentLine());
    }
    PushMacroFrame(m, std::move(out.Text()));
}

std::string ExpandText(std::string &&text, bool directiveMode) {
    int savedBase = RescanBase;
    PushMacroFrame(nullptr, std::move(text));
    int base = FrameCount;
    RescanBase = base;
    ExpansionBuffer out;
    std::string name;
    bool noExpand = false;
    for (;;) {
        int c = Cur;
        if (c == kFrameEnd || c == kEndOfInput) {
            if (FrameCount <= base || c == kEndOfInput) break;
            const std::string &t = out.Text();
            if (!t.empty() && (t.back() == '+' || t.back() == '-')) out.Add(' ');
            Advance();
            continue;
        }
        if (c == kNoExpandMark) {
            out.Add(static_cast<char>(c));
            noExpand = true;
            Advance();
            continue;
        }
        if (c == '"' || c == '\'') {
            CopyQuoted(&out);
            continue;
        }
        if (IsDigit(c) || (c == '.' && IsDigit(PeekChar()))) {
            CopyNumber(&out);
            continue;
        }
        if (!IsIdentStart(c)) {
            out.Add(static_cast<char>(c));
            Advance();
            continue;
        }
        bool blocked = noExpand;
        noExpand = false;
        ReadName(name);
        if (directiveMode && name == "defined") {
            CopyDefinedOperand(out, name);
            continue;
        }
        MacroRec *m = blocked ? nullptr : LookupMacro(name.c_str(), false);
        if (!m) {
            out.Add(name);
            continue;
        }
        RecordMacroRef(name, CurrentLine(), false);
        if (m->active) {
            // An active macro stays unexpanded here and in every later rescan.
            out.Add(static_cast<char>(kNoExpandMark));
            out.Add(name);
            continue;
        }
        if (m->objectLike) {
            ExpandMacroCall(m, false, CurrentLine(), FilePops);
            continue;
        }
        bool blanks = false;
        while (IsBlank(Cur) || (Cur == kFrameEnd && FrameCount > base)) {
            blanks = blanks || Cur != kFrameEnd;
            Advance();
        }
        if (Cur == '(') {
            ExpandMacroCall(m, false, CurrentLine(), FilePops);
            continue;
        }
        out.Add(name);
        if (blanks) out.Add(' ');
    }
    RescanBase = savedBase;
    EndRescanFrame();
    return std::move(out.Text());
}

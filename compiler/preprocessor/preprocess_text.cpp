// The preprocessor's main loop: recognises directive lines, skips inactive groups, copies
// ordinary text with strings, comments and numbers, and expands macro calls.
#include "preprocessor/preprocessor_state.h"

namespace {

// Skips what may stand between a function-like macro's name and its '(' in the source text:
// blanks, comments, line breaks and the ends of expansions.
void SkipToCallParen() {
    for (;;) {
        if (IsBlank(Cur) || Cur == '\n' || Cur == kFrameEnd) {
            Advance();
        } else if (Cur == '/' && (PeekChar() == '*' || PeekChar() == '/')) {
            Advance();
            SkipComment();
        } else {
            return;
        }
    }
}

void PutName(const std::string &name) { PutOutputText(name.data(), name.size()); }

// A name in the text: expands it when it is a macro that may be expanded here. Returns true when
// the search for a '(' passed line breaks and the output has been brought back to a line start.
bool TextName(const std::string &name, bool blocked) {
    MacroRec *m = blocked ? nullptr : LookupMacro(name.c_str(), false);
    uint32_t line = CurrentLine();
    if (m) RecordMacroRef(name, line, false);
    if (!m || m->active) {
        PutName(name);
        return false;
    }
    unsigned pops = FilePops;
    if (m->objectLike) {
        ExpandMacroCall(m, true, line, pops);
        return false;
    }
    SkipToCallParen();
    if (Cur == '(') {
        ExpandMacroCall(m, true, line, pops);
        return false;
    }
    PutName(name);
    PutOutputChar(' ');
    if (CurrentLine() == line && FilePops == pops) return false;
    // The search ran into later lines: end the output line and restore the line count, so that
    // the rest of the current line (or a directive on it) is seen in its place.
    PutOutputChar('\n');
    WriteLineMark(CurrentLine());
    return true;
}

// Skips an inactive line up to and including its line break.
void SkipInactiveLine() {
    while (Cur != '\n' && Cur != kEndOfInput) Advance();
    if (Cur == '\n') {
        PutOutputChar('\n');
        Advance();
    }
}

} // namespace

void PreprocessText() {
    Advance();
    bool lineStart = true;
    bool noExpand = false;
    std::string name;
    while (Cur != kEndOfInput) {
        if (lineStart) {
            lineStart = false;
            noExpand = false;
            if (!Frames[FrameCount].isMacro) {
                if (Resync) WriteLineMark(CurrentLine());
                SkipBlanksAndComments();
                if (Cur == kEndOfInput) break;
                PutOutputChar(' ');
                if (Cur == '#') {
                    Advance();
                    DirectiveLine();
                    lineStart = true;
                    continue;
                }
                if (SkipState) {
                    SkipInactiveLine();
                    lineStart = true;
                    continue;
                }
            }
        }
        int c = Cur;
        switch (c) {
        case '\n':
            PutOutputChar('\n');
            Advance();
            lineStart = true;
            continue;
        case ' ':
        case '\t':
        case '\v':
        case '\f':
            PutOutputChar(c);
            Advance();
            continue;
        case '"':
        case '\'': CopyQuoted(nullptr); continue;
        case '/':
            if (PeekChar() == '*' || PeekChar() == '/') {
                Advance();
                SkipComment();
                PutOutputChar(' ');
            } else {
                PutOutputChar('/');
                Advance();
            }
            continue;
        case kFrameEnd:
            // A sign at the end of an expansion never joins the text that follows.
            if (LastOut == '+' || LastOut == '-') PutOutputChar(' ');
            Advance();
            continue;
        case kNoExpandMark:
            if (Frames[FrameCount].isMacro) {
                noExpand = true;
                Advance();
                continue;
            }
            break;
        default: break;
        }
        if (IsDigit(c) || (c == '.' && IsDigit(PeekChar()))) {
            CopyNumber(nullptr);
        } else if (IsIdentStart(c)) {
            ReadName(name);
            lineStart = TextName(name, noExpand);
            noExpand = false;
        } else {
            PutOutputChar(c);
            Advance();
        }
    }
    CheckConditionalsClosed();
}

// Source input of the preprocessor: the input stack of files and expansion texts, the character
// reader with line splicing and trigraphs, comments, the optional reader plug-in, the expanded
// text with its line marks, and the queue of diagnostic lines.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstring>

#include "base/arena.h"
#include "base/browse.h"
#include "base/diagnostics.h"
#include "base/records.h"
#include "base/work_files.h"
#include "paths.h"
#include "preprocessor/preprocessor_state.h"

InputFrame Frames[kMaxFrames + 2];
int FrameCount = 0;
int FileTop = 0;
int Cur = kNoChar;
int RescanBase = 0;
bool Resync = false;
bool InLineComment = false;
bool InDefine = false;
unsigned FilePops = 0;
std::string MainSourceName;
int LastOut = '\n';
RdrOpenFn PluginOpen = nullptr;
RdrLineFn PluginLine = nullptr;
RdrCloseFn PluginClose = nullptr;
bool PluginActive = false;

namespace {

constexpr size_t kLineBufferSize = 65536;
constexpr int kPluginLineLimit = 65534; // bytes a plug-in line may take, terminator included
constexpr size_t kOutputBufferSize = 0x4000;
constexpr size_t kQueuedWarningLimit = 8;
constexpr size_t kMessageLineSize = 1024;

const char kTrigraphKeys[] = "=(/)'<!>-";
const char kTrigraphValues[] = "#[\\]^{|}~";

uint32_t LastLineNo = 0; // line counter of the last file popped
unsigned OwedBreaks = 0; // line breaks removed by splicing, written after the next one
char *OutputBuffer = nullptr;
size_t OutputFill = 0;
bool AnyOutput = false;
std::vector<std::string> MessageQueue;
size_t ExpansionTextRead = 0; // text the current macro use of the file text has pushed

// Reads the next physical line of a file into its line buffer.
bool ReadSourceLine(InputFrame &f) {
    char *b = f.lineBuffer.data();
    size_t n = 0;
    if (f.pluginHandle) {
        b[0] = '\0';
        if (PluginLine(b, kPluginLineLimit, f.pluginHandle) == 0)
            n = 0;
        else {
            b[kPluginLineLimit - 1] = '\0';
            n = std::strlen(b);
            if (n == 0) b[n++] = '\n';
        }
    } else {
        // A line of any length stays one line: the buffer grows to hold it.
        int c = 0;
        while ((c = getc_unlocked(f.stream)) != EOF) {
            if (n + 2 >= f.lineBuffer.size()) {
                f.lineBuffer.resize(2 * f.lineBuffer.size());
                b = f.lineBuffer.data();
            }
            if (c == '\n') {
                b[n++] = '\n';
                break;
            }
            b[n++] = c == 0 ? ' ' : static_cast<char>(c);
        }
    }
    if (n == 0) {
        f.buf = "";
        f.pos = 0;
        return false;
    }
    if (b[n - 1] != '\n') b[n++] = '\n';
    if (n >= 2 && b[n - 2] == '\r') b[--n - 1] = '\n';
    b[n] = '\0';
    f.buf = b;
    f.pos = 0;
    ++f.lineNo;
    return true;
}

// A '?' or '\' read from a file: replaces a trigraph and splices a line that ends in a
// backslash. Returns the character, or kNoChar when a splice moved reading to the next line.
int TrigraphOrSplice(InputFrame &f, int c) {
    if (c == '?') {
        char next = f.buf[f.pos];
        char third = next == '?' ? f.buf[f.pos + 1] : '\0';
        const char *hit = third ? std::strchr(kTrigraphKeys, third) : nullptr;
        if (!hit) return '?';
        f.pos += 2;
        c = kTrigraphValues[hit - kTrigraphKeys];
        if (c != '\\') return c;
    }
    size_t q = f.pos;
    while (f.buf[q] == ' ' || f.buf[q] == '\t') ++q;
    if (f.buf[q] != '\n' || f.buf[q + 1] != '\0') return '\\';
    if (!ReadSourceLine(f)) {
        // Nothing to join at the end of the file: the backslash stays and the line ends.
        f.buf = "\n";
        f.pos = 0;
        return '\\';
    }
    ++OwedBreaks;
    if (InLineComment && !InDefine)
        QueuePreprocMessage(329, SEV_WARNING, "single-line comment contains line-continuation");
    return kNoChar;
}

void PutRaw(char c) {
    if (OutputFill == kOutputBufferSize) FlushOutput();
    OutputBuffer[OutputFill++] = c;
}

void SavePendingChar() {
    if (FrameCount > 0) Frames[FrameCount].unget = Cur == kNoChar ? kNoUnget : Cur;
}

// Opens `path` for reading without waiting for a writer: a FIFO named as the source must end in
// error 319 like any other file that is not on disk, not hold the compilation up in open().
FILE *OpenWithoutWaiting(const std::string &path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    FILE *stream = ::fdopen(fd, "r");
    if (!stream) ::close(fd);
    return stream;
}

bool IsDiskFile(FILE *f) {
    struct stat st;
    return ::fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode);
}

std::string AbsoluteFolder(const std::string &path) {
    std::string full = path;
    if (full.empty() || full[0] != '/') {
        char cwd[4096];
        if (::getcwd(cwd, sizeof cwd)) full = std::string(cwd) + "/" + full;
    }
    return platform::DirName(full);
}

} // namespace

void Advance() {
    for (;;) {
        if (FrameCount == 0) {
            Cur = kEndOfInput;
            return;
        }
        InputFrame &f = Frames[FrameCount];
        if (f.unget != kNoUnget) {
            Cur = f.unget;
            f.unget = kNoUnget;
            return;
        }
        unsigned char c = static_cast<unsigned char>(f.buf[f.pos]);
        if (c != 0) {
            ++f.pos;
            if (f.isMacro || (c != '\\' && c != '?')) {
                Cur = c;
                return;
            }
            Cur = TrigraphOrSplice(f, c);
            if (Cur != kNoChar) return;
            continue;
        }
        if (f.isMacro) {
            // The end of an expansion is seen once before the frame is popped, so that a name
            // at its end is still looked up while its macro counts as active.
            if (!f.exhausted || FrameCount <= RescanBase) {
                f.exhausted = true;
                Cur = kFrameEnd;
                return;
            }
            PopInputFrame();
            continue;
        }
        if (ReadSourceLine(f)) continue;
        PopInputFrame();
        if (FrameCount == 0) {
            Cur = kEndOfInput;
            return;
        }
        WriteLineMark(Frames[FileTop].lineNo);
    }
}

int PeekChar() {
    if (FrameCount == 0) return kEndOfInput;
    const InputFrame &f = Frames[FrameCount];
    if (f.unget != kNoUnget) return f.unget;
    return static_cast<unsigned char>(f.buf[f.pos]);
}

bool OpenSourceFile(const std::string &path, bool writeMark) {
    if (FrameCount >= kMaxFrames) ReportFatal("INPUT FILE STACK OVERFLOW", 0, FT_PREPROCESSOR);
    if (path.size() > kMaxFileNameLength) {
        QueuePreprocMessage(318, SEV_ERROR, "can't open file '%.*s'", 200, path.c_str());
        return true;
    }
    FILE *stream = OpenWithoutWaiting(path);
    if (!stream) {
        QueuePreprocMessage(318, SEV_ERROR, "can't open file '%s'", path.c_str());
        return true;
    }
    if (!IsDiskFile(stream)) {
        QueuePreprocMessage(319, SEV_ERROR, "'%s': not a disk file", path.c_str());
        std::fclose(stream);
        return true;
    }
    void *handle = nullptr;
    if (PluginActive) {
        std::fclose(stream);
        stream = nullptr;
        handle = PluginOpen(path.c_str());
        if (!handle) {
            QueuePreprocMessage(318, SEV_ERROR, "can't open file '%s'", path.c_str());
            return true;
        }
    }
    SavePendingChar();
    InputFrame &f = Frames[++FrameCount];
    char *name = static_cast<char *>(ArenaAlloc(path.size() + 1, POOL_PASS));
    std::memcpy(name, path.c_str(), path.size());
    f.name = name;
    f.directory = AbsoluteFolder(path);
    f.stream = stream;
    f.pluginHandle = handle;
    f.isMacro = false;
    f.exhausted = false;
    f.macro = nullptr;
    f.unget = kNoUnget;
    f.lineNo = 0;
    f.fileBelow = FileTop;
    FileTop = FrameCount;
    f.lineBuffer.resize(kLineBufferSize);
    f.buf = "";
    f.pos = 0;
    if (Opt.browse) RegisterBrowseFile(name, 1);
    if (writeMark) WriteLineMark(1);
    return false;
}

void PushMacroFrame(MacroRec *macro, std::string &&text) {
    if (FrameCount >= kMaxFrames) ReportFatal(nullptr, SE_MACROS_NESTED, FT_SOURCE);
    // One macro use in the file text reads at most kExpansionLimit characters, its rescans and
    // nested expansions included: doubling macros (E1 as E0 E0, ... E30) would run for hours.
    if (FrameCount == FileTop) ExpansionTextRead = 0;
    ExpansionTextRead += text.size();
    if (ExpansionTextRead > kExpansionLimit) ExpansionBuffer::Overflow();
    SavePendingChar();
    InputFrame &f = Frames[++FrameCount];
    f.isMacro = true;
    f.exhausted = false;
    f.macro = macro;
    f.name = nullptr;
    f.unget = kNoUnget;
    f.text = std::move(text);
    f.buf = f.text.c_str();
    f.pos = 0;
    if (macro) ++macro->active;
    Advance();
}

void PopInputFrame() {
    InputFrame &f = Frames[FrameCount];
    if (f.isMacro) {
        if (f.macro) --f.macro->active;
    } else {
        if (f.pluginHandle)
            PluginClose(f.pluginHandle);
        else if (f.stream)
            std::fclose(f.stream);
        Resync = true;
        ++FilePops;
        LastLineNo = f.lineNo;
        FileTop = f.fileBelow;
        if (Opt.browse && FileTop) SetBrowseFile(Frames[FileTop].name);
    }
    f.macro = nullptr;
    f.name = nullptr;
    f.stream = nullptr;
    f.pluginHandle = nullptr;
    f.unget = kNoUnget;
    f.isMacro = false;
    f.exhausted = false;
    f.text.clear();
    f.buf = "";
    f.pos = 0;
    --FrameCount;
}

void EndRescanFrame() {
    PopInputFrame();
    InputFrame &f = Frames[FrameCount];
    Cur = f.unget == kNoUnget ? kNoChar : f.unget;
    f.unget = kNoUnget;
}

uint32_t CurrentLine() { return FileTop ? Frames[FileTop].lineNo : LastLineNo; }

std::string CurrentFileText() {
    const char *name = FileTop ? Frames[FileTop].name : MainSourceName.c_str();
    return std::string("\"") + name + "\"";
}

void SkipComment() {
    if (Cur == '/') {
        InLineComment = true;
        while (Cur != '\n' && Cur != kEndOfInput && Cur != kFrameEnd) Advance();
        InLineComment = false;
        return;
    }
    // A block comment ends at "*/"; it cannot run past the end of the file it started in.
    unsigned pops = FilePops;
    Advance();
    for (;;) {
        if (Cur == kEndOfInput || Cur == kFrameEnd || FilePops != pops) {
            QueuePreprocMessage(300, SEV_ERROR, "unterminated comment");
            return;
        }
        if (Cur == '*') {
            Advance();
            if (Cur == '/') {
                Advance();
                return;
            }
            continue;
        }
        if (Cur == '\n') PutOutputChar('\n');
        Advance();
    }
}

bool SkipBlanksAndComments() {
    bool skipped = false;
    for (;;) {
        if (IsBlank(Cur)) {
            Advance();
        } else if (Cur == '/' && (PeekChar() == '*' || PeekChar() == '/')) {
            Advance();
            SkipComment();
        } else {
            return skipped;
        }
        skipped = true;
    }
}

void ReadName(std::string &name) {
    name.clear();
    while (IsIdentChar(Cur)) {
        if (name.size() < kMaxNameLength) name.push_back(static_cast<char>(Cur));
        Advance();
    }
}

// ---------------------------------------------------------------------------------------------
// Output.
// ---------------------------------------------------------------------------------------------

void FlushOutput() {
    if (OutputFill == 0) return;
    size_t n = std::fwrite(OutputBuffer, 1, OutputFill, ExpandedSourceFile);
    bool failed = n != OutputFill;
    OutputFill = 0;
    if (failed) ReportFatal("FILE WRITE ERROR", 0, FT_WRITE);
}

void PutOutputChar(int c) {
    PutRaw(static_cast<char>(c));
    LastOut = c;
    AnyOutput = true;
    if (c != '\n') return;
    WriteMessageQueue();
    for (; OwedBreaks > 0; --OwedBreaks) PutRaw('\n');
}

void PutOutputText(const char *text, size_t length) {
    for (size_t i = 0; i < length; ++i) PutOutputChar(static_cast<unsigned char>(text[i]));
}

void WriteLineMark(uint32_t line) {
    if (!AnyOutput || LastOut != '\n') PutOutputChar('\n');
    std::string mark =
        "#line " + std::to_string(line) + " " + CurrentFileText() + " /" + std::to_string(SkipState) + "\n";
    for (char c : mark) PutRaw(c);
    LastOut = '\n';
    Resync = false;
}

void QueuePreprocMessage(int number, int severity, const char *format, ...) {
    bool isError = severity == SEV_ERROR;
    if (severity != SEV_ERROR && severity != SEV_MESSAGE && Opt.warningLevel == 0) return;
    // Errors are never dropped; warnings and messages beyond the eighth waiting line are.
    if (!isError && MessageQueue.size() >= kQueuedWarningLimit) return;
    const char *grade = isError ? "ERROR" : severity == SEV_MESSAGE ? "MESSAGE" : "WARNING";
    char line[kMessageLineSize];
    uint32_t lineNo = CurrentLine();
    int n = lineNo ? std::snprintf(line, sizeof line, "#error *** %s C%d IN LINE %u", grade, number, lineNo)
                   : std::snprintf(line, sizeof line, "#error *** %s C%d", grade, number);
    const char *file = FileTop ? Frames[FileTop].name : MainSourceName.c_str();
    size_t used = static_cast<size_t>(n);
    if (file && *file)
        n = std::snprintf(line + used, sizeof line - used, " OF %.300s: ", file);
    else
        n = std::snprintf(line + used, sizeof line - used, ": ");
    used += static_cast<size_t>(n);
    va_list args;
    va_start(args, format);
    n = std::vsnprintf(line + used, sizeof line - used - 1, format, args);
    va_end(args);
    used = std::min(used + static_cast<size_t>(n), sizeof line - 2);
    line[used++] = '\n';
    line[used] = '\0';
    MessageQueue.emplace_back(line, used);
}

const std::vector<std::string> &QueuedMessages() { return MessageQueue; }

void WriteMessageQueue() {
    for (const std::string &text : MessageQueue)
        for (char c : text) PutRaw(c);
    MessageQueue.clear();
}

void StartExpandedText() {
    ResetInput();
    OutputBuffer = static_cast<char *>(AllocOrFail(kOutputBufferSize));
}

void EndExpandedText() {
    WriteMessageQueue();
    FlushOutput();
    FreeMem(OutputBuffer);
    OutputBuffer = nullptr;
}

void ResetInput() {
    while (FrameCount > 0) PopInputFrame();
    FileTop = 0;
    Cur = kNoChar;
    RescanBase = 0;
    Resync = false;
    InLineComment = false;
    InDefine = false;
    LastLineNo = 0;
    OwedBreaks = 0;
    OutputFill = 0;
    AnyOutput = false;
    LastOut = '\n';
    MessageQueue.clear();
}

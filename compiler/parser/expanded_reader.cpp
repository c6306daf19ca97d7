// The expanded-text reader of the parse pass: control lines, line marks, the include stack that
// the listing follows, the registry of source files and the asm blocks.
#include "parser/expanded_reader.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/arena.h"
#include "base/browse.h"
#include "base/diagnostics.h"
#include "base/listing.h"
#include "base/records.h"
#include "base/run_info.h"
#include "base/source_position.h"
#include "base/work_files.h"
#include "controls/control_scanner.h"

char *ExpandedLine = nullptr;
size_t ExpandedLineLen = 0;
bool EndOfInput = false;
bool AsmStatementLine = false;
uint32_t CurFileId = 0;

namespace {

// One file of the include stack: the listing follows its source lines.
struct IncludeEntry {
    const char *name;
    FILE *listing;   // the source file opened for listing, or none
    uint32_t listed; // lines listed so far
};

std::vector<IncludeEntry> IncludeStack; // entry i is include depth i + 1
const char *MainSourceFile = nullptr;
uint32_t NextFileId = 1;
AsmBlockRec *LastAsmBlock = nullptr;
// Buffers of the current expanded line (with room for the asm prefix) and the listed line; they
// grow to the longest line read, so a line of any length stays one line.
std::vector<char> ExpandedBuffer;
std::vector<char> ListingLine;

enum LineKeyword { KW_LINE, KW_ERROR, KW_PRAGMA, KW_INCLUDE, KW_NONE };

// The control-line keyword at `text`; `rest` receives the text after it.
LineKeyword FindLineKeyword(const char *text, const char *&rest) {
    static const struct {
        const char *name;
        size_t length;
        LineKeyword kind;
    } keywords[] = {{"line", 4, KW_LINE}, {"error", 5, KW_ERROR}, {"pragma", 6, KW_PRAGMA}, {"include", 7, KW_INCLUDE}};
    size_t n = 0;
    while (std::isalnum(static_cast<unsigned char>(text[n])) || text[n] == '_') ++n;
    for (const auto &k : keywords)
        if (n == k.length && std::strncmp(text, k.name, n) == 0) {
            rest = text + n;
            return k.kind;
        }
    return KW_NONE;
}

// Reads a line into `buffer` (grown as needed, with `room` characters to spare at its end),
// ending it in '\n' (a CR before the line end belongs to it). Returns the length, 0 at the end
// of the file; `read` receives the number of characters taken from the file.
size_t ReadTextLine(FILE *file, std::vector<char> &buffer, size_t room, size_t *read = nullptr) {
    size_t n = 0;
    int c = 0;
    while ((c = getc_unlocked(file)) != EOF) {
        if (n + room + 2 >= buffer.size()) buffer.resize(std::max<size_t>(256, 2 * buffer.size()));
        buffer[n++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    if (read) *read = n;
    if (buffer.size() < n + room + 2) buffer.resize(n + room + 2);
    if (n == 0) {
        buffer[0] = '\0';
        return 0;
    }
    if (buffer[n - 1] != '\n') buffer[n++] = '\n';
    if (n >= 2 && buffer[n - 2] == '\r') buffer[--n - 1] = '\n';
    buffer[n] = '\0';
    return n;
}

// The .I file receives the expanded text exactly as read.
void WritePreprintLine(size_t length) {
    if (!PreprintFile) return;
    if (std::fwrite(ExpandedLine, 1, length, PreprintFile) != length) ReportFatal(PreprintName.c_str(), 0, FT_WRITE);
}

// A diagnostic line of the preprocessor: printed, and counted by its grade.
void PreprocessorDiagnostic(const char *rest) {
    while (*rest == ' ' || *rest == '\t') ++rest;
    const char *grade = rest;
    while (*grade && !std::isalpha(static_cast<unsigned char>(*grade))) ++grade;
    if (*grade == 'W') {
        if (Opt.warningLevel == 0) return;
        ++WarningCount;
    }
    ListingWrite(rest);
    std::fputs(rest, stdout);
    if (*grade != 'W' && *grade != 'M') CountError();
}

void PragmaLine(const char *rest) {
    ++CurLine;
    ListSourceUpTo();
    bool asmBefore = Opt.asmBlock != 0;
    PragmaControls(rest);
    if (asmBefore || !Opt.asmBlock) return;
    if (IncludeDepth > 1)
        ReportError(273, "#pragma asm/endasm not allowed in include files");
    else if (!InFunctionBody)
        AddAsmBlock(static_cast<uint16_t>(CurLine + 1));
}

char *PoolCopy(const char *text, size_t length, ArenaPool pool) {
    char *copy = static_cast<char *>(ArenaAlloc(length + 1, pool));
    std::memcpy(copy, text, length);
    return copy;
}

} // namespace

SourceFileRec *RegisterSourceFile(const char *name, int kind) {
    SourceFileRec *node = SourceFiles;
    SourceFileRec *last = nullptr;
    for (; node; last = node, node = node->next)
        if (::strcasecmp(node->name, name) == 0) break;
    if (!node) {
        node = ArenaNew<SourceFileRec>(POOL_SYMBOLS);
        size_t length = std::strlen(name);
        node->name = PoolCopy(name, length, POOL_SYMBOLS);
        node->nameLength = static_cast<uint32_t>(length);
        node->id = kind == 0 ? 0 : NextFileId++;
        (last ? last->next : SourceFiles) = node;
    }
    if (kind == 1) {
        struct stat st;
        if (::stat(name, &st) == 0) node->timeStamp = static_cast<uint32_t>(st.st_mtime);
        CurFileId = node->id;
    }
    if (Opt.browse && kind != 0) SetBrowseFile(name);
    return node;
}

void ReadLineDirective(const char *text) {
    const char *p = text;
    while (*p == ' ' || *p == '\t') ++p;
    unsigned long number = 0;
    for (; std::isdigit(static_cast<unsigned char>(*p)); ++p) number = std::min(number * 10 + (*p - '0'), 65536ul);
    while (*p == ' ' || *p == '\t') ++p;
    if (*p != '"') return;
    const char *start = ++p;
    while (*p && *p != '"' && *p != '\n') ++p;
    std::string name(start, static_cast<size_t>(p - start));
    if (name.empty()) return;
    if (*p == '"') ++p;

    RegisterSourceFile(name.c_str(), 1);
    while (*p == ' ' || *p == '\t') ++p;
    if (*p == '/') ActiveLine = p[1] == '0';
    CurLine = static_cast<uint16_t>(number ? number - 1 : 0);

    size_t found = IncludeStack.size();
    while (found > 0 && std::strcmp(IncludeStack[found - 1].name, name.c_str()) != 0) --found;
    if (found > 0) {
        for (size_t i = found; i < IncludeStack.size(); ++i)
            if (IncludeStack[i].listing) std::fclose(IncludeStack[i].listing);
        IncludeStack.resize(found);
    } else {
        bool first = IncludeStack.empty();
        IncludeEntry entry{PoolCopy(name.data(), name.size(), POOL_PASS), nullptr, 0};
        if (first || Opt.listInclude) entry.listing = std::fopen(name.c_str(), "r");
        if (!MainSourceFile) MainSourceFile = PoolCopy(name.data(), name.size(), POOL_MODULE);
        IncludeStack.push_back(entry);
    }
    IncludeDepth = static_cast<int>(IncludeStack.size());
    CurFileName = IncludeStack.back().name;
}

void ListSourceUpTo() {
    if (IncludeStack.empty()) return;
    IncludeEntry &top = IncludeStack.back();
    if (!top.listing || (IncludeDepth != 1 && !Opt.listInclude)) return;
    // Each line is listed with its own number.
    uint16_t current = CurLine;
    while (top.listed < current) {
        if (ReadTextLine(top.listing, ListingLine, 0) == 0) {
            std::fclose(top.listing);
            top.listing = nullptr;
            break;
        }
        CurLine = static_cast<uint16_t>(++top.listed);
        ListSourceLine(ListingLine.data());
    }
    CurLine = current;
}

void AddAsmBlock(uint16_t firstLine) {
    AsmBlockRec *block = ArenaNew<AsmBlockRec>(POOL_SYMBOLS);
    block->firstLine = firstLine;
    (LastAsmBlock ? LastAsmBlock->next : AsmBlocks) = block;
    LastAsmBlock = block;
}

void ReadExpandedLine() {
    AsmStatementLine = false;
    for (;;) {
        size_t read = 0;
        ExpandedLineLen = ReadTextLine(ExpandedSourceFile, ExpandedBuffer, kAsmPrefixLength, &read);
        ExpandedLine = ExpandedBuffer.data();
        if (ExpandedLineLen == 0) {
            EndOfInput = true;
            return;
        }
        if (IncludeDepth == 1) ++MainLineCount;
        WritePreprintLine(std::min(read, ExpandedLineLen));

        const char *p = ExpandedLine;
        while (*p == ' ' || *p == '\t') ++p;
        if (*p == '#') {
            ++p;
            while (*p == ' ' || *p == '\t') ++p;
            const char *rest = nullptr;
            switch (FindLineKeyword(p, rest)) {
            case KW_LINE: ReadLineDirective(rest); continue;
            case KW_ERROR: PreprocessorDiagnostic(rest); continue;
            case KW_PRAGMA: PragmaLine(rest); continue;
            case KW_INCLUDE:
                ++CurLine;
                ListSourceUpTo();
                ReadLineDirective(rest);
                continue;
            case KW_NONE: break;
            }
        }
        ++CurLine;
        if (Opt.noPreprocess)
            ListSourceLine(ExpandedLine);
        else
            ListSourceUpTo();
        if (ExpandedLineLen >= 2 && ExpandedLine[ExpandedLineLen - 2] == '\\') {
            ExpandedLine[ExpandedLineLen - 2] = '\n';
            ExpandedLine[--ExpandedLineLen] = '\0';
        }
        if (!Opt.asmBlock) return;
        if (InFunctionBody) {
            std::memmove(ExpandedLine + kAsmPrefixLength, ExpandedLine, ExpandedLineLen + 1);
            std::memcpy(ExpandedLine, "__asm ", kAsmPrefixLength);
            ExpandedLineLen += kAsmPrefixLength;
            AsmStatementLine = true;
            return;
        }
        if (LastAsmBlock) ++LastAsmBlock->lineCount;
    }
}

const char *MainSourceFileName() { return MainSourceFile ? MainSourceFile : SourceName.c_str(); }

void ResetExpandedReader() {
    for (IncludeEntry &e : IncludeStack)
        if (e.listing) std::fclose(e.listing);
    IncludeStack.clear();
    MainSourceFile = nullptr;
    NextFileId = 1;
    SourceFiles = nullptr;
    CurFileId = 0;
    AsmBlocks = LastAsmBlock = nullptr;
    ExpandedLineLen = 0;
    EndOfInput = false;
    MainLineCount = 0;
    AsmStatementLine = false;
    IncludeDepth = 0;
    ActiveLine = true;
    CurLine = 0;
}

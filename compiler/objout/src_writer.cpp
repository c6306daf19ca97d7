#include "objout/src_writer.h"

#include <strings.h>

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_set>

#include "base/diagnostics.h"
#include "base/run_info.h"
#include "module/global_symbols.h"
#include "module/source_files.h"
#include "objout/object_file.h"
#include "objout/object_output.h"
#include "objout/operand_text.h"

namespace {

constexpr size_t kFormatBufferSize = 16384;
// A source line is echoed in pieces of at most this many characters, each on a comment line.
constexpr int kEchoPieceLength = 509;
constexpr const char *kCommentPrefix = "; ";
constexpr const char *kAsmTextPrefix = "  ";

constexpr const char *kReservedWords[] = {"MOD",      "SHR",    "SHL",
                                          "NOT",      "AND",    "OR",
                                          "XOR",      "HIGH",   "LOW",
                                          "LT",       "LE",     "NE",
                                          "EQ",       "GE",     "GT",
                                          "R0",       "R1",     "R2",
                                          "R3",       "R4",     "R5",
                                          "R6",       "R7",     "A",
                                          "C",        "AB",     "DPTR",
                                          "PC",       "EQU",    "SET",
                                          "CODE",     "XDATA",  "DATA",
                                          "IDATA",    "BIT",    "NUMBER",
                                          "SEGMENT",  "CSEG",   "XSEG",
                                          "DSEG",     "ISEG",   "BSEG",
                                          "RSEG",     "DB",     "DW",
                                          "DS",       "DBIT",   "ORG",
                                          "USING",    "END",    "NAME",
                                          "PUBLIC",   "EXTRN",  "UNIT",
                                          "PAGE",     "INPAGE", "BITADDRESSABLE",
                                          "INBLOCK",  "AT",     "OVERLAYABLE",
                                          "STACKLEN", "ACALL",  "ADD",
                                          "ADDC",     "AJMP",   "ANL",
                                          "CALL",     "CJNE",   "CLR",
                                          "CPL",      "DA",     "DEC",
                                          "DIV",      "DJNZ",   "INC",
                                          "JB",       "JBC",    "JC",
                                          "JMP",      "JNB",    "JNC",
                                          "JNZ",      "JZ",     "LCALL",
                                          "LJMP",     "MOV",    "MOVC",
                                          "MOVX",     "MUL",    "NOP",
                                          "ORL",      "POP",    "PUSH",
                                          "RET",      "RETI",   "RL",
                                          "RLC",      "RR",     "RRC",
                                          "SETB",     "SJMP",   "SUBB",
                                          "SWAP",     "XCH",    "XCHD",
                                          "XRL",      "RJZ",    "RJNZ",
                                          "RJC",      "RJNC",   "MOVB",
                                          "JMPI",     "SYNC",   "PUSHA",
                                          "POPA",     "EMOV",   "MOVXW",
                                          "INC2",     "JNE",    "DEC2",
                                          "CMPW",     "JE",     "ADDW",
                                          "SUBW",     "MOVE",   "BNE",
                                          "BE",       "CMPWX"};

// The names of the module's sfr and sbit declarations: a register's own declaration (sfr B =
// 0xF0, sbit OV = 0xD2 of a register header) keeps its name, so that it declares the name the
// code prints for the register.
std::unordered_set<std::string> SfrNames;

FILE *SourceFile = nullptr;
uint32_t EchoedLines = 0; // source lines echoed so far
const AsmBlockRec *NextAsmBlock = nullptr;

void WriteRaw(const char *text, size_t length) { WriteObjectBytes(reinterpret_cast<const uint8_t *>(text), length); }

// Echoes the next source line behind `prefix`. A line longer than one piece is written in
// pieces, each a line of its own with the prefix, and counts as one source line, so the echo
// stays in step with the line numbers. Past the end of the source: "; *** sync lost ***".
void EchoSourceLine(const char *prefix) {
    char line[2 + kEchoPieceLength + 1];
    const size_t prefixLength = std::strlen(prefix);
    std::memcpy(line, prefix, prefixLength);
    bool first = true;
    for (;;) {
        if (!std::fgets(line + prefixLength, kEchoPieceLength + 1, SourceFile)) {
            if (first) WriteSrcText("; *** sync lost ***\n");
            break;
        }
        first = false;
        size_t length = std::strlen(line);
        const bool complete = line[length - 1] == '\n';
        WriteRaw(line, length);
        if (complete) break;
        WriteRaw("\n", 1);
        // A line that ends just behind a full piece, or the source's last line without a line
        // end, is complete here.
        const int next = std::fgetc(SourceFile);
        if (next == '\n' || next == EOF) break;
        std::ungetc(next, SourceFile);
    }
    ++EchoedLines;
}

void OpenSource() {
    SourceFile = std::fopen(SourceName.c_str(), "r");
    if (!SourceFile) {
        DiscardObjectFile();
        ReportFatal(SourceName.c_str(), 0, FT_NO_INPUT);
    }
}

} // namespace

void SyncSourceLines(uint32_t line) {
    while (EchoedLines < line) {
        EchoSourceLine(kCommentPrefix);
        if (NextAsmBlock && NextAsmBlock->firstLine == EchoedLines + 1) {
            for (uint16_t n = NextAsmBlock->lineCount; n > 0; --n) EchoSourceLine(kAsmTextPrefix);
            NextAsmBlock = NextAsmBlock->next;
        }
    }
}

void EchoSourceLinesBelow(uint32_t line) {
    while (EchoedLines < line) EchoSourceLine(kCommentPrefix);
}

void WriteSrcText(const char *format, ...) {
    char buffer[kFormatBufferSize];
    va_list args;
    va_start(args, format);
    int length = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (length < 0) ReportInternalError("WriteSrcText");
    if (static_cast<size_t>(length) < sizeof buffer) return WriteRaw(buffer, static_cast<size_t>(length));
    // Longer than the buffer (a very long invocation text): formatted again, whole.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    va_start(args, format);
    std::vsnprintf(text.data(), text.size(), format, args);
    va_end(args);
    WriteRaw(text.data(), static_cast<size_t>(length));
}

std::string SrcNameOf(const char *name, size_t length) {
    std::string text(name, length);
    if (!text.empty() && std::isdigit(static_cast<unsigned char>(text[0]))) return "_" + text;
    for (const char *word : kReservedWords)
        if (::strcasecmp(word, text.c_str()) == 0) return text + "?";
    // The code names these registers (MOV B,A; PUSH ACC): a variable, function or bit of the
    // same name would be the register to the assembler, which does not tell letter cases apart.
    if (IsPrintedRegisterName(text.c_str()) && !SfrNames.count(text)) return text + "?";
    return text;
}

std::string SrcNameOf(const char *name) { return SrcNameOf(name, std::strlen(name)); }

void WriteSrcFile(uint8_t modelFlags) {
    CreateObjectFile(SrcName);
    WriteSrcText("; %s generated from: %s\n", SrcName.c_str(), SourceName.c_str());
    WriteSrcText("; COMPILER INVOKED BY:\n;        %s\n\n", InvocationRecord.c_str());
    OpenSource();
    SfrNames.clear();
    for (const Symbol *s = GlobalSymbols; s; s = s->next)
        if (IsSfrDeclaration(s)) SfrNames.insert(s->name);
    EchoedLines = 0;
    NextAsmBlock = AsmBlocks;
    WriteSrcControls(modelFlags);
    WriteSrcSfrDecls();
    WriteSrcSegDecls();
    WriteSrcExterns();
    WriteSrcPublics();
    WriteSrcAbsVars();
    WriteSrcDataSegments();
    WriteSrcAbsBits();
    WriteSrcConstants();
    WriteSrcCode();
    WriteSrcPsocTable();
    WriteSrcText("\tEND\n");
    std::fclose(SourceFile);
    SourceFile = nullptr;
    // A file of a compilation with errors is never completed; the temporary file goes.
    if (ErrorCount == 0)
        CommitObjectFile();
    else
        DiscardObjectFile();
}

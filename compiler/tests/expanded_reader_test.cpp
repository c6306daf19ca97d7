// The expanded-text reader: line marks, diagnostic lines, pragma lines, the include stack, the
// registry of source files and asm blocks, read from hand-made expanded texts.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/diagnostics.h"
#include "base/listing.h"
#include "base/records.h"
#include "base/source_position.h"
#include "base/work_files.h"
#include "controls/control_scanner.h"
#include "controls/controls.h"
#include "parser/expanded_reader.h"

namespace {

// The reader reports through globals (CurLine, ActiveLine, IncludeDepth, SourceFiles, AsmBlocks),
// so the fixture resets them around a test. A test gives its text to Input, drains it with
// LexerLines or a loop of its own, and then checks what the last read left behind.
class ExpandedReader : public ::testing::Test {
  protected:
    void SetUp() override {
        Opt = OptionSettings{};
        Opt.print = 0;
        ResetDiagnostics();
        ResetListing();
        ResetControls();
        ResetControlScanner();
        ResetExpandedReader();
        InFunctionBody = false;
    }
    // DiagnosticLinesAreCountedByGrade calls this for each row and the framework calls it once
    // more, so the handle is cleared after closing; otherwise the second call would close it
    // twice.
    void TearDown() override {
        if (ExpandedSourceFile) std::fclose(ExpandedSourceFile);
        ExpandedSourceFile = nullptr;
        ResetExpandedReader();
        ResetListing();
        Opt = OptionSettings{};
        InFunctionBody = false;
    }

    // Call it once between SetUp and TearDown, because the old handle is overwritten without being
    // closed. The rewind puts the reader at the first byte.
    void Input(const std::string &text) {
        ExpandedSourceFile = std::tmpfile();
        std::fputs(text.c_str(), ExpandedSourceFile);
        std::rewind(ExpandedSourceFile);
    }
    // The lines the lexer receives, each with the current line number in front.
    std::vector<std::string> LexerLines() {
        std::vector<std::string> lines;
        // EndOfInput is tested after each read and before the line is used, so the read that finds
        // the end adds nothing.
        for (ReadExpandedLine(); !EndOfInput; ReadExpandedLine())
            lines.push_back(std::to_string(CurLine) + ":" + std::string(ExpandedLine, ExpandedLineLen));
        return lines;
    }
};

TEST_F(ExpandedReader, LineMarksNumberTheFollowingLines) {
    Input("\n#line 1 \"f.c\" /0\n int a;\n int b;\n#line 7 \"g.h\" /1\n x\n#line 3 \"f.c\" /0\n y\\\n");
    std::vector<std::string> lines = LexerLines();
    EXPECT_EQ(lines, (std::vector<std::string>{"1:\n", "1: int a;\n", "2: int b;\n", "7: x\n", "3: y\n"}));
    EXPECT_EQ(std::string(CurFileName), "f.c");
    EXPECT_EQ(IncludeDepth, 1);
    EXPECT_TRUE(ActiveLine);
}

TEST_F(ExpandedReader, SkipStateOfAMarkClearsTheActiveLineFlag) {
    Input("#line 1 \"f.c\" /0\n a\n#line 3 \"f.c\" /1\n");
    LexerLines();
    EXPECT_FALSE(ActiveLine);
    EXPECT_EQ(CurLine, 2);
}

TEST_F(ExpandedReader, DiagnosticLinesAreCountedByGrade) {
    struct Row {
        const char *line;
        int level;
        int errors, warnings, messages;
        // Tells whether the text must reach the console. At level 0 a warning is neither counted
        // nor printed, while a message is printed at that level without being counted.
        bool printed;
    } rows[] = {
        {"#error *** ERROR C300 IN LINE 1 OF f.c: x\n", 2, 1, 0, 0, true},
        {"#error *** WARNING C322 IN LINE 1 OF f.c: x\n", 2, 0, 1, 0, true},
        {"#error *** WARNING C322 IN LINE 1 OF f.c: x\n", 0, 0, 0, 0, false},
        {"#error *** MESSAGE C320 IN LINE 1 OF f.c: x\n", 0, 0, 0, 0, true},
    };
    for (const Row &r : rows) {
        // The counters are global, so each row needs a fresh state of its own.
        SetUp();
        Opt.warningLevel = static_cast<uint8_t>(r.level);
        Input(r.line);
        ::testing::internal::CaptureStdout();
        EXPECT_TRUE(LexerLines().empty());
        std::string printed = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(ErrorCount, r.errors) << r.line;
        EXPECT_EQ(WarningCount, r.warnings) << r.line;
        // The offset 7 skips "#error ", leaving the text that must be printed unchanged.
        EXPECT_EQ(printed, r.printed ? std::string(r.line + 7) : "") << r.line;
        TearDown();
    }
}

TEST_F(ExpandedReader, SameFileInAnyCaseIsOneRegistryNode) {
    RegisterSourceFile("f.OBJ", 0);
    // f.OBJ already holds id 0, so f.c gets 1 and G.H gets 2. F.C and g.h find those nodes again,
    // and the spelling seen first is kept. The last mark makes node 2 current.
    Input("#line 1 \"f.c\" /0\n a\n#line 1 \"G.H\" /0\n b\n#line 2 \"F.C\" /0\n c\n#line 1 \"g.h\" /0\n");
    LexerLines();
    std::vector<std::string> files;
    for (SourceFileRec *f = SourceFiles; f; f = f->next) files.push_back(std::to_string(f->id) + " " + f->name);
    EXPECT_EQ(files, (std::vector<std::string>{"0 f.OBJ", "1 f.c", "2 G.H"}));
    EXPECT_EQ(CurFileId, 2u);
}

TEST_F(ExpandedReader, PragmaLinesApplyTheirControls) {
    Input("#line 1 \"f.c\" /0\n #pragma NOREGPARMS OPTIMIZE(3)\n int a;\n");
    std::vector<std::string> lines = LexerLines();
    EXPECT_EQ(lines, (std::vector<std::string>{"2: int a;\n"}));
    EXPECT_EQ(Opt.regparms, 0);
    EXPECT_EQ(Opt.optimizeLevel, 3);
}

TEST_F(ExpandedReader, AsmBlockOutsideAFunctionIsCountedNotLexed) {
    Opt.src = 1;
    Input("#line 1 \"f.c\" /0\n #pragma ASM\n mov a,#1\n nop\n #pragma ENDASM\n int a;\n");
    EXPECT_EQ(LexerLines(), (std::vector<std::string>{"5: int a;\n"}));
    ASSERT_NE(AsmBlocks, nullptr);
    EXPECT_EQ(AsmBlocks->firstLine, 2);
    EXPECT_EQ(AsmBlocks->lineCount, 2);
    EXPECT_EQ(AsmBlocks->next, nullptr);
}

TEST_F(ExpandedReader, AsmBlockInsideAFunctionBecomesAsmStatements) {
    Opt.src = 1;
    InFunctionBody = true;
    Input("#line 1 \"f.c\" /0\n #pragma ASM\n nop\n #pragma ENDASM\n");
    std::vector<std::string> lines;
    bool asmFlag = false;
    for (ReadExpandedLine(); !EndOfInput; ReadExpandedLine()) {
        lines.push_back(ExpandedLine);
        // Taken while the line is current, so that it describes the delivered line and not the
        // read that ends the input.
        asmFlag = AsmStatementLine;
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"__asm  nop\n"}));
    EXPECT_TRUE(asmFlag);
    EXPECT_EQ(AsmBlocks, nullptr);
}

TEST_F(ExpandedReader, AsmPragmaInAnIncludeFileIsAnError) {
    Opt.src = 1;
    // The second mark enters h.h without a return to f.c, which makes it an include file. Opt.src
    // is set as in the accepted blocks above, so the include is what causes the refusal.
    Input("#line 1 \"f.c\" /0\n \n#line 1 \"h.h\" /0\n #pragma ASM\n");
    ::testing::internal::CaptureStdout();
    LexerLines();
    std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed, "*** ERROR C273 IN LINE 1 OF h.h: #pragma asm/endasm not allowed in include files\n");
}

} // namespace

/*
 * Runs a text through the lexer or the parser by way of temporary work files and turns what is
 * printed on stdout into diagnostics. Prepare resets options, diagnostics and reader before the
 * capture starts, and Finish ends the capture, so a captured run needs both in that order. The
 * symbol lookups read global tables, so they answer for the parse that ran last.
 */
#include "tests/parser_test_support.h"

#include "parser/statement_actions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <sstream>

#include "base/arena.h"
#include "base/diagnostics.h"
#include "base/source_position.h"
#include "base/work_files.h"
#include "parser/expanded_reader.h"
#include "parser/expression_actions.h"
#include "parser/lexer.h"
#include "parser/parse_pass.h"
#include "parser/statement_actions.h"
#include "symbols/symbol_table.h"

int ParseResult::errors() const {
    int n = 0;
    for (const Diagnostic &d : diagnostics) n += d.kind == "ERROR";
    return n;
}

// A negative line accepts the number wherever it was reported.
bool ParseResult::Has(int number, int line) const {
    for (const Diagnostic &d : diagnostics)
        if (d.number == number && (line < 0 || d.line == line)) return true;
    return false;
}

std::string ParseResult::Summary() const { return testsupport::DiagnosticSummary(diagnostics); }

namespace {

// The text becomes the expanded-text work file that the parse pass reads.
void Prepare(const std::string &text, void (*setup)()) {
    Opt = OptionSettings{};
    Opt.print = 0;
    // The hook runs after the reset to defaults, so its settings survive.
    if (setup) setup();
    ResetDiagnostics();
    CloseWorkStreams();
    ExpandedSourceFile = std::tmpfile();
    ConstInitFile = std::tmpfile();
    RamInitFile = std::tmpfile();
    IntermediateFile = std::tmpfile();
    std::fwrite(text.data(), 1, text.size(), ExpandedSourceFile);
    // Writing leaves the position at the end of the file, where a reader would find nothing.
    std::rewind(ExpandedSourceFile);
    ResetExpandedReader();
    CurFileName = "TEST.C";
}

ParseResult Finish(int status) {
    ParseResult r;
    r.status = status;
    r.output = testing::internal::GetCapturedStdout();
    r.diagnostics = ParseDiagnostics(r.output);
    return r;
}

} // namespace

ParseResult LexText(const std::string &text, void (*setup)(), void (*onToken)(int)) {
    Prepare(text, setup);
    testing::internal::CaptureStdout();
    ResetParser();
    InitKeywords();
    AllocExprNodes();
    // Token 0 ends the text and is not passed on.
    for (int t = NextToken(); t != 0; t = NextToken()) onToken(t);
    return Finish(0);
}

ParseResult ParseText(const std::string &text, void (*setup)()) {
    Prepare(text, setup);
    testing::internal::CaptureStdout();
    return Finish(ParseModule());
}

void ParseToFatalEnd(const std::string &text) {
    Prepare(text, nullptr);
    ParseModule();
}

Symbol *Global(const char *name) { return LookupGlobalName(InternName(name, std::strlen(name))); }

Symbol *Tag(const char *name) { return LookupName(InternName(name, std::strlen(name)), kFindTags); }

Symbol *Local(const char *name) {
    // Entries without a name are skipped, as strcmp needs a string.
    for (Symbol *s = LastClosedBlock; s; s = s->next)
        if (s->name && std::strcmp(s->name, name) == 0) return s;
    return nullptr;
}

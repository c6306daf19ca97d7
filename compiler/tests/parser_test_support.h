// Test support for the parser: a line source standing in for the expanded-text reader, and a
// runner that parses a text and collects the diagnostics it printed.
#pragma once
#include <string>
#include <vector>

#include "base/records.h"
#include "tool_runner.h"

using testsupport::Diagnostic;
using testsupport::ParseDiagnostics;

struct ParseResult {
    int status;
    std::vector<Diagnostic> diagnostics;
    std::string output;
    int errors() const;
    bool Has(int number, int line = -1) const;
    std::string Summary() const; // "C141@3 C231@7"
};

// Settings start from their defaults with the listing off; `setup` may change them.
ParseResult ParseText(const std::string &text, void (*setup)() = nullptr);
// Parses a text that ends in a fatal error, inside a death test: nothing is captured, as the
// child process ends before a capture's file could be removed.
void ParseToFatalEnd(const std::string &text);
// Runs the lexer alone over a text, calling `onToken` for each token up to the end.
ParseResult LexText(const std::string &text, void (*setup)(), void (*onToken)(int));
// Module-level symbol by its written name (null when absent).
Symbol *Global(const char *name);
Symbol *Tag(const char *name);
// A name of the last closed block (the body of the module's last function; null when absent).
Symbol *Local(const char *name);

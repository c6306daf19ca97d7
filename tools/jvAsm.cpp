// jvAsm: the tool chain's assembler (a build tool, not a deliverable). Assembles one source file
// of the dialect that tamsk writes with SRC into an OMF-51 object module for fennic.
//
//     jvAsm SOURCE [OBJECT(file)] [PRINT(file)|NOPRINT] [ROM(SMALL|COMPACT|LARGE)] [SET(name,...)]
//           [DEBUG] [EP]
//
// The module goes to OBJECT's file, else to the source's base name with ".OBJ" in the current
// folder, the listing to PRINT's file, else the base name with ".LST". Console: one line per diagnostic ("*** ERROR A<n> IN LINE <l> OF <file>: ..."), then
// "ASSEMBLY COMPLETE.  <w> WARNING(S),  <e> ERROR(S)". Exit code 0 clean, 1 warnings only,
// 2 errors, 3 fatal error. No argument, -h or --help print the usage, --version the version.
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "asm/assembler.h"
#include "info_request.h"

namespace {

constexpr int kExitClean = 0, kExitWarnings = 1, kExitErrors = 2, kExitFatal = 3;

using asm51::IsPunct;
using asm51::Tok;
using asm51::Token;

// The text between '(' and ')' of a control taken from the raw command line (a file name keeps
// its case and characters).
bool Argument(const std::string &raw, size_t &at, std::string &out) {
    size_t open = raw.find_first_not_of(" \t", at);
    if (open == std::string::npos || raw[open] != '(') return false;
    size_t close = raw.find(')', open);
    if (close == std::string::npos) return false;
    out = raw.substr(open + 1, close - open - 1);
    while (!out.empty() && out.back() == ' ') out.pop_back();
    while (!out.empty() && out.front() == ' ') out.erase(0, 1);
    at = close + 1;
    return true;
}

bool SameFile(const std::string &a, const std::string &b) {
    struct stat sa, sb;
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

bool ParseControls(const std::string &raw, asm51::Options &options, std::vector<std::string> &sets, std::string &bad) {
    size_t at = 0;
    while (true) {
        size_t start = raw.find_first_not_of(" \t", at);
        if (start == std::string::npos) return true;
        size_t end = raw.find_first_of(" \t(", start);
        if (end == std::string::npos) end = raw.size();
        std::string word = raw.substr(start, end - start);
        for (char &c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        at = end;
        std::string arg;
        bad = word;
        if (word == "DEBUG" || word == "EP") {
            continue;
        } else if (word == "NOPRINT" || word == "NOPR") {
            options.listing = false;
        } else if (word == "PRINT" || word == "PR") {
            if (!Argument(raw, at, options.listingFile) || options.listingFile.empty()) return false;
        } else if (word == "OBJECT" || word == "OJ") {
            if (!Argument(raw, at, options.objectFile) || options.objectFile.empty()) return false;
        } else if (word == "ROM") {
            if (!Argument(raw, at, arg)) return false;
            for (char &c : arg) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            if (arg == "SMALL")
                options.romModel = ROM_SMALL;
            else if (arg == "COMPACT")
                options.romModel = ROM_COMPACT;
            else if (arg == "LARGE")
                options.romModel = ROM_LARGE;
            else
                return false;
        } else if (word == "SET") {
            if (!Argument(raw, at, arg)) return false;
            for (const Token &t : asm51::Tokenize(arg))
                if (t.kind == Tok::Name)
                    sets.push_back(t.text);
                else if (t.kind != Tok::End && !IsPunct(t, ','))
                    return false;
        } else {
            return false;
        }
    }
}

} // namespace

int main(int argc, char **argv) {
    static const char usage[] = "usage: jvAsm SOURCE [OBJECT(file)] [PRINT(file)|NOPRINT] [ROM(SMALL|COMPACT|LARGE)]\n"
                                "             [SET(name,...)] [DEBUG] [EP]\n"
                                "  jvAsm --version prints the version\n";
    if (platform::AnswerInfoRequest(argc, argv, "jvAsm", TOOLCHAIN_TOOL_VERSION, usage)) return kExitClean;
    const std::string source = argv[1];
    std::string raw;
    for (int i = 2; i < argc; ++i) raw += std::string(argv[i]) + " ";
    asm51::Options options;
    std::vector<std::string> sets;
    std::string bad;
    if (!ParseControls(raw, options, sets, bad)) {
        asm51::Diagnostics::Fatal("PARSING INVOCATION LINE", bad, "UNKNOWN OR BAD CONTROL");
        return kExitFatal;
    }
    std::ifstream in(source, std::ios::binary);
    if (!in) {
        asm51::Diagnostics::Fatal("OPENING INPUT-FILE", source, "FILE DOES NOT EXIST");
        return kExitFatal;
    }
    std::ostringstream text;
    text << in.rdbuf();
    asm51::Assembler assembler(source, options);
    // An output never replaces the source (OBJECT(t.a51), or a source named like its listing).
    std::vector<std::string> outputs{assembler.ObjectName()};
    if (options.listing) outputs.push_back(assembler.ListingName());
    for (const std::string &output : outputs) {
        if (SameFile(source, output)) {
            asm51::Diagnostics::Fatal("CREATING OUTPUT-FILE", output, "WOULD REPLACE THE SOURCE FILE");
            return kExitFatal;
        }
    }
    for (const std::string &name : sets) assembler.DefineSetSymbol(name);
    assembler.Run(text.str());
    assembler.Diags().Summary();
    if (assembler.Diags().Errors() > 0) return kExitErrors;
    return assembler.Diags().Warnings() > 0 ? kExitWarnings : kExitClean;
}

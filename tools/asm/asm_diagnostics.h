// The assembler's diagnostics: numbered errors and warnings with the source line, in the console
// form the tool chain's build runner reads ("*** ERROR", "*** WARNING", "*** FATAL ERROR", and the
// closing count line ending in "ERROR(S)").
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace asm51 {

// Every diagnostic of the assembler: its number and its text.
enum Diag : uint8_t {
    D_SYNTAX = 1,           // the line does not have the form of a statement
    D_UNKNOWN_MNEMONIC = 2, // neither an instruction nor a directive
    D_BAD_OPERAND = 3,      // the instruction has no form with these operands
    D_UNDEFINED_SYMBOL = 4, // a name that is neither defined nor declared external
    D_OUT_OF_RANGE = 5,     // a value too wide for its field
    D_OUT_OF_REACH = 6,     // a relative jump whose target is not within -128..+127
    D_DUPLICATE_SYMBOL = 7, // a name defined twice
    D_NO_SEGMENT = 8,       // code, data or a label outside any segment
    D_NOT_ABSOLUTE = 9,     // a relocatable value where only a number will do
    D_BAD_RELOCATION = 10,  // an operation that no fixup can express
    D_WRONG_SEGMENT = 11,   // a directive the current segment's class does not allow
    D_UNSUPPORTED = 12,     // a form of the dialect this assembler does not build
    D_DIVIDE_BY_ZERO = 13,
    D_BAD_NUMBER = 14,
    D_TOO_MANY = 15,        // a fixed limit of the object module (segments, externals)
    D_NO_END = 16,          // warning: the source ends without END
    D_IGNORED_CONTROL = 17, // warning: a control line this assembler does not act on
    D_UNPAIRED_IF = 18,     // an ELSE or ENDIF without its IF, or an IF without its ENDIF
};

// The text of a diagnostic.
const char *DiagText(Diag number);
bool IsWarning(Diag number);

class Diagnostics {
  public:
    explicit Diagnostics(std::string file) : file_(std::move(file)) {}
    // "*** ERROR A<n> IN LINE <line> OF <file>: [<name>: ]<text>" on the console.
    void Report(Diag number, int line, const std::string &detail = {});
    // "*** FATAL ERROR: <action> <file>: <text>".
    static void Fatal(const std::string &action, const std::string &file, const std::string &text);
    // The closing line: "ASSEMBLY COMPLETE.  <w> WARNING(S),  <e> ERROR(S)".
    void Summary() const;
    const std::string &File() const { return file_; }
    int Errors() const { return errors_; }
    // Every diagnostic printed so far, with its source line, for the listing.
    const std::vector<std::pair<int, std::string>> &Printed() const { return printed_; }
    std::string SummaryText() const;
    int Warnings() const { return warnings_; }

  private:
    std::string file_;
    std::vector<std::pair<int, std::string>> printed_;
    int errors_ = 0;
    int warnings_ = 0;
};

} // namespace asm51

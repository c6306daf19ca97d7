/*
 * Gives each assembler message its text and severity, and prints, stores and counts the messages
 * of a run. Report looks the number up in one table, and the summary is built from the two
 * counters it raises. Fatal only prints: it neither counts nor stores its message, and it returns
 * to its caller.
 */
#include "asm/asm_diagnostics.h"

#include <cstdio>

namespace asm51 {

namespace {

struct DiagRow {
    Diag number;
    bool warning;
    const char *text;
};

constexpr DiagRow kDiagTable[] = {
    {D_SYNTAX, false, "syntax error"},
    {D_UNKNOWN_MNEMONIC, false, "unknown mnemonic"},
    {D_BAD_OPERAND, false, "bad operand for this instruction"},
    {D_UNDEFINED_SYMBOL, false, "undefined symbol"},
    {D_OUT_OF_RANGE, false, "value out of range"},
    {D_OUT_OF_REACH, false, "jump target out of reach"},
    {D_DUPLICATE_SYMBOL, false, "symbol defined twice"},
    {D_NO_SEGMENT, false, "no segment is active"},
    {D_NOT_ABSOLUTE, false, "absolute expression expected"},
    {D_BAD_RELOCATION, false, "invalid relocatable expression"},
    {D_WRONG_SEGMENT, false, "not allowed in a segment of this class"},
    {D_UNSUPPORTED, false, "not supported by this assembler"},
    {D_DIVIDE_BY_ZERO, false, "division by zero"},
    {D_BAD_NUMBER, false, "bad number"},
    {D_TOO_MANY, false, "too many segments or externals"},
    {D_NO_END, true, "missing END statement"},
    {D_IGNORED_CONTROL, true, "control ignored"},
    {D_UNPAIRED_IF, false, "IF, ELSE and ENDIF do not pair"},
};

// Searches by number, so the table's order is free except for its first row, which answers for a
// number that has no row: such a message reads "syntax error" and counts as an error.
const DiagRow &Row(Diag number) {
    for (const DiagRow &row : kDiagTable)
        if (row.number == number) return row;
    return kDiagTable[0];
}

} // namespace

const char *DiagText(Diag number) { return Row(number).text; }
bool IsWarning(Diag number) { return Row(number).warning; }

void Diagnostics::Report(Diag number, int line, const std::string &detail) {
    const bool warning = IsWarning(number);
    const std::string subject = detail.empty() ? std::string() : "'" + detail + "': ";
    // Holds only the fixed words and two numbers, at most 49 bytes with 32-bit ints; the file name
    // and detail have no length limit and are joined on as strings.
    char text[64];
    std::snprintf(text, sizeof text, "*** %s A%d IN LINE %d OF ", warning ? "WARNING" : "ERROR", number, line);
    std::string full = text + file_ + ": " + subject + DiagText(number);
    std::printf("%s\n", full.c_str());
    // Moves the text away, so it has to follow the printing.
    printed_.emplace_back(line, std::move(full));
    ++(warning ? warnings_ : errors_);
}

void Diagnostics::Fatal(const std::string &action, const std::string &file, const std::string &text) {
    std::printf("\n*** FATAL ERROR: %s %s: %s\n", action.c_str(), file.c_str(), text.c_str());
}

std::string Diagnostics::SummaryText() const {
    return "ASSEMBLY COMPLETE.  " + std::to_string(warnings_) + " WARNING(S),  " + std::to_string(errors_) +
           " ERROR(S)";
}

void Diagnostics::Summary() const { std::printf("\n%s\n", SummaryText().c_str()); }

} // namespace asm51

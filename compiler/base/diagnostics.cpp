/*
 * Formats numbered errors, warnings and messages into one shared buffer, writes them to the
 * listing and to standard output, and counts them. The report functions set WarningFlag or
 * MessageFlag, Format writes prefix and text, and EmitDiagnostic reads the same flags to choose
 * the counter, then clears them; with neither flag set the text is an error. Buffer and flags are
 * shared globals, so one diagnostic must be emitted before the next is formatted. ReportFatal
 * stands apart: it builds its own text, settles the output files and ends the process.
 */
#include "base/diagnostics.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/listing.h"
#include "base/records.h"
#include "base/run_info.h"
#include "base/source_position.h"
#include "base/work_files.h"

uint16_t ErrorCount = 0;
uint16_t WarningCount = 0;
uint16_t MessageCount = 0;
bool ReportingOn = true;
bool ExprErrorFlag = false;

namespace {

bool WarningFlag = false;
bool MessageFlag = false;
char DiagBuffer[4096];

const char *const ControlErrorTable[] = {"NON-NULL ARGUMENT EXPECTED\n",
                                         "UNKNOWN CONTROL\n",
                                         "'(' AFTER CONTROL EXPECTED\n",
                                         "')' AFTER PARAMETER EXPECTED\n",
                                         "RESPECIFIED OR CONFLICTING CONTROL\n",
                                         "BAD DIGIT IN NUMBER\n",
                                         "OUT OF RANGE NUMBER\n",
                                         "IDENTIFIER EXPECTED\n",
                                         "CAN'T HAVE GENERAL CONTROL IN INVOCATION-LINE\n",
                                         "INCOMPATIBLE CONTROL\n"};

const char *const SourceErrorTable[] = {"PARSE STACK OVERFLOW\n", "MORE THAN 100 ERRORS IN SOURCE-FILE\n",
                                        "PREPROCESSOR: MACROS TOO NESTED\n", "PREPROCESSOR: LINE TOO LONG (32K)\n",
                                        "TYPE-GEN: TYPE TOO COMPLEX\n"};

// Answers the prefix length, the offset at which Format appends the text. snprintf answers the
// length it wanted to write, so a longer prefix is cut back to 4095, which leaves Format room for
// at least the terminating zero.
int FormatDiagPrefix(int number) {
    const char *form = MessageFlag   ? "*** MESSAGE C%d IN LINE %d OF %s: "
                       : WarningFlag ? "*** WARNING C%d IN LINE %d OF %s: "
                                     : "*** ERROR C%d IN LINE %d OF %s: ";
    int n = std::snprintf(DiagBuffer, sizeof DiagBuffer, form, number, CurLine, CurFileName);
    return n < 0 ? 0 : (n >= static_cast<int>(sizeof DiagBuffer) ? static_cast<int>(sizeof DiagBuffer) - 1 : n);
}

// The flag must be cleared on every path: a WarningFlag left set by a dropped warning would make
// the next error print and count as a warning.
void EmitDiagnostic() {
    if (WarningFlag && ErrorCount > 0) {
        // A warning after the first error is neither printed nor counted.
        WarningFlag = false;
        return;
    }
    ListingWrite(DiagBuffer);
    std::fputs(DiagBuffer, stdout);
    if (MessageFlag) {
        ++MessageCount;
        MessageFlag = false;
    } else if (WarningFlag) {
        ++WarningCount;
        WarningFlag = false;
    } else {
        CountError();
    }
}

void Format(int number, const char *name, const char *text) {
    int n = FormatDiagPrefix(number);
    size_t room = sizeof DiagBuffer - static_cast<size_t>(n);
    if (name)
        std::snprintf(DiagBuffer + n, room, "'%s': %s\n", name, text);
    else
        std::snprintf(DiagBuffer + n, room, "%s\n", text);
}

// With level 2 in force, warnings of levels 0 to 2 pass and level 3 is dropped.
bool WarningWanted(int level) { return static_cast<uint8_t>(Opt.warningLevel) >= static_cast<uint8_t>(level); }

} // namespace

// EmitDiagnostic counts after printing, so with kMaxErrors at 100 the 101st error still appears
// before it ends the run.
void CountError() {
    if (++ErrorCount > kMaxErrors) ReportFatal(nullptr, SE_TOO_MANY_ERRORS, FT_SOURCE);
}

void ReportError(int number, const char *text) { ReportNameError(number, nullptr, text); }

void ReportNameError(int number, const char *name, const char *text) {
    if (!ReportingOn) return;
    Format(number, name, text);
    EmitDiagnostic();
}

void ReportWarning(int number, const char *text, int level) { ReportNameWarning(number, nullptr, text, level); }

void ReportNameWarning(int number, const char *name, const char *text, int level) {
    if (!ReportingOn || !WarningWanted(level)) return;
    WarningFlag = true;
    Format(number, name, text);
    EmitDiagnostic();
}

void ExprError(int number, const char *text) {
    if (ExprErrorFlag) return;
    // Set before the test for 213, so an unreported 213 in an inactive group also silences the
    // later errors of its expression.
    ExprErrorFlag = true;
    if (number == 213 && !ActiveLine) return;
    ReportError(number, text);
}

void ExprNameError(int number, const char *name, const char *text) {
    if (ExprErrorFlag) return;
    ExprErrorFlag = true;
    ReportNameError(number, name, text);
}

// Neither ReportingOn nor the warning level holds a message back, and ErrorCount stays as it is.
void ReportMessage(int number, const char *text) {
    MessageFlag = true;
    Format(number, nullptr, text);
    EmitDiagnostic();
}

void WarnUnreferenced(uint16_t line, const char *name, const char *what) {
    if (!ReportingOn || !WarningWanted(2)) return;
    // FormatDiagPrefix takes the line from CurLine, so the declaration's line is put there for
    // this one text and the old position restored afterwards.
    uint16_t saved = CurLine;
    CurLine = line;
    std::string text = std::string("unreferenced ") + what;
    WarningFlag = true;
    Format(280, name, text.c_str());
    EmitDiagnostic();
    CurLine = saved;
}

// Goes through ReportError, so it counts as an error and makes ErrorFreeSoFar false; with
// reporting off it prints nothing.
void ReportInternalError(const char *where) {
    std::string text = std::string("INTERNAL ERROR (") + where + ")";
    ReportError(kInternalErrorNumber, text.c_str());
}

// Builds the whole report first, since the same text goes to standard output and to
// CloseListingAfterFatal. `index` selects a row of the control or source table, or for FT_CREATE
// the object file (nonzero) or the listing (0); the other types ignore it. A null argument prints
// as empty text.
void ReportFatal(const char *argument, int index, FatalType type, const char *word) {
    std::string r = "\nTAMSK FATAL-ERROR -\n  ACTION:  ";
    auto fileLine = [&](const char *error) {
        r += "  FILE:    ";
        r += argument ? argument : "";
        r += "\n  ERROR:   ";
        r += error;
    };
    switch (type) {
    case FT_CONTROL:
        r += "PARSING INVOKE-/#PRAGMA-LINE\n  LINE:    ";
        r += argument ? argument : "";
        r += "\n  ERROR:   ";
        r += ControlErrorTable[index];
        if (word && word[0]) {
            r += "  CONTROL: ";
            r += word;
            r += "\n";
        }
        break;
    case FT_MEMORY: r += "ALLOCATING MEMORY\n  ERROR:   MEMORY SPACE EXHAUSTED\n"; break;
    case FT_NO_INPUT:
        r += "OPENING INPUT-FILE\n";
        fileLine("FILE DOES NOT EXIST\n");
        break;
    case FT_CREATE:
        r += index ? "CREATING OBJECT-FILE\n" : "CREATING LIST-FILE\n";
        fileLine("CAN'T CREATE FILE\n");
        break;
    case FT_NOT_DISK_FILE:
        r += "OPENING INPUT-FILE\n";
        fileLine("SOURCE MUST COME FROM A DISK-FILE\n");
        break;
    case FT_SOURCE: {
        r += "PARSING SOURCE-FILE\n";
        char buf[256];
        if (CurLine != 0)
            std::snprintf(buf, sizeof buf, "%s (LINE %d), %s", "  ERROR:   ", CurLine, SourceErrorTable[index]);
        else
            std::snprintf(buf, sizeof buf, "%s %s", "  ERROR:   ", SourceErrorTable[index]);
        r += buf;
        break;
    }
    case FT_TOO_MANY: r += "ANALYZING DECLARATIONS\n  ERROR:   TOO MANY SEGMENTS/PUBLICS/EXTERNALS\n"; break;
    case FT_INTERMEDIATE:
        r += "GENERATING INTERMEDIATE CODE\n  ERROR:   ";
        r += argument ? argument : "";
        break;
    case FT_WORK_FILE: r += "CREATING WORKFILE\n  ERROR:   CAN'T CREATE FILE\n"; break;
    case FT_WRITE:
        r += "WRITING TO FILE\n";
        fileLine("FILE WRITE-ERROR\n");
        break;
    case FT_PREPROCESSOR:
        r += "PREPROCESSING INPUT FILE\n  ERROR:   ";
        r += argument ? argument : "";
        r += "\n";
        break;
    }
    r += "TAMSK TERMINATED.\n";
    std::fputs(r.c_str(), stdout);
    std::fflush(stdout);
    // A run that ends for a failed write or creation (a full disk) keeps its earlier outputs whole;
    // any other fatal error ends its listing and preprocessor listing with what was written.
    bool keepOutputs = type != FT_WRITE && type != FT_CREATE;
    // Runs after the report has been flushed to standard output, so the cause is visible even if
    // completing a file fails. For example, FT_MEMORY keeps both outputs, while FT_WRITE drops the
    // listing and leaves PreprintFile uncommitted.
    CloseListingAfterFatal(r.c_str(), keepOutputs);
    if (keepOutputs && PreprintFile) CommitOutput(OUT_PREPRINT, PreprintFile, PreprintName);
    RemoveWorkFiles();
    std::exit(3);
}

void FatalNoMemory() { ReportFatal(nullptr, 0, FT_MEMORY); }
void FatalWorkWrite() { ReportFatal(":WORK:", 0, FT_WRITE); }

// Clears the two kind flags as well, so that a leftover one cannot change the kind of the next
// diagnostic.
void ResetDiagnostics() {
    ErrorCount = WarningCount = MessageCount = 0;
    ReportingOn = true;
    WarningFlag = MessageFlag = false;
}

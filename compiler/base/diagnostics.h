// Numbered diagnostics (errors, warnings, messages) and the fatal-error reporter.
#pragma once
#include <cstdint>

extern uint16_t ErrorCount;
extern uint16_t WarningCount;
extern uint16_t MessageCount;
// Off for the rest of the run once error 129 has been reported.
extern bool ReportingOn;
// True while reporting is on and no error has been counted: what the passes make still counts.
inline bool ErrorFreeSoFar() { return ReportingOn && ErrorCount == 0; }

// Errors a run reports before it ends with the fatal "MORE THAN 100 ERRORS IN SOURCE-FILE": a
// flood (an exponentially expanding macro gives millions) stays bounded in time and output.
constexpr uint16_t kMaxErrors = 100;
// Counts one error printed; the error past kMaxErrors ends the run.
void CountError();

void ReportError(int number, const char *text);
void ReportNameError(int number, const char *name, const char *text);
void ReportWarning(int number, const char *text, int level);
void ReportNameWarning(int number, const char *name, const char *text, int level);
void ReportMessage(int number, const char *text);
// Errors inside one expression: only its first is reported (ExprErrorFlag, cleared as the
// expression node store is reset for the next expression); error 213 not in an inactive group.
extern bool ExprErrorFlag;
void ExprError(int number, const char *text);
// As ExprError, in the form "'name': text".
void ExprNameError(int number, const char *name, const char *text);
// Warning 280 "'name': unreferenced what", printed with the declaration's line.
void WarnUnreferenced(uint16_t line, const char *name, const char *what);

// An impossible state of the compiler: error 253 "INTERNAL ERROR (where)". Compilation goes on
// to its end without an output module; the caller continues with a harmless value.
void ReportInternalError(const char *where);
constexpr int kInternalErrorNumber = 253;

// Kinds of fatal error: the action the report names and what it adds to it.
enum FatalType : int {
    FT_CONTROL = 0,       // parsing a control line: the control text, a ControlError row
    FT_MEMORY = 1,        // memory exhausted
    FT_NO_INPUT = 2,      // the source file does not exist
    FT_CREATE = 3,        // creating the listing (index 0) or the object file (index 1)
    FT_NOT_DISK_FILE = 4, // the source is a device
    FT_SOURCE = 5,        // parsing the source: a SourceError row
    FT_TOO_MANY = 6,      // too many segments, publics or externals
    FT_INTERMEDIATE = 7,  // generating intermediate code: the argument's text
    FT_WORK_FILE = 8,     // a work file cannot be created
    FT_WRITE = 9,         // writing the named file failed
    FT_PREPROCESSOR = 10  // preprocessing the input: the argument's text
};

// Fatal report of the given type; the argument is the control text (FT_CONTROL), a file name or
// a text. A control error may name the word it concerns (`word`, on a line "CONTROL:" of its own).
// Prints, removes the work files and exits with code 3.
[[noreturn]] void ReportFatal(const char *argument, int index, FatalType type, const char *word = nullptr);
[[noreturn]] void FatalNoMemory();
[[noreturn]] void FatalWorkWrite();

// Rows of the control-error table (fatal type 0).
enum ControlError {
    CE_NON_NULL_ARGUMENT = 0,
    CE_UNKNOWN_CONTROL = 1,
    CE_OPEN_PAREN = 2,
    CE_CLOSE_PAREN = 3,
    CE_RESPECIFIED = 4,
    CE_BAD_DIGIT = 5,
    CE_OUT_OF_RANGE = 6,
    CE_IDENTIFIER_EXPECTED = 7,
    CE_GENERAL_CONTROL = 8,
    CE_INCOMPATIBLE = 9
};

// Rows of the source-error table (fatal type 5).
enum SourceError {
    SE_PARSE_STACK = 0,
    SE_TOO_MANY_ERRORS = 1,
    SE_MACROS_NESTED = 2,
    SE_LINE_TOO_LONG = 3,
    SE_TYPE_TOO_COMPLEX = 4
};

// Counters and switches back to their start values (for tests).
void ResetDiagnostics();

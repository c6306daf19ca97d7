// The run's output files. Each is written under a temporary name beside its final name and renamed
// into place when the run keeps it; a fatal error or Ctrl-C removes the temporary file, so an
// earlier file of the final name stays untouched.
#pragma once
#include <string>

enum OutputKind {
    kOutputAbsolute,   // the absolute object module
    kOutputListing,    // the map listing
    kOutputRegFile,    // REGFILE
    kOutputSymbolFile, // GD_FILE
    kOutputKinds
};

// Creates the temporary file for `finalName`; returns its descriptor or -1.
int BeginOutput(OutputKind kind, const std::string &finalName);
// Opens the temporary file of an output again for reading and writing; -1 when that fails.
int ReopenOutput(OutputKind kind);
// Renames a finished output to its final name; false when that fails.
bool CommitOutput(OutputKind kind);
// Removes the temporary file of an output that is not kept.
void DiscardOutput(OutputKind kind);
void DiscardAllOutputs();
// Async-signal-safe removal of every temporary file (Ctrl-C).
void DiscardOutputsOnSignal();

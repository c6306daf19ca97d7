// The run's output files. Each is written under a temporary name beside its final name; at the
// end of the run all that the run keeps are put in place together, or none is: a fatal error or
// Ctrl-C removes the temporary files, so earlier files of the final names stay untouched.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

enum class OutputKind : uint8_t {
    Absolute,   // the absolute object module
    Listing,    // the map listing
    RegFile,    // REGFILE
    SymbolFile, // GD_FILE
};
constexpr int kOutputKinds = 4;

// Creates the temporary file for `finalName`; returns its descriptor or -1.
int BeginOutput(OutputKind kind, const std::string &finalName);
// Opens the temporary file of an output again for reading and writing; -1 when that fails.
int ReopenOutput(OutputKind kind);
// The first pending output whose final name cannot take a file (a folder of that name), or none
// when every one can.
std::optional<OutputKind> FirstBlockedOutput();
// Puts every pending output in place, all or none: the files of the final names are set aside
// under temporary names, the new files renamed into place and the set-aside files removed. When a
// rename fails, the outputs already put in place are taken back, the set-aside files restored and
// the kind of the failed output answered (its temporary file stays pending, to be discarded);
// none when all are in place. Interrupts wait until it is done; once the outputs are in
// place they are ignored, since an abort could no longer take anything back.
std::optional<OutputKind> CommitAllOutputs();
// The final name of an output.
const std::string &OutputName(OutputKind kind);
// Removes the temporary file of an output that is not kept.
void DiscardOutput(OutputKind kind);
void DiscardAllOutputs();
// Async-signal-safe removal of every temporary file (Ctrl-C).
void DiscardOutputsOnSignal();

// A file name that stands for the console ("CON") or for nothing ("NUL"), any letter case.
bool IsConsoleName(const std::string &name);
bool IsNullName(const std::string &name);

// The linker's main program: the banner, the phases in their fixed order and the exit code.
#pragma once
#include <string>

// Exit codes of a run.
enum ExitCode {
    kExitClean = 0,
    kExitWarnings = 1,
    kExitErrors = 2,
    kExitFatal = 3, // fatal error, command-file error or Ctrl-C
};

// One whole run; returns the exit code.
int FennicMain(int argc, char **argv);

// Sets every run-wide table and setting to its state at the start of a run.
void ResetRun();

// Computes the default library folder from the program's absolute path.
std::string LibraryFolderOf(const std::string &programPath);

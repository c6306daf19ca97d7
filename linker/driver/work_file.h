// The work file of the call-tree analysis: a unique file (mkstemp, mode 0600) in the folder named by
// TAMSKTMP, else TMP, else the current folder; removed on every end of the run.
#pragma once
#include <string>

// The folder the work file is made in, ending with '/' (empty for the current folder).
std::string WorkFileFolder();
// Creates and opens the work file; failure is fatal error 213.
void OpenWorkFile();
// Closes and removes the work file; does nothing when none exists.
void CloseWorkFile();
// Async-signal-safe removal (Ctrl-C).
void RemoveWorkFileOnSignal();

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
// Appends bytes; rewinds to the start; reads up to `size` bytes back and returns how many (fewer at
// the end). A failure is fatal error 213.
void WriteWorkFile(const void *data, size_t size);
void RewindWorkFile();
size_t ReadWorkFile(void *data, size_t size);
// Async-signal-safe removal (Ctrl-C).
void RemoveWorkFileOnSignal();

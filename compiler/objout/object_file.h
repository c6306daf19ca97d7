// The object file on disk. The module is written to a temporary file beside the target and
// renamed into place only when it is complete, so a failed run never leaves half a module and
// never touches an object file of an earlier run. Every failure is the fatal report of the object
// file: creating (or replacing) it, "CREATING OBJECT-FILE"; writing it, "WRITING TO FILE".
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Creates the temporary file beside `target`. An existing target without any write permission
// is kept and reported as not creatable.
void CreateObjectFile(const std::string &target);
// True between CreateObjectFile and CommitObjectFile or DiscardObjectFile.
bool ObjectFileOpen();
void WriteObjectBytes(const uint8_t *data, size_t count);
// Modification time of the temporary file (the object file's creation time).
uint32_t ObjectFileTime();
// Completes the file and renames it to the target.
void CommitObjectFile();
// Closes and removes the temporary file, if any (a module with errors). A fatal error or Ctrl-C
// removes it with the work files (OutputTempNames).
void DiscardObjectFile();

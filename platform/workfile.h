// Work files and temporary files: unique names created exclusively with mode 0600.
#pragma once
#include <cstddef>
#include <string>

namespace platform {

// Creates a new file named `prefix` + a unique suffix (mkstemp, mode 0600) and writes its name
// into `dest` (`room` bytes). Ctrl-C, SIGTERM and SIGHUP are held from before the file exists
// until its name is complete in `dest`, so a handler that removes the file named there never
// misses it. Returns the open descriptor, or -1 with `dest` empty when the name does not fit or no
// file could be created.
int MakeUniqueFile(const std::string &prefix, char *dest, size_t room);

// Creates a new empty work file named `folder` + `prefix` + a unique suffix into `dest`, as
// MakeUniqueFile does, and closes it. Returns false (and `dest` empty) when that fails.
bool CreateUniqueFile(const std::string &folder, const std::string &prefix, char *dest, size_t room);

} // namespace platform

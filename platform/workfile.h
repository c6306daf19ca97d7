// Work files: unique names in a folder, created exclusively with mode 0600.
#pragma once
#include <string>

namespace platform {

// Creates a new empty file named `folder` + `prefix` + a unique suffix (mkstemp, mode 0600)
// and closes it. Returns the name, or an empty text when no file could be created.
std::string CreateUniqueFile(const std::string &folder, const std::string &prefix);

} // namespace platform

// File names as users and files of the tool chain write them: '\' or '/' as separators,
// case-blind lookup when the exact name does not exist.
#pragma once
#include <climits>
#include <cstddef>
#include <string>

namespace platform {

// Room for a path name and its terminating zero.
constexpr size_t kPathRoom = PATH_MAX;

// True for '/' and '\'.
bool IsPathSeparator(char c);

// Name with every '\' turned into '/'.
std::string NormalizeSeparators(const std::string &name);

// The name as given when a file or folder of that name exists (a Linux name may hold '\'), else
// the name with its separators normalized.
std::string ExistingOrNormalized(const std::string &name);

// The part after the last '/', '\' or ':'.
std::string BaseName(const std::string &path);

// The part up to and including the last '/', '\' or ':' (empty when there is none).
std::string DirName(const std::string &path);

// Returns the name of an existing file for `name`: the name itself when it exists as given, else
// with its separators normalized when that exists, else the first match found by comparing each
// path component without regard to case. Returns the normalized name unchanged when nothing
// matches.
std::string ResolveCaseBlind(const std::string &name);

// The running program's own file, from /proc/self/exe; `fallback` when that cannot be read.
std::string OwnExecutablePath(const std::string &fallback);

// True when the path names an existing regular file or folder.
bool PathExists(const std::string &path);

// True when the path names an existing regular file (exactly; no case-blind retry).
bool IsRegularFile(const std::string &path);

// True when the path (looked up case-blind) names a device (/dev/zero), a folder or a socket:
// nothing a program may write files beside as if it were a file of that folder.
bool IsDeviceOrFolder(const std::string &path);

} // namespace platform

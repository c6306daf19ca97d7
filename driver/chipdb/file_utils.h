// Path, file and timing helpers of the driver context, the burn-file maker and the flow control.
#pragma once
#include <string>
#include <vector>

#include "whole_file.h"

// The largest file the driver reads whole (HEX, burn and board-firmware files, option files, the
// chip database, the map listing): a 128 KB image written one byte a HEX record stays far below
// it; a device such as /dev/zero is refused at this many bytes instead of read on.
constexpr size_t kReadFileMaxBytes = 8u << 20;

// Whether a character is a blank of a line of the chip and settings files (a space or a tab).
inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }
// Waits the given microseconds (0 returns at once).
void DelayMicroseconds(unsigned microseconds);
// The decimal number after the first "=" that follows the key in the text (at most 63 digits, from
// the first digit after the "="); 0 when the key or the "=" is missing.
int ReadNumberAfterKey(const std::string &text, const std::string &key);
// The version file of a driver folder (and of a make package): "Current Version = N" on its first line.
constexpr const char *kAppCheckFile = "appCheck";
// The "Current Version" number of the first line of the folder's version file; 0 without one.
int ReadAppCheckVersion(const std::string &folder);
// Appends blanks until the text has at least `width` characters.
void PadWithSpaces(std::string &text, size_t width);
// The folder of a path with its trailing separator ("" when it has none).
std::string GetFolderOfPath(const std::string &path);
// Whether the path names a regular file.
bool FileExists(const std::string &path);
// The path without the extension of its last name ("dir/a.b.c" -> "dir/a.b"; unchanged without one).
std::string WithoutExtension(const std::string &path);
// The file name of a path, with or without its extension.
std::string GetFileTitleOfPath(const std::string &path, bool withExtension);
// Empties and (with `removeFolder`) removes a folder. Symbolic links are removed, never followed;
// "", "/" and the home folder are refused (false).
bool DeleteFolderTree(const std::string &folder, bool removeFolder);
// Creates a new empty file (mode 0600) in the temporary folder and returns its name; "" on failure.
std::string MakeTempFileName();
// Creates a new folder (mode 0700) in the temporary folder and returns its path; "" on failure.
std::string MakeTempFolder();
// The non-empty pieces of the text between delimiter characters.
void SplitToStringArray(std::vector<std::string> &out, const std::string &text, const std::string &delimiters);
// Writes the text as the file's whole content: beside the file first, then renamed into place
// (whole_file.h).
using platform::WriteWholeFile;

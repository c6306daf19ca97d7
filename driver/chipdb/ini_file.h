// The one reader and writer of the driver's INI-like settings files: "[section]" lines, then one
// "key = value" a line. Sections and keys are matched without regard to case; a key matches a line
// whose text before its first '=' is the key as a whole (blanks after it ignored). Lines are written
// with CR LF; on reading, a CR before the LF belongs to the line end.
#pragma once
#include <span>
#include <string>

// A value handed out by the reader has at most this many characters.
constexpr size_t kIniValueMaxLength = 249;

// The text with its ASCII letters in upper case: keys compare so.
std::string UpperCase(std::string s);

// False with "FILE:LINE: what" in `error` when the file is malformed (a NUL character, a line that
// begins with '[' but is no section line); true for a sound file and for one that cannot be
// opened, which the readers and the writer take as missing.
bool CheckIniFile(const std::string &file, std::string &error);

// Looks the key up in the section (every line when the section is ""). True when a key line was
// found: `out` then holds its value ("" for a line without '='); otherwise `out` is "". False too
// when the file cannot be opened or is malformed; a malformed file leaves "FILE:LINE: what" in
// *error and `out` unchanged.
bool ReadIniValue(const std::string &file, const std::string &section, const std::string &key, std::string &out,
                  std::string *error = nullptr);

// The 1-based line of the key line ReadIniValue reads, 0 when there is none (or the file cannot be
// read), for a message about its value.
int IniValueLine(const std::string &file, const std::string &section, const std::string &key);

// The same lookup without a result: a file that cannot be opened (or is malformed) leaves `out` as
// it was; otherwise `out` holds the value or "" when the key is missing.
void ReadIniValueEx(const std::string &file, const std::string &section, const std::string &key, std::string &out);

// Sets the key in the section, adding the section and the key where needed; keys up to the written
// one are upper-cased and the empty lines before it dropped, the lines after it copied unchanged.
// A missing file is never created. The new text goes to a temporary file beside the file, which
// is renamed over it. True when the file was rewritten; a malformed file is left alone with
// "FILE:LINE: what" in *error, and one whose new text cannot be written (a full disk) with
// "FILE cannot be written: REASON".
bool WriteIniValue(const std::string &file, const std::string &section, const std::string &key,
                   const std::string &value, std::string *error = nullptr);

// One key's place and value, for writing several at once.
struct INI_KEY_VALUE {
    std::string section, key, value;
};
// Sets the keys in order as WriteIniValue sets each, in one rewrite of the file: all of them are
// written or none (a save that fails part-way leaves the file as it was).
bool WriteIniValues(const std::string &file, std::span<const INI_KEY_VALUE> entries, std::string *error = nullptr);

// The largest file CopyWholeFile copies: far more than the package's programs and pictures.
constexpr size_t kCopyMaxBytes = 64u << 20;

// Copies the source's whole content over the target; the target is replaced only once the copy is
// complete (written beside it and renamed). False when the source cannot be read (or passes
// kCopyMaxBytes), when the target cannot be written, or, with `keepExisting`, when the target
// already exists (nothing is done); `*reason` (when given) then names the file and says why
// ("FILE cannot be opened", "FILE cannot be written: No space left on device").
bool CopyWholeFile(const std::string &source, const std::string &target, bool keepExisting,
                   std::string *reason = nullptr);

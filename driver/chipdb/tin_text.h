// The text reading of option files: bracketed section names ("[FLASHSIZE]") anywhere in a line,
// followed by value lines up to the next line that starts with '[' and holds ']'. Lines are read
// whole; the line feed (and a carriage return before it) is not part of the line.
#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "chipdb/numbers.h"

class CTinText {
  public:
    // Reads the file's lines; false with "FILE:0: why" in `error` when it cannot be read or holds
    // more than kReadFileMaxBytes (chipdb/file_utils.h).
    bool Load(const std::string &file, std::string &error);
    void SetText(const std::string &text);
    const std::string &FileName() const { return file_; }
    // "FILE:LINE: ", the start of a message about a line of the text.
    std::string Where(int line) const { return file_ + ":" + std::to_string(line) + ": "; }

    // Index of the first line containing the section name, -1 when there is none. The line (1-based)
    // is noted for Line(), and the name as one the reader knows (CheckSectionNames).
    int FindSection(const std::string &section);
    // The 1-based line of a section found before (1 when it was not found).
    int Line(const std::string &section) const;
    // Whether a section was found by a search before.
    bool Found(const std::string &section) const { return found_.count(section) != 0; }
    // The value lines of a section that starts at line index `at`: comments (';', '*') and lines
    // shorter than two characters skipped. Each with its 1-based line number.
    std::vector<std::pair<std::string, int>> ValueLines(int at) const;
    // The line right after a section line ("" when there is none) and its line number.
    std::pair<std::string, int> LineAfter(int at) const;
    // The value lines of a section (ValueLines), none when it is absent; a section that is there
    // without a value line is kept as the file's fault ("[INFO_SADDR] has no value"): it would read
    // as 0.
    std::vector<std::pair<std::string, int>> SectionLines(const std::string &section);
    // After the reading: false, with "FILE:LINE: what" in `error`, at the first section line ('['
    // first, holding ']') whose name the reader never looked for (a misspelling, whose values would
    // be skipped) or whose section stands above it already (its values would be skipped).
    bool CheckSectionNames(std::string &error) const;

    // The number fields of the text, each value line or token read whole (CNumberFields): the
    // first one that is no number, or too large for its field, is kept as the file's error.
    CNumberFields &Numbers() { return numbers_; }

    // The last value line of the section, a number in the base of at most `most`, into `out`;
    // false (out unchanged) when the section is absent.
    bool SectionValue(const std::string &section, uint32_t &out, int base, uint32_t most = CNumberFields::kAny);
    // Each value line's blank-separated tokens, hexadecimal bytes, into out[0], out[1], ... (at
    // most `size`; each line starts again at byte 0). False when the section is absent.
    bool SectionBytes(const std::string &section, uint8_t *out, size_t size);

  private:
    std::string file_;
    std::vector<std::string> lines_;
    std::map<std::string, int> found_;
    std::set<std::string> asked_; // every section the reader looked for
    CNumberFields numbers_;
};

// Splits a text at blanks, tabs and line ends into its non-empty tokens.
std::vector<std::string> SplitTokens(const std::string &text);

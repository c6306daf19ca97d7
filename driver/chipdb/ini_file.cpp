/*
 * Reads and rewrites INI-like settings files, and copies whole files. A call loads its file afresh
 * through ReadLines, which refuses malformed lines; Lookup then finds a key for the readers, while
 * WithKey builds a new list of lines for the writers. Nothing is cached between calls. Lookup and
 * WithKey each walk the sections on their own but share KeyPart and EqualNoCase, so a change to
 * how a key or section matches belongs in those helpers, or a write could miss the line a read
 * finds.
 */
#include "chipdb/ini_file.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

#include "chipdb/file_utils.h"
#include "paths.h"

std::string UpperCase(std::string s) {
    for (char &c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

namespace {

constexpr char kEndOfFile = 26; // Ctrl-Z at the start of a line ends the file

bool EqualNoCase(const std::string &a, const std::string &b) { return UpperCase(a) == UpperCase(b); }

// "[name]" with the bracket as the last character.
bool IsSectionLine(const std::string &line) { return line.size() >= 2 && line[0] == '[' && line.back() == ']'; }
std::string SectionName(const std::string &line) { return line.substr(1, line.size() - 2); }

// The lines of a settings file up to a Ctrl-Z line, without their line ends. False when the file
// cannot be opened or is malformed (*error then names the line).
bool ReadLines(const std::string &file, std::vector<std::string> &lines, std::string *error) {
    std::ifstream in(platform::ResolveCaseBlind(file), std::ios::binary);
    if (in) {
        struct stat st;
        // A stream may open on a directory, so only a regular file passes. *error stays unset
        // here, which CheckIniFile takes for a missing file.
        if (::stat(platform::ResolveCaseBlind(file).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    }
    if (!in) return false;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // Binary mode keeps the CR of a CR LF end, so it comes off before the section check, which
        // needs ']' as the last character.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] == kEndOfFile) break;
        const char *what = nullptr;
        if (line.find('\0') != std::string::npos)
            what = "NUL character in a line";
        else if (!line.empty() && line[0] == '[' && !IsSectionLine(line))
            what = line.find(']') == std::string::npos ? "section line without its closing bracket"
                                                       : "section line with text after its closing bracket";
        if (what) {
            if (error) *error = file + ":" + std::to_string(number) + ": " + what;
            return false;
        }
        lines.push_back(line);
    }
    return true;
}

// The key part of a line: the text before its first '=' without the blanks after it.
std::string KeyPart(const std::string &line) {
    // Without '=' find gives npos, and substr then takes the whole line as the key.
    std::string k = line.substr(0, line.find('='));
    while (!k.empty() && IsBlank(k.back())) k.pop_back();
    return k;
}

// A line that starts with a space counts as a comment too, so Lookup does not find a key indented
// that way.
bool IsReaderComment(const std::string &line) {
    return line.empty() || line[0] == ' ' || line[0] == ';' || line[0] == '*';
}

// The value of a key line: after '=' and its blanks, up to "//" or the end, trailing blanks off.
std::string ValueOf(const std::string &line) {
    size_t eq = line.find('=');
    if (eq == std::string::npos) return std::string();
    size_t i = eq + 1;
    while (i < line.size() && IsBlank(line[i])) ++i;
    // The cap applies before trailing blanks come off, so a long value can end up shorter than the
    // maximum. "KEY = a/b // note" gives "a/b": a single slash stays, a double one ends the value.
    std::string v;
    while (i < line.size() && v.size() < kIniValueMaxLength && line.compare(i, 2, "//") != 0) v += line[i++];
    while (!v.empty() && IsBlank(v.back())) v.pop_back();
    return v;
}

// The key's value into `out`; `*at` (when given) gets the 1-based line it stands on.
bool Lookup(const std::vector<std::string> &lines, const std::string &section, const std::string &key, std::string &out,
            int *at = nullptr) {
    out.clear();
    if (key.empty()) return false;
    std::string wanted = UpperCase(key);
    bool inSection = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string &line = lines[i];
        if (IsReaderComment(line)) continue;
        if (!section.empty()) {
            if (IsSectionLine(line)) {
                // The next section line ends the search, so a second section of the same name
                // further down is not looked at.
                if (inSection) return false;
                inSection = EqualNoCase(SectionName(line), section);
                continue;
            }
            if (!inSection) continue;
        }
        if (UpperCase(KeyPart(line)) != wanted) continue;
        out = ValueOf(line);
        if (at) *at = static_cast<int>(i) + 1; // every line up to a Ctrl-Z line is kept
        return true;
    }
    return false;
}

} // namespace

bool CheckIniFile(const std::string &file, std::string &error) {
    std::vector<std::string> lines;
    error.clear();
    // ReadLines fails without a text when the file cannot be opened, and that counts as sound
    // here.
    return ReadLines(file, lines, &error) || error.empty();
}

bool ReadIniValue(const std::string &file, const std::string &section, const std::string &key, std::string &out,
                  std::string *error) {
    std::vector<std::string> lines;
    if (!ReadLines(file, lines, error)) return false;
    return Lookup(lines, section, key, out);
}

int IniValueLine(const std::string &file, const std::string &section, const std::string &key) {
    std::vector<std::string> lines;
    std::string value;
    int line = 0;
    if (ReadLines(file, lines, nullptr)) Lookup(lines, section, key, value, &line);
    return line;
}

void ReadIniValueEx(const std::string &file, const std::string &section, const std::string &key, std::string &out) {
    std::vector<std::string> lines;
    if (!ReadLines(file, lines, nullptr)) return;
    Lookup(lines, section, key, out);
}

namespace {

// The lines with the key set in the section (see WriteIniValue).
std::vector<std::string> WithKey(const std::vector<std::string> &lines, const INI_KEY_VALUE &entry) {
    const std::string &section = entry.section;
    const std::string keyLine = UpperCase(entry.key) + " = " + entry.value;
    const std::string wanted = UpperCase(entry.key);
    std::vector<std::string> out;
    // `written` switches to plain copying of the rest; `found` remembers that the section turned
    // up, even once `inSection` has gone back to false; `sawSection` asks for an empty line before
    // a later section, since the file's own empty lines are dropped up to the key.
    bool written = false, inSection = false, found = false, sawSection = false;
    for (const std::string &line : lines) {
        if (written) {
            out.push_back(line);
            continue;
        }
        if (line.empty()) continue;
        if (!section.empty() && IsSectionLine(line)) {
            // A new section begins and the key has not turned up, so it goes in as the last line
            // of the wanted section.
            if (inSection) {
                out.push_back(keyLine);
                written = true;
                out.push_back("");
                out.push_back(line);
                continue;
            }
            if (sawSection) out.push_back("");
            sawSection = true;
            out.push_back(line);
            inSection = EqualNoCase(SectionName(line), section);
            found = found || inSection;
            continue;
        }
        if (!section.empty() && !inSection) {
            out.push_back(line);
            continue;
        }
        size_t eq = line.find('=');
        // Only the text before '=' changes case: "Speed = Fast" becomes "SPEED = Fast".
        std::string upper = UpperCase(line.substr(0, eq)) + (eq == std::string::npos ? "" : line.substr(eq));
        if (UpperCase(KeyPart(line)) == wanted) {
            out.push_back(keyLine);
            written = true;
        } else {
            out.push_back(upper);
        }
    }
    if (!section.empty() && !found) {
        if (sawSection) out.push_back("");
        out.push_back("[" + section + "]");
    }
    // Reached when the wanted section is the last one and lacks the key, when the section was just
    // added, or when no section was asked for and no line matched.
    if (!written) out.push_back(keyLine);
    return out;
}

} // namespace

bool WriteIniValues(const std::string &file, std::span<const INI_KEY_VALUE> entries, std::string *error) {
    for (const INI_KEY_VALUE &entry : entries)
        if (entry.key.empty()) return false;
    std::string path = platform::ResolveCaseBlind(file);
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    std::vector<std::string> lines;
    if (!ReadLines(file, lines, error)) return false;
    // Each entry works on the result of the one before, so a key given twice ends with its last
    // value.
    for (const INI_KEY_VALUE &entry : entries) lines = WithKey(lines, entry);

    std::ostringstream text;
    for (const std::string &line : lines) text << line << "\r\n";
    std::string why;
    if (WriteWholeFile(path, text.str(), &why, st.st_mode)) return true;
    if (error) *error = path + " cannot be written: " + why;
    return false;
}

bool WriteIniValue(const std::string &file, const std::string &section, const std::string &key,
                   const std::string &value, std::string *error) {
    const INI_KEY_VALUE entry{section, key, value};
    return WriteIniValues(file, {&entry, 1}, error);
}

bool CopyWholeFile(const std::string &source, const std::string &target, bool keepExisting, std::string *reason) {
    if (keepExisting && platform::PathExists(target)) return false;
    std::string bytes, why;
    const std::string from = platform::ResolveCaseBlind(source);
    // The source is read whole before the target is touched, so a failed read leaves the target as
    // it was.
    if (!platform::ReadWholeFileUpTo(from, kCopyMaxBytes, bytes, why)) {
        if (reason) *reason = source + " " + why;
        return false;
    }
    if (WriteWholeFile(platform::NormalizeSeparators(target), bytes, &why)) return true;
    if (reason) *reason = target + " cannot be written: " + why;
    return false;
}

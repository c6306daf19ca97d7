/*
 * Holds an option file as lines and answers lookups by section name. FindSection locates a section
 * and records the search; SectionValue and SectionBytes then take its lines through SectionLines
 * and ValueLines and hand the text to numbers_, which keeps a fault for the caller to ask about.
 * CheckSectionNames belongs after the last lookup, because it judges the file's sections by the
 * names searched so far.
 */
#include "chipdb/tin_text.h"

#include "chipdb/file_utils.h"
#include "paths.h"

static constexpr size_t kShortestValueLine = 2; // "05", "0x5": single characters are no value
// The line that ends the last section's value lines; no section of its own.
static constexpr const char *kEndSection = "[END]";

// When the read fails, the lines and file name of an earlier load stay as they were.
bool CTinText::Load(const std::string &file, std::string &error) {
    std::string text, reason;
    if (!platform::ReadWholeFileUpTo(platform::ResolveCaseBlind(file), kReadFileMaxBytes, text, reason)) {
        error = file + ":0: " + reason;
        return false;
    }
    SetText(text);
    file_ = file;
    numbers_.SetFile(file);
    return true;
}

// Earlier searches are forgotten, as their line numbers belong to the old text. A final line feed
// adds no empty line: "a\r\nb\n" gives the two lines "a" and "b".
void CTinText::SetText(const std::string &text) {
    lines_.clear();
    found_.clear();
    asked_.clear();
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        std::string line = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines_.push_back(line);
        if (end == std::string::npos) break;
        pos = end + 1;
    }
}

int CTinText::FindSection(const std::string &section) {
    asked_.insert(section);
    for (size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i].find(section) != std::string::npos) {
            // Kept 1-based for messages, while the returned index is 0-based for use with
            // ValueLines and LineAfter.
            found_[section] = static_cast<int>(i) + 1;
            return static_cast<int>(i);
        }
    return -1;
}

int CTinText::Line(const std::string &section) const {
    auto it = found_.find(section);
    return it == found_.end() ? 1 : it->second;
}

// The bracket must be the first character, so an indented "[" does not end a section.
static bool EndsSection(const std::string &line) {
    return !line.empty() && line[0] == '[' && line.find(']') != std::string::npos;
}

std::vector<std::pair<std::string, int>> CTinText::ValueLines(int at) const {
    std::vector<std::pair<std::string, int>> out;
    for (size_t i = static_cast<size_t>(at) + 1; i < lines_.size(); ++i) {
        const std::string &line = lines_[i];
        if (EndsSection(line)) break;
        if (!line.empty() && (line[0] == ';' || line[0] == '*')) continue;
        // Drops blank lines too, so a section holding only blanks and comments counts as having no
        // value.
        if (line.size() < kShortestValueLine) continue;
        out.emplace_back(line, static_cast<int>(i) + 1);
    }
    return out;
}

std::pair<std::string, int> CTinText::LineAfter(int at) const {
    size_t i = static_cast<size_t>(at) + 1;
    // Line number 0 marks "no such line", as real lines count from 1.
    if (i >= lines_.size()) return {std::string(), 0};
    return {lines_[i], static_cast<int>(i) + 1};
}

std::vector<std::pair<std::string, int>> CTinText::SectionLines(const std::string &section) {
    int at = FindSection(section);
    if (at < 0) return {};
    std::vector<std::pair<std::string, int>> lines = ValueLines(at);
    if (lines.empty()) numbers_.Fault(at + 1, section + " has no value");
    return lines;
}

bool CTinText::CheckSectionNames(std::string &error) const {
    std::map<std::string, int> seen; // each section's line
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (!EndsSection(lines_[i])) continue;
        // Text after the first ']' is cut off, so "[A] note" is checked as "[A]". The comparison
        // with asked_ is exact, so lookups must use the name with its brackets.
        const std::string name = lines_[i].substr(0, lines_[i].find(']') + 1);
        const int line = static_cast<int>(i) + 1;
        if (name != kEndSection && asked_.count(name) == 0) {
            error = Where(line) + "unknown section " + name;
            return false;
        }
        // emplace leaves an existing entry alone, so the message can name the first line. "[END]"
        // may also stand only once.
        auto [first, added] = seen.emplace(name, line);
        if (!added) {
            error = Where(line) + name + " stands again (first at line " + std::to_string(first->second) + ")";
            return false;
        }
    }
    return true;
}

bool CTinText::SectionValue(const std::string &section, uint32_t &out, int base, uint32_t most) {
    // Asked separately because SectionLines returns an empty list both for an absent section and
    // for one without values. The latter gives true here, with out unchanged and the fault kept in
    // numbers_.
    if (FindSection(section) < 0) return false;
    for (const auto &line : SectionLines(section))
        out = numbers_.Unsigned(line.first, line.second, section, base, most);
    return true;
}

// Later lines write over earlier ones from byte 0: "12 34" followed by "56" leaves 0x56, 0x34.
// Tokens beyond size are ignored, and bytes that no token reaches keep their former content.
bool CTinText::SectionBytes(const std::string &section, uint8_t *out, size_t size) {
    if (FindSection(section) < 0) return false;
    for (const auto &line : SectionLines(section)) {
        std::vector<std::string> tokens = SplitTokens(line.first);
        for (size_t i = 0; i < tokens.size() && i < size; ++i)
            out[i] = static_cast<uint8_t>(numbers_.Hex(tokens[i], line.second, section, CNumberFields::kByte));
    }
    return true;
}

std::vector<std::string> SplitTokens(const std::string &text) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            if (!cur.empty()) out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    // The last token has no blank after it when the text ends there, so it is added here.
    if (!cur.empty()) out.push_back(cur);
    return out;
}

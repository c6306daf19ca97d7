/*
 * Writes trace text to a C stream, dropping it unless a file is open and the log is enabled, and
 * moves text files between disk and a list of lines. Printf and HexDump build their text first and
 * pass it to Write, where line feeds gain their carriage return.
 */
#include "emulink/driver_log.h"

#include <cstdarg>
#include <fstream>
#include <sstream>

#include "chipdb/file_utils.h"
#include "paths.h"

static constexpr size_t kLogLineBuffer = 2048;

bool CDriverLog::Open(const std::string &path, const char *mode) {
    // Releases the earlier stream, so a log can be reopened without leaking it.
    Close();
    path_ = path;
    file_ = std::fopen(platform::NormalizeSeparators(path).c_str(), mode);
    return file_ != nullptr;
}

void CDriverLog::Close() {
    if (file_) std::fclose(file_);
    // The null makes a second Close, such as the destructor's, do nothing.
    file_ = nullptr;
}

void CDriverLog::Write(const std::string &text) {
    if (!file_ || !enabled_) return;
    for (char c : text) {
        if (c == '\n') std::fputc('\r', file_);
        std::fputc(c, file_);
    }
}

void CDriverLog::Printf(const char *format, ...) {
    if (!file_ || !enabled_) return;
    char buf[kLogLineBuffer];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    Write(buf);
}

void CDriverLog::HexDump(const uint8_t *bytes, size_t count) {
    if (!file_ || !enabled_) return;
    std::string out;
    // Even an eight-digit offset fits: 15 characters and the terminator.
    char item[16];
    for (size_t i = 0; i < count; ++i) {
        if (i % 16 == 0)
            std::snprintf(item, sizeof item, "\n%04X: 0x%02X", static_cast<unsigned>(i), bytes[i]);
        else
            std::snprintf(item, sizeof item, " 0x%02X", bytes[i]);
        out += item;
    }
    Write(out + "\n");
}

bool CTextFileLines::Load(const std::string &file) {
    lines.clear();
    std::ifstream in(platform::ResolveCaseBlind(file), std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    const std::string all = text.str();
    size_t pos = 0;
    while (true) {
        size_t end = all.find('\n', pos);
        std::string line = all.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        // Only a carriage return before a line feed is a line end; one at the very end of the file
        // stays in the text.
        if (!line.empty() && line.back() == '\r' && end != std::string::npos) line.pop_back();
        lines.push_back(line);
        if (end == std::string::npos) break;
        pos = end + 1;
    }
    return true;
}

bool CTextFileLines::Save(const std::string &file) const {
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        text += lines[i];
        // A final empty line from Load brings back the file's closing line end.
        if (i + 1 < lines.size()) text += "\r\n";
    }
    return WriteWholeFile(platform::NormalizeSeparators(file), text);
}

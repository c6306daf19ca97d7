// The driver's trace files (written only while their owner has switched them on) and text files
// held as lists of lines.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// The rule of 49 '=' that ends each traced board operation.
constexpr const char *kTraceRule = "=================================================\n";

class CDriverLog {
  public:
    CDriverLog() = default;
    ~CDriverLog() { Close(); }
    CDriverLog(const CDriverLog &) = delete;
    CDriverLog &operator=(const CDriverLog &) = delete;

    // Opens the file with a C library mode ("w", "a"); the log stays disabled until Enable.
    bool Open(const std::string &path, const char *mode);
    void Close();
    void Enable(bool on) { enabled_ = on; }
    bool IsEnabled() const { return enabled_; }
    const std::string &Path() const { return path_; }

    // Formats into 2048 bytes (longer texts are cut to 2047 characters) and writes the text.
    void Printf(const char *format, ...) __attribute__((format(printf, 2, 3)));
    // Writes the text; each line feed is stored as carriage return and line feed.
    void Write(const std::string &text);
    // Bytes 16 to a line: "\n%04X: 0x%02X" at each multiple of 16, " 0x%02X" otherwise, "\n" at the end.
    void HexDump(const uint8_t *bytes, size_t count);

  private:
    std::string path_;
    FILE *file_ = nullptr;
    bool enabled_ = false;
};

// A text file as a list of lines (without their line ends), written back unchanged.
class CTextFileLines {
  public:
    // Reads every line; a file that ends with a line feed gives a final empty line. False when the
    // file cannot be opened (the list is then empty).
    bool Load(const std::string &file);
    // Writes the lines with CR LF between them (none after the last).
    bool Save(const std::string &file) const;
    std::vector<std::string> lines;
};

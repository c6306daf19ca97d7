// Reading the values of a JSON document with the path of each value at hand, so that a value the
// model cannot take is reported naming the file and its place (the chip database, the package
// list, the simulated link device's scenario).
#pragma once
#include <json/json.h>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

namespace touchtool {

// A value of the file that the model cannot take: the message names the file and the JSON path.
struct MalformedFile : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class JsonFile {
  public:
    explicit JsonFile(std::string file) : file_(std::move(file)) {}

    [[noreturn]] void Fail(const std::string &path, const std::string &what) const;
    // The member of an object, null when it is absent or null.
    const Json::Value *Member(const Json::Value &obj, const char *key) const;
    // A text of at most width - 1 characters; absent texts are empty.
    std::string Text(const Json::Value &obj, const std::string &path, const char *key, size_t width) const;
    // An integer; absent integers read 0.
    int32_t Int(const Json::Value &obj, const std::string &path, const char *key) const;
    // A number stored as a float; absent numbers read 0.
    float Number(const Json::Value &obj, const std::string &path, const char *key) const;
    // A text of hexadecimal digits read with base 16; absent texts read 0.
    int32_t Hex(const Json::Value &obj, const std::string &path, const char *key) const;
    // An array; absent arrays are empty. Each element is visited with its path.
    void Array(const Json::Value &obj, const std::string &path, const char *key, size_t limit,
               const std::function<void(const Json::Value &, const std::string &)> &visit) const;

    const std::string &file() const { return file_; }

  private:
    std::string file_;
};

// Arrays and objects may nest this deep; the reader's own stack limit lies a margin above it.
constexpr int kJsonNestingLimit = 256;
constexpr int kJsonNestingMargin = 16;

// Parses JSON text (comments allowed); false with the reader's formatted messages, also for text
// nested deeper than kJsonNestingLimit (naming its line and column) and for anything the reader
// throws.
bool ParseJsonText(const std::string &text, Json::Value &root, std::string &messages);

} // namespace touchtool

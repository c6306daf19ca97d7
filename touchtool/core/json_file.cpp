/*
 * Reads typed values out of a parsed JSON document and refuses those that do not fit, and parses
 * the text itself. The typed readers fetch through Member, so an absent or null value gives an
 * empty result, while one of the wrong kind ends in Fail, which throws with the file and path.
 * ParseJsonText instead reports by its return value and measures the nesting before the recursive
 * reader sees the text.
 */
#include "core/json_file.h"

#include <algorithm>
#include <memory>

namespace touchtool {

void JsonFile::Fail(const std::string &path, const std::string &what) const {
    throw MalformedFile(file_ + ": " + path + ": " + what);
}

// A value that is not an object counts as one without members, so callers that need an object must
// check for it themselves.
const Json::Value *JsonFile::Member(const Json::Value &obj, const char *key) const {
    if (!obj.isObject()) return nullptr;
    const Json::Value *v = obj.find(key, key + std::char_traits<char>::length(key));
    return v && !v->isNull() ? v : nullptr;
}

std::string JsonFile::Text(const Json::Value &obj, const std::string &path, const char *key, size_t width) const {
    const Json::Value *v = Member(obj, key);
    if (!v) return std::string();
    if (!v->isString()) Fail(path + "." + key, "a text is expected");
    std::string s = v->asString();
    // The width counts a terminator, as for a fixed character field: width 64 takes up to 63
    // bytes.
    if (s.size() >= width) Fail(path + "." + key, "text longer than " + std::to_string(width - 1) + " characters");
    return s;
}

int32_t JsonFile::Int(const Json::Value &obj, const std::string &path, const char *key) const {
    const Json::Value *v = Member(obj, key);
    if (!v) return 0;
    // Goes by value, not spelling: 3.0 passes as 3, while 2147483648 is refused because it does
    // not fit 32 bits.
    if (!v->isInt()) Fail(path + "." + key, "an integer is expected");
    return v->asInt();
}

float JsonFile::Number(const Json::Value &obj, const std::string &path, const char *key) const {
    const Json::Value *v = Member(obj, key);
    if (!v) return 0.0f;
    if (!v->isNumeric()) Fail(path + "." + key, "a number is expected");
    return static_cast<float>(v->asDouble());
}

int32_t JsonFile::Hex(const Json::Value &obj, const std::string &path, const char *key) const {
    std::string s = Text(obj, path, key, 64);
    if (s.empty()) return 0;
    size_t used = 0;
    unsigned long value = 0;
    try {
        value = std::stoul(s, &used, 16);
    } catch (const std::exception &) {
        // Covers text without digits and values too large for unsigned long: the text is not empty
        // here, so 0 cannot equal its size and the check below refuses it.
        used = 0;
    }
    // The whole text must be used: "12G" stops after 2 of 3 characters and is refused. The value's
    // bits are kept, so "FFFFFFFF" gives -1.
    if (used != s.size() || value > 0xFFFFFFFFul) Fail(path + "." + key, "hexadecimal digits are expected");
    return static_cast<int32_t>(value);
}

void JsonFile::Array(const Json::Value &obj, const std::string &path, const char *key, size_t limit,
                     const std::function<void(const Json::Value &, const std::string &)> &visit) const {
    const Json::Value *v = Member(obj, key);
    if (!v) return;
    if (!v->isArray()) Fail(path + "." + key, "an array is expected");
    if (v->size() > limit) Fail(path + "." + key, "more than " + std::to_string(limit) + " entries");
    // The index goes into the path, so a fault in the third entry of "pads" under "chip" is
    // reported at "chip.pads[2]".
    for (Json::ArrayIndex i = 0; i < v->size(); ++i) visit((*v)[i], path + "." + key + "[" + std::to_string(i) + "]");
}

namespace {

// "line L, column C" of a byte offset of the text.
std::string PlaceOf(const std::string &text, size_t offset) {
    const size_t lineStart = offset == 0 ? std::string::npos : text.rfind('\n', offset - 1);
    const size_t column = lineStart == std::string::npos ? offset + 1 : offset - lineStart;
    const size_t line =
        1 + static_cast<size_t>(std::count(text.begin(), text.begin() + static_cast<long>(offset), '\n'));
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// The offset where the text's arrays and objects first nest deeper than kJsonNestingLimit;
// npos when they never do. Strings and comments are skipped as the reader skips them.
size_t TooDeepAt(const std::string &text) {
    int depth = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        if (c == '"') {
            // Brackets inside a string must not count. A backslash skips the character after it,
            // so an escaped quote does not end the string.
            for (++i; i < text.size() && text[i] != '"'; ++i)
                if (text[i] == '\\') ++i;
        } else if (c == '/' && next == '/') {
            i = text.find('\n', i);
            if (i == std::string::npos) break;
        } else if (c == '/' && next == '*') {
            i = text.find("*/", i + 2);
            if (i == std::string::npos) break;
            ++i;
        } else if (c == '[' || c == '{') {
            // The 257th level still open at once is the first one refused.
            if (++depth > kJsonNestingLimit) return i;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return std::string::npos;
}

} // namespace

bool ParseJsonText(const std::string &text, Json::Value &root, std::string &messages) {
    const size_t deep = TooDeepAt(text);
    if (deep != std::string::npos) {
        messages = "* " + PlaceOf(text, deep) + "\n  arrays and objects nested deeper than " +
                   std::to_string(kJsonNestingLimit) + " levels\n";
        return false;
    }
    Json::CharReaderBuilder builder;
    builder["collectComments"] = true;
    // The margin leaves the limit to the scan above, whose message names the place; the reader
    // throws when it passes its own.
    builder["stackLimit"] = kJsonNestingLimit + kJsonNestingMargin;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    try {
        return reader->parse(text.data(), text.data() + text.size(), &root, &messages);
    } catch (const Json::Exception &e) {
        // The scan above keeps the reader below its own limits; anything else it throws is
        // still a file the tool refuses, not an end of the program.
        messages = std::string("* ") + e.what() + "\n";
        return false;
    }
}

} // namespace touchtool

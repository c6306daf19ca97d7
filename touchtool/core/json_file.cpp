#include "json_file.h"

#include <memory>

namespace touchtool {

void JsonFile::Fail(const std::string &path, const std::string &what) const {
    throw MalformedFile(file_ + ": " + path + ": " + what);
}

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
    if (s.size() >= width) Fail(path + "." + key, "text longer than " + std::to_string(width - 1) + " characters");
    return s;
}

int32_t JsonFile::Int(const Json::Value &obj, const std::string &path, const char *key) const {
    const Json::Value *v = Member(obj, key);
    if (!v) return 0;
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
        used = 0;
    }
    if (used != s.size() || value > 0xFFFFFFFFul) Fail(path + "." + key, "hexadecimal digits are expected");
    return static_cast<int32_t>(value);
}

void JsonFile::Array(const Json::Value &obj, const std::string &path, const char *key, size_t limit,
                     const std::function<void(const Json::Value &, const std::string &)> &visit) const {
    const Json::Value *v = Member(obj, key);
    if (!v) return;
    if (!v->isArray()) Fail(path + "." + key, "an array is expected");
    if (v->size() > limit) Fail(path + "." + key, "more than " + std::to_string(limit) + " entries");
    for (Json::ArrayIndex i = 0; i < v->size(); ++i) visit((*v)[i], path + "." + key + "[" + std::to_string(i) + "]");
}

bool ParseJsonText(const std::string &text, Json::Value &root, std::string &messages) {
    Json::CharReaderBuilder builder;
    builder["collectComments"] = true;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    return reader->parse(text.data(), text.data() + text.size(), &root, &messages);
}

} // namespace touchtool

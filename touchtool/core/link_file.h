// Values of the IDE project file, searched as text between tag pairs.
#pragma once
#include <string>

namespace touchtool {

// The text between the tags in the first piece of at most 255 characters that holds both;
// "jorv_error" when there is none.
std::string GetProjectTagText(const std::string &file, const std::string &openTag, const std::string &closeTag);
// The same text as a decimal number (leading digits), or the default.
int GetProjectTagInt(const std::string &file, const std::string &openTag, const std::string &closeTag,
                     int defaultValue);

} // namespace touchtool

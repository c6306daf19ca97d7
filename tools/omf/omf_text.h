// The text form of records shared by the dumper's output and the maker's input: a record is a
// line "NAME key=value ...", each of its entries an indented line "  key=value ...".
// Numbers are decimal or 0x-hexadecimal (or a value's symbolic name), names and texts are quoted
// with \" \\ and \xHH escapes, byte strings are pairs of hex digits.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "omf_codec.h"

namespace omf {

// Key under which a text field in the long form is shown.
inline constexpr std::string_view kLongTextKey = "longtext";

std::string QuoteName(std::string_view text);
// 'text', for naming keys and values in messages.
std::string SingleQuoted(std::string_view text);
std::string HexBytes(std::string_view bytes);

// Appends " key=value" for each field.
void AppendFieldText(std::string &line, Fields fields, const Values &values);

// One "key=value" (or bare word) of a description line.
struct Token {
    std::string key;   // empty for a bare word
    std::string value; // unquoted and unescaped
    bool quoted = false;
};

// Splits a description line into tokens; a '#' outside quotes starts a comment. Throws
// FormatError (offset: column) on an unterminated quote or a bad escape.
std::vector<Token> TokenizeLine(std::string_view line);

// Sets values[i] for the field i whose key is token.key and returns i; returns -1 when no field
// has that key. Throws FormatError (offset 0) when the value does not suit the field.
int ParseFieldToken(Fields fields, const Token &token, Values &values);

// A number in decimal or 0x-hexadecimal; throws FormatError naming `what` otherwise.
uint32_t ParseNumber(std::string_view text, std::string_view what);
// Pairs of hex digits; throws FormatError naming `what` otherwise.
std::string ParseHexBytes(std::string_view text, std::string_view what);

} // namespace omf

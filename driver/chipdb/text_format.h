// Message texts from data files used as printf formats: the conversions of the text are checked
// against the values before it is formatted. A text that does not fit its values is shown as it
// stands, followed by the values.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>

struct FormatArg {
    enum Kind { Number, Text };
    Kind kind;
    long long number = 0;
    std::string text;

    FormatArg(int v) : kind(Number), number(v) {}
    FormatArg(unsigned v) : kind(Number), number(v) {}
    FormatArg(long v) : kind(Number), number(v) {}
    FormatArg(unsigned long v) : kind(Number), number(static_cast<long long>(v)) {}
    FormatArg(long long v) : kind(Number), number(v) {}
    FormatArg(const char *v) : kind(Text), text(v ? v : "") {}
    FormatArg(const std::string &v) : kind(Text), text(v) {}
};

// Formats `format` with the values when every conversion of it ("%d", "%X", "%04X", "%s", ...;
// "%%" is no conversion) takes the next value of its kind and the counts agree; otherwise
// returns the text unchanged followed by " [" + the values joined by ", " + "]".
std::string FormatChecked(const std::string &format, std::initializer_list<FormatArg> args);

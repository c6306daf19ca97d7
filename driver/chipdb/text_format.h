// Message texts from data files used as printf formats: the conversions of the text are checked
// against the values before it is formatted (the platform's checked format). A text that does not
// fit its values is shown as it stands, followed by the values.
#pragma once
#include <initializer_list>
#include <string>

#include "format_check.h"

using platform::FormatArg;

// Formats `format` with the values when every conversion of it ("%d", "%X", "%04X", "%s", ...;
// "%%" is no conversion) takes the next value of its kind and the counts agree; otherwise
// returns the text unchanged followed by " [" + the values joined by ", " + "]".
std::string FormatChecked(const std::string &format, std::initializer_list<FormatArg> args);

// Formatting of texts: texts from data files through the platform's checked format (the text is
// used as a format only when its conversions match the arguments), the program's own constant
// formats as snprintf does.
#pragma once
#include <string>

#include "format_check.h"

namespace touchtool {

using platform::CheckedFormat;
using platform::FormatArg;

// Formats a text of the program's own (a constant format), as snprintf does.
std::string StrFormat(const char *format, ...) __attribute__((format(printf, 1, 2)));

} // namespace touchtool

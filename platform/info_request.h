// What a console program of the tool chain is asked when it is started without work: its usage
// (no argument, "-h" or "--help") or its version ("--version"). Such a run prints its answer,
// makes no file and ends with exit code 0.
#pragma once

namespace platform {

enum class InfoRequest { None, Usage, Version };

InfoRequest InfoRequestOf(int argc, char **argv);

// For a program without a banner of its own: answers a usage request with `usage` and a version
// request with "NAME VERSION", both on standard output. True when the run was such a request (the
// program then ends with exit code 0).
bool AnswerInfoRequest(int argc, char **argv, const char *name, const char *version, const char *usage);

// The exit code of a run whose arguments do not fit the usage (the usage goes to standard error).
constexpr int kExitUsage = 2;

} // namespace platform

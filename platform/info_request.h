// What a console program of the tool chain is asked when it is started without work: its usage
// (no argument, "-h" or "--help") or its version ("--version"). Such a run prints its answer,
// makes no file and ends with exit code 0.
#pragma once

namespace platform {

enum class InfoRequest { None, Usage, Version };

InfoRequest InfoRequestOf(int argc, char **argv);

} // namespace platform

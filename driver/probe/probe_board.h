// The board commands of rq36probe: chip ID, erase, download, verify, read, run to a breakpoint,
// board firmware version and update, through the board that RQ36_BOARD names (or the real ones).
#pragma once
#include <string>
#include <vector>

#include "probe/probe_commands.h"

// Runs a board command; -1 when `args` names none.
int RunBoardCommand(const ProbeOptions &options, const std::vector<std::string> &args);

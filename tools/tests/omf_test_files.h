// Helpers of the object-module tool tests: running the tools, reading hand-written hex fixtures.
#pragma once
#include <string>
#include <vector>

#include "tool_runner.h"

namespace omftest {

// Text of a fixture file.
std::string Fixture(const std::string &name);
// Bytes of a hand-written hex file: pairs of hex digits separated by blanks, '#' comments.
std::string HexFixture(const std::string &name);

// omfmake description (written to dir/name.desc) -> dir/name; omfdump and omflib likewise.
testsupport::ToolResult Make(const testsupport::TempDir &dir, const std::string &name, const std::string &description);
testsupport::ToolResult Dump(const testsupport::TempDir &dir, const std::string &name);
testsupport::ToolResult Library(const testsupport::TempDir &dir, const std::string &name,
                                const std::vector<std::string> &objects);

} // namespace omftest

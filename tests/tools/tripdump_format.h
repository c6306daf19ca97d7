// Test-only reader of the intermediate work file: prints each function's header, its
// operations and its leaves by operator and column name.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

std::string FormatIntermediate(const std::vector<uint8_t> &bytes);

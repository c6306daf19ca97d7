// Test-only printers of intermediate code: the work file as the parse pass wrote it (each
// function's header, its operations and its leaves, by operator and column name), and one
// function's operations as the back end holds them in memory (operands as references, jumps
// bound to their labels, location codes "@first/second", "spill" for a value kept in memory, a
// SWITCH's form: "table" or "chain").
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "base/records.h"
#include "triples/work_reader.h"

std::string FormatIntermediate(const std::vector<uint8_t> &bytes);
std::string FormatFunctionTriples(const FunctionTriples &f);

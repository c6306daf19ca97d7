// The solution file (".jvtkpro"): the user's work on one chip type as lines of a key, an equals
// sign and a value, whose order carries the meaning.
#pragma once
#include <ctime>
#include <functional>
#include <string>

#include "core/chip_model.h"

namespace touchtool {

// Format versions: the writer writes the last, the reader accepts all four.
constexpr int kSolutionVersion100 = 0x100;
constexpr int kSolutionVersion101 = 0x101;
constexpr int kSolutionVersion102 = 0x102;
constexpr int kSolutionVersion103 = 0x103;

// Results of SaveSolution.
enum SaveSolutionResult { kSaveOk = 0, kSaveNoType = 1, kSaveCannotCreate = 2 };
// Results of LoadSolution.
enum LoadSolutionResult {
    kLoadOk = 0,
    kLoadCannotOpen = 1,
    kLoadUnknownType = 2,
    kLoadMalformed = 3, // the file ends early or holds a value the chip type cannot take
    kLoadCannotSelect = 4,
};

// Writes the current type's solution file (beside the path, renamed into place). `now` is the
// time written in the first line.
int SaveSolution(const CChipInfo &info, const std::string &path, std::time_t now);
// The text of the solution file of `type` (lines 1 to 26, LF line ends).
std::string FormatSolution(const CChipType &type, std::time_t now);
// Reads a solution file: finds its chip type, reads and checks every value, then selects the type
// (`promptSave` before the old one is reset) and takes the values. On 3 `error` says
// "FILE:LINE: what" and nothing has changed.
int LoadSolution(CChipInfo &info, const std::string &path, const std::function<void()> &promptSave, std::string &error);

} // namespace touchtool

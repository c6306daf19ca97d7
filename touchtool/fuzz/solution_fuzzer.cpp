// Fuzz target: solution files read against the shipped chip database, each input into a fresh
// model.
#include "core/chip_database.h"
#include "core/solution_file.h"
#include "fuzz/fuzz_folder.h"

#include <cstdlib>

using namespace touchtool;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    CChipInfo info;
    std::string error;
    if (!LoadChipInfo(TOUCHTOOL_DATA_FOLDER, info, error)) std::abort(); // the shipped database must load
    const std::string path = fuzz::WriteInput("design.jvtkpro", data, size);
    LoadSolution(
        info, path, [] {}, error);
    return 0;
}

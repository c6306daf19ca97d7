// Fuzz target: the chip database and the package list (JSON) through their readers.
#include "core/chip_database.h"
#include "fuzz/fuzz_folder.h"

using namespace touchtool;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string error;
    fuzz::WriteInput(kChipDatabaseFile, data, size);
    CChipInfo info;
    LoadChipInfo(fuzz::Folder(), info, error);
    fuzz::WriteInput(kSoftPackageFile, data, size);
    CSoftPackageList list;
    LoadSoftPackageList(fuzz::Folder(), list, error);
    return 0;
}

// Fuzz target: archives unpacked whole and as the package list's one file (with its limit).
#include "core/files.h"
#include "core/package_list.h"
#include "core/zip_archive.h"
#include "fuzz/fuzz_folder.h"

using namespace touchtool;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string archive = fuzz::WriteInput("input.zip", data, size);
    const std::string out = MakePrivateFolder(fuzz::Folder(), "out");
    std::string error;
    ExtractZipArchive(archive, out, nullptr, error);
    ExtractSingleFile(archive, JoinPath(out, "single"), kPackageListLimit, error);
    DeleteFolder(out);
    return 0;
}

// gundra.so, the stand-in of the compression library that the updater loads: unpacks the one file
// of a zip archive (the touch-key tool's own unzip over minizip).
#include "core/zip_archive.h"

#include <string>

extern "C" {

// Unpacks the single file of `archive` to `target`; 0 done, 1 failed.
__attribute__((visibility("default"))) int GundraUnzip(const char *archive, const char *target) {
    std::string error;
    return archive && target && touchtool::ExtractSingleFile(archive, target, touchtool::kZipNoSizeLimit, error) ? 0
                                                                                                                 : 1;
}

} // extern "C"

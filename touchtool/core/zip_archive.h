// Unpacking of zip archives (the chip type's source archive, the common chip archive, the
// package list) over minizip.
#pragma once
#include <cstdint>
#include <string>

namespace touchtool {

// The inflated size of an entry of the tool's own archives is not bounded.
constexpr uint64_t kZipNoSizeLimit = UINT64_MAX;

// Results of ExtractZipArchive.
enum ZipResult { kZipDone = 0, kZipCannotOpen = 1, kZipEntryFailed = 2, kZipDiskFull = 3 };

// Unpacks every entry of the archive into the folder under its stored name, keeping the stored
// permission bits (read, write, execute) and times. An entry with an absolute name, a ".."
// component or a link makes the whole archive refused (2) before anything is written; `error`
// names the archive and the entry. A folder that is not there, or an archive that cannot be read,
// gives 1 with `error` naming the one at fault; an entry that does not fit on the disk gives 3.
int ExtractZipArchive(const std::string &archive, const std::string &folder, const char *password, std::string &error);

// Unpacks the one file entry of an archive to `target` (written beside it, renamed into place
// when complete). False with `error` when the archive cannot be read, holds anything else or its
// entry inflates to more than `limit` bytes.
bool ExtractSingleFile(const std::string &archive, const std::string &target, uint64_t limit, std::string &error);

} // namespace touchtool

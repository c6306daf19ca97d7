// Unpacking of zip archives (the chip type's source archive, the common chip archive, the
// package list) over minizip.
#pragma once
#include <string>

namespace touchtool {

// Results of ExtractZipArchive.
enum ZipResult { kZipDone = 0, kZipCannotOpen = 1, kZipEntryFailed = 2 };

// Unpacks every entry of the archive into the folder under its stored name, keeping the stored
// permission bits (read, write, execute) and times. An entry with an absolute name, a ".."
// component or a link makes the whole archive refused (2) before anything is written; `error`
// names the archive and the entry. A folder that is not there, or an archive that cannot be read,
// gives 1 with `error` naming the one at fault.
int ExtractZipArchive(const std::string &archive, const std::string &folder, const char *password, std::string &error);

// Unpacks the one file entry of an archive to `target` (written beside it, renamed into place
// when complete). False with `error` when the archive cannot be read or holds anything else.
bool ExtractSingleFile(const std::string &archive, const std::string &target, std::string &error);

} // namespace touchtool

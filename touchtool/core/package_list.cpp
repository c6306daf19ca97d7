/*
 * Fetches the package list into memory, writes it to a private work folder, unpacks and parses it
 * there, and copies it over the kept list as the last step. The parsed list is dropped again:
 * loading it serves as the test that the new file can be read.
 */
#include "core/package_list.h"

#include "core/chip_database.h"
#include "core/files.h"
#include "core/http_client.h"
#include "core/zip_archive.h"

#include <cerrno>
#include <cstring>

#include "paths.h"
#include "user_folders.h"

namespace touchtool {

bool DownloadPackageList(const std::string &appFolder, const std::string &serverAddress, std::string &error) {
    // The destination is settled first, so an installation with no place for the list fails before
    // anything is downloaded.
    const std::string kept = KeptPackageListPath(appFolder);
    if (kept.empty()) {
        error = "no folder takes the package list: the program folder is read-only and the user has no home folder";
        return false;
    }
    TemporaryFolder work(GetTempFolder(), "SoftPackage_");
    if (!work.ok()) {
        error = GetTempFolder() + ": no private folder can be made there";
        return false;
    }
    const std::string archive = JoinPath(work.path(), kPackageListArchive);
    const std::string unpacked = JoinPath(work.path(), platform::BaseName(kSoftPackageFile));
    CHttpGetter http;
    std::string bytes;
    CSoftPackageList checked;
    if (!http.Fetch(serverAddress + kPackageListAddressPath, kPackageListArchiveLimit, bytes, error)) return false;
    if (!WriteFileReplacing(archive, bytes)) {
        error = archive + ": cannot be written: " + std::strerror(errno);
        return false;
    }
    if (!ExtractSingleFile(archive, unpacked, kPackageListLimit, error) ||
        !LoadSoftPackageFile(unpacked, checked, error))
        return false;
    // The folder has to exist before the copy, and a failure there skips the copy.
    if (!platform::MakeFolders(platform::DirName(kept)) || !CopyFileReplacing(unpacked, kept)) {
        error = kept + ": cannot be written: " + std::strerror(errno);
        return false;
    }
    return true;
}

} // namespace touchtool

#include "core/package_list.h"

#include "core/chip_database.h"
#include "core/files.h"
#include "core/http_client.h"
#include "core/zip_archive.h"

#include <cstdio>

namespace touchtool {

bool DownloadPackageList(const std::string &appFolder, const std::string &serverAddress, std::string &error) {
    const std::string address = serverAddress + kPackageListAddressPath;
    const std::string archive = JoinPath(appFolder, kPackageListArchive);
    const std::string candidate = JoinPath(appFolder, kPackageListCandidate);
    CSoftPackageList checked;
    bool ok = DownloadUrlToFile(address, archive, kPackageListArchiveLimit, error) &&
              ExtractSingleFile(archive, candidate, kPackageListLimit, error) &&
              LoadSoftPackageFile(candidate, checked, error);
    if (ok && ::rename(candidate.c_str(), JoinPath(appFolder, kSoftPackageFile).c_str()) != 0) {
        error = candidate + ": cannot replace " + kSoftPackageFile;
        ok = false;
    }
    DeleteFileForced(archive);
    if (!ok) DeleteFileForced(candidate);
    return ok;
}

} // namespace touchtool

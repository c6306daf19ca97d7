#include "package_list.h"

#include "chip_database.h"
#include "files.h"
#include "http_client.h"
#include "zip_archive.h"

namespace touchtool {

bool DownloadPackageList(const std::string &appFolder, const std::string &serverAddress, std::string &error) {
    const std::string address = serverAddress + kPackageListAddressPath;
    const std::string archive = JoinPath(appFolder, kPackageListArchive);
    const std::string list = JoinPath(appFolder, kSoftPackageFile);
    bool ok = DownloadUrlToFile(address, archive, error) && ExtractSingleFile(archive, list, error);
    DeleteFileForced(archive);
    return ok;
}

} // namespace touchtool

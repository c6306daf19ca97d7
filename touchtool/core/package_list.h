// The software-package list download: the current list is fetched from the update server as a zip
// archive and unpacked over "data/SoftPackage.cfg" (read afterwards by LoadSoftPackageList).
#pragma once
#include <string>

namespace touchtool {

// The list's path on the update server (the doubled slashes are requested as they stand).
constexpr const char *kPackageListAddressPath = "//AppUpdate//USB//Senspad//Palmora//SoftPackage//SoftPackage.cfg.zip";
// The downloaded archive below the program folder.
constexpr const char *kPackageListArchive = "data/SoftPackage.cfg.zip";

// Downloads the list archive from the server and unpacks it beside the list, renamed into place
// only when complete. False, with `error`, when the download fails (also for a failed HTTP
// status) or the archive is not one of a single file: the old list then stays as it was. The
// archive never stays behind.
bool DownloadPackageList(const std::string &appFolder, const std::string &serverAddress, std::string &error);

} // namespace touchtool

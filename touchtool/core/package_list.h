// The software-package list download: the current list is fetched from the update server as a zip
// archive and unpacked over the kept list (KeptPackageListPath: the program folder's
// "data/SoftPackage.cfg", or the user's copy for a read-only install), read afterwards by
// LoadSoftPackageList.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace touchtool {

// The list's path on the update server (the doubled slashes are requested as they stand).
constexpr const char *kPackageListAddressPath = "//AppUpdate//USB//Senspad//Palmora//SoftPackage//SoftPackage.cfg.zip";
// The downloaded archive, in a private folder of the temporary folder.
constexpr const char *kPackageListArchive = "SoftPackage.cfg.zip";
// The most the server may send of the archive, and the most its list may inflate to.
constexpr size_t kPackageListArchiveLimit = 1 << 20;
constexpr uint64_t kPackageListLimit = 4 << 20;

// Downloads the list archive from the server into a private temporary folder, unpacks it there and
// reads the new list whole; only a list the reader takes replaces the kept one (written beside it
// and renamed in; the user's folder is made when needed). False, with `error`, when the download
// fails (also for a failed HTTP status or an archive over its limit), the archive is not one of a
// single file, its file inflates beyond its limit, the list is malformed or it cannot be kept: the
// old list then stays as it was. Nothing but the kept list is written outside the temporary folder,
// which goes when the download ends.
bool DownloadPackageList(const std::string &appFolder, const std::string &serverAddress, std::string &error);

} // namespace touchtool

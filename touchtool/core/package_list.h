// The software-package list download: the current list is fetched from the update server as a zip
// archive and unpacked over "data/SoftPackage.cfg" (read afterwards by LoadSoftPackageList).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace touchtool {

// The list's path on the update server (the doubled slashes are requested as they stand).
constexpr const char *kPackageListAddressPath = "//AppUpdate//USB//Senspad//Palmora//SoftPackage//SoftPackage.cfg.zip";
// The downloaded archive and the new list unpacked from it, below the program folder.
constexpr const char *kPackageListArchive = "data/SoftPackage.cfg.zip";
constexpr const char *kPackageListCandidate = "data/SoftPackage.cfg.new";
// The most the server may send of the archive, and the most its list may inflate to.
constexpr size_t kPackageListArchiveLimit = 1 << 20;
constexpr uint64_t kPackageListLimit = 4 << 20;

// Downloads the list archive from the server, unpacks it beside the list and reads the new list
// whole; only a list the reader takes is renamed over the old one. False, with `error`, when the
// download fails (also for a failed HTTP status or an archive over its limit), the archive is not
// one of a single file, its file inflates beyond its limit or the list is malformed: the old list
// then stays as it was. Neither the archive nor the new list stays behind.
bool DownloadPackageList(const std::string &appFolder, const std::string &serverAddress, std::string &error);

} // namespace touchtool

// Readers of the chip database "data/JorvChips.cfg" and the software-package list
// "data/SoftPackage.cfg" (JSON) into the model.
#pragma once
#include <string>

#include "core/chip_model.h"

namespace touchtool {

// The text that heads every report of a malformed chip database or package list.
extern const char *const kChipInfoFileError;

// Reads the program folder's chip database into `info`. False with an empty `error` when the file
// is missing; false with the report (kChipInfoFileError, then "FILE: PATH: what") when it is
// malformed. The model changes only when the whole file was read.
bool LoadChipInfo(const std::string &appFolder, CChipInfo &info, std::string &error);
// The same for the software-package list that is read (PackageListPath).
bool LoadSoftPackageList(const std::string &appFolder, CSoftPackageList &list, std::string &error);
// The same for a software-package list at `path` (a new list is checked so before it is taken).
bool LoadSoftPackageFile(const std::string &path, CSoftPackageList &list, std::string &error);

// The two files below the program folder.
constexpr const char *kChipDatabaseFile = "data/JorvChips.cfg";
constexpr const char *kSoftPackageFile = "data/SoftPackage.cfg";
// The package list a refresh replaces and the one that is read (KeptFilePath, ReadFilePath).
std::string KeptPackageListPath(const std::string &appFolder);
std::string PackageListPath(const std::string &appFolder);

} // namespace touchtool

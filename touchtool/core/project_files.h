// Files of a project folder: the IDE project entry list, the project settings file that holds
// the chip type's state text, and the head of the HTML build log.
#pragma once
#include <ctime>
#include <string>

#include "core/chip_model.h"

namespace touchtool {

// The common chip archive in the program folder (a zip archive despite its name).
constexpr const char *kChipArchive = "JorvChips.xml";

// What AddProjectFile did.
enum class ProjectFileAdd {
    Added,
    NotLoaded,      // the project cannot be read as XML
    RootNotProject, // its root element is not Project: nothing changed
    NoGroup,        // it has no element named as the group: nothing changed
    NotWritten,     // the save failed (errno the reason): the file is as it was
};

// Adds to the first element named `group` of the IDE project an element `entry` holding
// FileName, FileType and FilePath (".\" and the name), and saves the project (beside it, renamed
// into place).
ProjectFileAdd AddProjectFile(const std::string &path, const std::string &group, const std::string &entry,
                              const std::string &fileName, int fileType);

// The state text into the first "*.tin" of the folder, else of its Objects folder (`tin` names
// it). False when that file cannot be written (errno the reason; the file is as it was).
bool WriteStateToTin(const CChipType &type, const std::string &folder, std::string &tin);
// The state text from the first "*.tin" of the folder; a file longer than the state text holds
// leaves the state text unchanged and is reported through `error`.
void ReadStateFromTin(CChipType &type, const std::string &folder, std::string &error);

// The head of "<project>.plg".
bool WriteBuildLogFile(const std::string &project, std::time_t now);

} // namespace touchtool

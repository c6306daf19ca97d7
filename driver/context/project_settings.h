// The sections of the project settings file. Its record, PROJECT_SETTINGS, is in the chip database
// (chipdb/project_record.h), below the code image and the burn-file maker that read it; the file
// itself is read by the driver context's project-state exchange.
#pragma once
#include "chipdb/project_record.h"

// Sections of the project settings file "<base>_.tin" that the driver context reads and writes.
constexpr const char *kDataStateSection = "Project Data state";
constexpr const char *kLcdStateSection = "Project LCD state";
// The IDE project file beside the project base.
constexpr const char *kIdeProjectExtension = ".lmproj";

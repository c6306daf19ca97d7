// The project state: the open project's paths and names, its settings (the project settings file's
// values) and its switches. The entry points set the project base, Init derives the other paths
// (CJorvInfo::ResolveProjectPaths) and loads the settings file (CJorvInfo::ExchangeProjectState);
// the record is never cleared: a later entry overwrites the paths and the next load the values, and
// the switches that record a missing settings file stay set until the driver is unloaded.
#pragma once
#include <string>

#include "chipdb/project_record.h"

// The project settings file is the project base followed by this, its backup by the second.
constexpr const char *kProjectStateSuffix = "_.tin";
constexpr const char *kProjectStateBackupSuffix = "_.tin.bak";

struct PROJECT_STATE {
    // The host's project and the paths around it.
    std::string m_strProjectBase;       // project path without extension: settings file "<base>_.tin"
    std::string m_strIdeProject;        // the IDE project path without extension
    std::string m_strIdeProjectName;    // the IDE project's file name with extension
    std::string m_strIdeProjectFile;    // the IDE project file
    std::string m_strProjectName;       // the project base's file name
    std::string m_strProjectBaseFolder; // the project base's folder
    std::string m_strOutputDir;         // the IDE project's output folder
    std::string m_strMakeFromPath;      // the base the burn file is made from (Init)

    // The project settings file's values.
    PROJECT_SETTINGS settings;

    // What the exchange and the project discovery found.
    bool m_bNoProjectFile = false;    // a load or save found no settings file
    bool m_bNewProject = false;       // the load found no settings file
    bool m_bConfigReset = false;      // the load set the chip's default configuration: the project's was another chip's
    std::string m_strConfigMadeFor;   // and the chip it was made for ("" when the file does not name it)
    std::string m_strForeignConfig;   // and that chip's bytes (SYSCFG)
    bool m_bAskedProjectPath = false; // the IDE project file was not found
    bool m_bKeyWriteFailed = false;   // the last key written on its own failed, and the user was told
    bool m_bTouchProject = false;     // the touch-key tool made the project
    int m_nTouchVersion = 0;          // and this version of it

    // The project's switches the settings file keeps outside the settings table's fields.
    bool m_bApNote = true;               // show the application note ("AP_MESS")
    bool m_bIdataNote = true;            // show the internal-RAM note ("IDATA_MESS")
    bool m_bLcdView = true;              // show the LCD editor while debugging ("LCD_VIEW")
    bool m_bCompileWithMakeJorv = false; // COMPILE_WITH_MAKEJORV
    bool m_bMakeAllChips = false;        // "Make *.jorv" makes every chip's burn files (DBG_JORV_COPY_FILE)

    std::string StateFile() const { return m_strProjectBase + kProjectStateSuffix; }
    std::string StateBackupFile() const { return m_strProjectBase + kProjectStateBackupSuffix; }
};

// The host's session: what the host handed the driver at its entry (the link block and the texts of
// the capability calls) and the switches of that entry, from the first entry point until the driver
// is unloaded.
#pragma once
#include <string>

#include "context/ide_link.h"

// The host's texts that the capability calls fill (host field names prjname, pathLm3, AppName,
// pjPath, FncFile); Init logs them.
struct IDE_STRINGS {
    std::string prjname, pathLm3, AppName, pjPath, FncFile;
};

struct HOST_SESSION {
    IDE_LINK ideLink;
    IDE_STRINGS ideStrings;
    // The target options record {port, baud rate, option flags}: "-S%d -B%d -O%d".
    RQ36TargetOptions targetOptions = {RQ36_DEFAULT_PORT, RQ36_DEFAULT_BAUD, RQ36_DEFAULT_FLAGS};
    std::string driverPath;       // the driver library
    std::string driverIni;        // its settings file
    std::string tempFolder;       // made by Init, removed by the next Init and at unload
    bool initFailed = false;      // stays set until the driver is unloaded
    bool initialised = false;     // Init got past opening the logs
    bool settingsEntry = false;   // entered for the settings dialogs
    bool quietInit = false;       // Init does not show a new project's "CFGWordReset" note
    bool messageBoxesOff = false; // driver messages are kept, not shown
    bool m_bToolHost = false;     // the host is the touch-key tool (its capability or enum call)
    std::string lastMessage;      // the last driver message
};

// The driver folder: its settings file, the message table and the chip database of its chip-data
// folder with the database's Setting, Customization and FlowControl elements, and the switches of its
// DebugInfo.xml. Loaded once, when the driver starts (CJorvInfo::LoadDriverFolder), and read by
// every layer above.
#pragma once
#include <cstdint>
#include <string>

#include "chipdb/chip_families.h"
#include "chipdb/flow_steps.h"
#include "chipdb/message_table.h"
#include "chipdb/registry.h"
#include "chipdb/xml_reader.h"

class CNumberFields;
struct IC_INFO;

// The folder of the chips' option files below a driver folder (and below a make package).
constexpr const char *kOptionFileFolder = "tin/Option/";
constexpr const char *kOptionFileExtension = ".tin";

// The chip database's Setting element.
struct DRIVER_SETTING {
    uint8_t ShowIDWhileCheckID = 0;
    uint8_t SkipFinalHardwareResetProc = 0;
    uint8_t DisableFlow_DelayTime_HardwareReset = 0;
    uint8_t CompileWithMakeJorv = 0;
    uint8_t OnChipCRC16 = 0;
    uint8_t UseLanguageXml = 0;
    std::string FirmwareFile;
    int ReadIDRetryCount = 0;
    int ReadIDRetryDelayTime_ms = 0;
    // The chip family whose external data mirrors its LCD RAM (LcdMirrorFamily, hexadecimal: a
    // value of the chip ID AND 0xFFFF00); kNoChipFamily when the database names none.
    uint32_t LcdMirrorFamily = kNoChipFamily;
    // The families and IDs the chip rules single out (ChipFamilies, ReadChipFamilies).
    CHIP_FAMILIES families;
};

// The chip database's Customization element.
struct CUSTOMIZATION {
    bool enabled = false;
    bool appVersionChange = false;
    std::string appVersion;
    bool jorvNameChange = false;
    std::string jorvNameDes;
    std::string jorvExtension = ".jorv"; // the burn file's extension
};

// The two elements as the chip database holds them (absent ones give the defaults). The Setting
// element's numbers are read whole into `numbers` (CNumberFields::Stated): the flags,
// ReadIDRetryCount and ReadIDRetryDelayTime_ms decimal digits, LcdMirrorFamily hexadecimal.
DRIVER_SETTING ReadDriverSetting(CXmlReader &db, CNumberFields &numbers);
CUSTOMIZATION ReadCustomization(CXmlReader &db);

struct DRIVER_FOLDER {
    std::string folder;         // with a trailing '/'
    std::string chipDataFolder; // [SETTING] Path
    std::string version;        // [SETTING] VERSION
    std::string name = "RQ36Dll";
    CRegistry registry;
    CXmlReader chipDb;
    CMessageTable messages;
    DRIVER_SETTING setting;
    CUSTOMIZATION customization;
    // The chip database's FlowControl: the default download flow steps (ReadFlowSteps) and the
    // width a written step line's head is padded to (ReadFlowAlignment).
    std::vector<FLOW_ITEM> flowSteps;
    int flowAlignment = 0;
    // DebugInfo.xml of the folder, read by each Init (CJorvInfo::LoadDebugInfoXml): whether it
    // loaded, and its two switches (ShowDbgDlg: the settings sheet shows the three debug pages;
    // ShowRiscvDlg).
    bool m_bDebugInfoLoaded = false;
    bool m_bShowDbgDlg = false;
    bool m_bShowRiscvDlg = false;

    // Paths of the folder's files.
    std::string ChipDataPath() const { return folder + chipDataFolder + "/"; }
    std::string OptionFilePath(const std::string &baseName) const;
    std::string MonitorFilePath(const IC_INFO &chip) const;
    // The text of a message key ("" when the key does not exist).
    std::string MessageText(const std::string &key) const {
        std::string text;
        messages.GetMessageText(key, text);
        return text;
    }
    // The text of a message key, or `fallback` when the message file has no text for it (a message
    // file of an older driver, say): the key itself never reaches the user.
    std::string MessageTextOr(const std::string &key, const char *fallback) const {
        std::string text = MessageText(key);
        if (text.empty()) text = fallback;
        return text;
    }
    // The notice of an output that cannot be written: the file and why (message key FileNotWritten).
    std::string FileNotWrittenText(const std::string &file, const std::string &reason) const;
};

// The chip database's Customization and Setting elements, the driver folder's paths, and the option
// file's register groups (into the chip record).
#include <cstdlib>

#include "chipdb/chip_families.h"
#include "chipdb/driver_folder.h"
#include "chipdb/ic_info.h"
#include "chipdb/numbers.h"
#include "chipdb/text_format.h"
#include "paths.h"

namespace {

uint8_t Flag(CXmlReader &r, std::initializer_list<const char *> path) {
    return ParseDecText(r.ValueAt(path).text) != 0 ? 1 : 0;
}

} // namespace

std::string DRIVER_FOLDER::OptionFilePath(const std::string &baseName) const {
    return platform::ResolveCaseBlind(folder + "tin/Option/" + baseName + ".tin");
}

std::string DRIVER_FOLDER::MonitorFilePath(const IC_INFO &chip) const {
    return ChipDataPath() + chip.szFILE_ID + ".bin";
}

std::string DRIVER_FOLDER::FileNotWrittenText(const std::string &file, const std::string &reason) const {
    return FormatChecked(MessageTextOr("FileNotWritten", "%s cannot be written: %s"), {file, reason});
}

CUSTOMIZATION ReadCustomization(CXmlReader &db) {
    CUSTOMIZATION c;
    c.enabled = db.ValueAt({"Customization"}).GetAttribute("Enable") == "Y";
    if (!c.enabled) return c;
    CXmlValue version = db.ValueAt({"Customization", "APPVersionChange"});
    c.appVersionChange = version.GetAttribute("Enable") == "Y";
    if (c.appVersionChange) c.appVersion = version.GetAttribute("Version");
    CXmlValue name = db.ValueAt({"Customization", "JorvName"});
    if (name.GetAttribute("IsChange") == "Y") {
        c.jorvNameChange = true;
        c.jorvNameDes = name.GetAttribute("Des");
        c.jorvExtension = "." + c.jorvNameDes;
    }
    return c;
}

DRIVER_SETTING ReadDriverSetting(CXmlReader &db) {
    DRIVER_SETTING s;
    s.ShowIDWhileCheckID = Flag(db, {"Setting", "ShowIDWhileCheckID"});
    s.SkipFinalHardwareResetProc = Flag(db, {"Setting", "SkipFinalHardwareResetProc"});
    s.DisableFlow_DelayTime_HardwareReset = Flag(db, {"Setting", "DisableFlow_DelayTime_HardwareReset"});
    s.FirmwareFile = db.ValueAt({"Setting", "FirmwareFile"}).text;
    s.ReadIDRetryCount = ParseDecText(db.ValueAt({"Setting", "ReadIDRetryCount"}).text);
    s.ReadIDRetryDelayTime_ms = ParseDecText(db.ValueAt({"Setting", "ReadIDRetryDelayTime_ms"}).text);
    s.CompileWithMakeJorv = Flag(db, {"Setting", "CompileWithMakeJorv"});
    s.OnChipCRC16 = Flag(db, {"Setting", "OnChipCRC16"});
    s.UseLanguageXml = Flag(db, {"Setting", "MultiLanguage", "UseLanguageXml"});
    // A family is named by the upper 16 bits of a chip ID: a value with bits outside them (or no
    // hexadecimal number) names none.
    const std::string family = db.ValueAt({"Setting", "LcdMirrorFamily"}).text;
    char *end = nullptr;
    const unsigned long value = std::strtoul(family.c_str(), &end, 16);
    s.LcdMirrorFamily = !family.empty() && *end == '\0' && (value & ~uint64_t{kChipFamilyMask}) == 0
                            ? static_cast<uint32_t>(value)
                            : kNoChipFamily;
    return s;
}

void IC_INFO::LoadSfrList() {
    sfrList.clear();
    xmlOption.ClearPath();
    xmlOption.PushPath("Status");
    int n = xmlOption.CountChildren();
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i) {
        std::string name;
        xmlOption.GetChildName(i, name);
        if (!name.empty() && name[0] != '#') names.push_back(name);
    }
    for (const std::string &name : names) {
        SFR_GROUP group;
        group.name = name;
        xmlOption.ClearPath();
        xmlOption.PushPath("Status");
        xmlOption.PushPath(name);
        CXmlValue g;
        xmlOption.GetValue(g);
        group.nAddr = static_cast<int>(ParseHexText(g.GetAttribute("Addr")));
        xmlOption.PushPath("Bit");
        int bits = xmlOption.CountElements(3);
        for (int b = 0; b < bits; ++b) {
            CXmlValue v;
            xmlOption.GetValueAt(b, v);
            SFR_ITEM item;
            for (const CXmlAttr &a : v.attributes) {
                if (a.name == "Name") item.name = a.value;
                if (a.name == "Mask") item.nMask = static_cast<int>(ParseHexText(a.value));
                if (a.name == "Index") item.nIndex = static_cast<int>(ParseHexText(a.value));
            }
            group.items.push_back(item);
        }
        sfrList.push_back(group);
    }
    xmlOption.ClearPath();
}

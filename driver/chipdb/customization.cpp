// The chip database's Customization and Setting elements, the driver folder's paths, and the option
// file's register groups (into the chip record).
#include "chipdb/chip_families.h"
#include "chipdb/driver_folder.h"
#include "chipdb/ic_info.h"
#include "chipdb/numbers.h"
#include "chipdb/text_format.h"
#include "paths.h"

namespace {

// A number of the Setting element, read whole; 0 when the element is missing.
uint32_t SettingNumber(CXmlReader &db, std::initializer_list<const char *> path, CNumberFields &numbers, int base,
                       uint32_t most = CNumberFields::kAny) {
    // A line of 0 marks an element the database does not have. It gives 0 here and is not passed
    // to numbers, so leaving a setting out is no number error; an element that is present has its
    // text read by Stated even when empty.
    const CXmlValue v = db.ValueAt(path);
    return v.line == 0 ? 0 : numbers.Stated(v.text, v.line, XmlField(path), base, most);
}

// A flag of the Setting element: 1 when its decimal number is not 0.
uint8_t SettingFlag(CXmlReader &db, std::initializer_list<const char *> path, CNumberFields &numbers) {
    // Compared before it is narrowed: 256 cast straight to uint8_t would become 0, while here it
    // gives 1.
    return SettingNumber(db, path, numbers, 10) != 0 ? 1 : 0;
}

} // namespace

std::string DRIVER_FOLDER::OptionFilePath(const std::string &baseName) const {
    // folder already ends in a slash, so base name X gives tin/Option/X.tin below it.
    return platform::ResolveCaseBlind(folder + kOptionFileFolder + baseName + kOptionFileExtension);
}

std::string DRIVER_FOLDER::MonitorFilePath(const IC_INFO &chip) const {
    return ChipDataPath() + chip.szFILE_ID + ".bin";
}

std::string DRIVER_FOLDER::FileNotWrittenText(const std::string &file, const std::string &reason) const {
    // The arguments fill the two %s in order, so a FileNotWritten text in the message table has to
    // place the file first and the reason second.
    return FormatChecked(MessageTextOr("FileNotWritten", "%s cannot be written: %s"), {file, reason});
}

CUSTOMIZATION ReadCustomization(CXmlReader &db) {
    CUSTOMIZATION c;
    c.enabled = db.ValueAt({"Customization"}).GetAttribute("Enable") == "Y";
    // Unless the outer Enable is exactly Y, the inner elements are not looked at, whatever their
    // own switches say, and jorvExtension stays .jorv.
    if (!c.enabled) return c;
    CXmlValue version = db.ValueAt({"Customization", "APPVersionChange"});
    c.appVersionChange = version.GetAttribute("Enable") == "Y";
    if (c.appVersionChange) c.appVersion = version.GetAttribute("Version");
    CXmlValue name = db.ValueAt({"Customization", "JorvName"});
    if (name.GetAttribute("IsChange") == "Y") {
        c.jorvNameChange = true;
        c.jorvNameDes = name.GetAttribute("Des");
        // The dot is added here: a Des of abc gives the extension .abc.
        c.jorvExtension = "." + c.jorvNameDes;
    }
    return c;
}

DRIVER_SETTING ReadDriverSetting(CXmlReader &db, CNumberFields &numbers) {
    DRIVER_SETTING s;
    s.ShowIDWhileCheckID = SettingFlag(db, {"Setting", "ShowIDWhileCheckID"}, numbers);
    s.SkipFinalHardwareResetProc = SettingFlag(db, {"Setting", "SkipFinalHardwareResetProc"}, numbers);
    s.DisableFlow_DelayTime_HardwareReset =
        SettingFlag(db, {"Setting", "DisableFlow_DelayTime_HardwareReset"}, numbers);
    s.FirmwareFile = db.ValueAt({"Setting", "FirmwareFile"}).text;
    s.ReadIDRetryCount =
        static_cast<int>(SettingNumber(db, {"Setting", "ReadIDRetryCount"}, numbers, 10, CNumberFields::kInt32));
    s.ReadIDRetryDelayTime_ms =
        static_cast<int>(SettingNumber(db, {"Setting", "ReadIDRetryDelayTime_ms"}, numbers, 10, CNumberFields::kInt32));
    s.CompileWithMakeJorv = SettingFlag(db, {"Setting", "CompileWithMakeJorv"}, numbers);
    s.OnChipCRC16 = SettingFlag(db, {"Setting", "OnChipCRC16"}, numbers);
    s.UseLanguageXml = SettingFlag(db, {"Setting", "MultiLanguage", "UseLanguageXml"}, numbers);
    // A family is named by the upper 16 bits of a chip ID: a value with bits outside them names none.
    const bool family = db.ValueAt({"Setting", "LcdMirrorFamily"}).line != 0;
    // SettingNumber gives 0 both for a missing element and for a written 0, hence the separate
    // presence test. The text 123400 is kept as family 0x123400; 123456 has 0x56 outside the mask
    // and gives kNoChipFamily.
    const uint32_t value = SettingNumber(db, {"Setting", "LcdMirrorFamily"}, numbers, 16);
    s.LcdMirrorFamily = family && (value & ~kChipFamilyMask) == 0 ? value : kNoChipFamily;
    return s;
}

// Rebuilds sfrList from the children of Status in the option file. Their names are gathered in a
// first pass because the second pass moves the path of xmlOption, which GetChildName depends on.
// The path is cleared again at the end, so the next reader does not start inside a group.
void IC_INFO::LoadSfrList(CNumberFields &numbers) {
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
        group.nAddr =
            static_cast<int>(numbers.Hex(g.GetAttribute("Addr"), g.line, XmlField({"Status", name.c_str()}, "Addr")));
        // The group's address had to be read before this push, since GetValue reads the element
        // the path stands at.
        xmlOption.PushPath("Bit");
        int bits = xmlOption.CountElements(3);
        for (int b = 0; b < bits; ++b) {
            CXmlValue v;
            xmlOption.GetValueAt(b, v);
            SFR_ITEM item;
            for (const CXmlAttr &a : v.attributes) {
                if (a.name == "Name") item.name = a.value;
                const std::string field = XmlField({"Status", name.c_str(), "Bit"}, a.name.c_str());
                // Mask and Index are both hexadecimal, so an Index of 10 means 16. An absent
                // attribute leaves the item's default.
                if (a.name == "Mask") item.nMask = static_cast<int>(numbers.Hex(a.value, v.line, field));
                if (a.name == "Index") item.nIndex = static_cast<int>(numbers.Hex(a.value, v.line, field));
            }
            group.items.push_back(item);
        }
        sfrList.push_back(group);
    }
    xmlOption.ClearPath();
}

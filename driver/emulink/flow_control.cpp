/*
 * Keeps the table of download-flow steps for the selected chip and turns a step into driver
 * settings when the download reaches it. LoadFromChipXml fills the table from the chip's option
 * file or from the folder's defaults, and has to run before ApplyStep can find a step. ApplyStep
 * reads `steps`, while SaveToChipXml writes `edit`, a second list matched to the first by
 * position. Saving works on the raw text lines of the chip file, so lines outside the flow items
 * keep their text and line ends.
 */
#include "emulink/flow_control.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "chipdb/file_utils.h"
#include "chipdb/numbers.h"
#include "chipdb/xml_reader.h"
#include "emulink/board_constants.h"
#include "emulink/driver_records.h"
#include "emulink/driver_router.h"

namespace {

// The value of the Name attribute of a step line ("" when the line has none).
std::string NameValue(const std::string &line) {
    size_t at = line.find("Name=");
    if (at == std::string::npos) return "";
    // The quote is looked for anywhere after Name=, since FormatItem writes a space between the
    // two.
    size_t open = line.find('"', at);
    if (open == std::string::npos) return "";
    size_t close = line.find('"', open + 1);
    if (close == std::string::npos) return "";
    return line.substr(open + 1, close - open - 1);
}

// A text file as lines, each with the line end it had.
struct RawLine {
    std::string text, end;
};

// Opened as binary so that carriage returns survive and WriteRawLines can put back unchanged lines
// exactly. An empty file gives no lines and still succeeds.
bool ReadRawLines(const std::string &file, std::vector<RawLine> &lines) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::stringstream whole;
    whole << in.rdbuf();
    const std::string s = whole.str();
    size_t at = 0;
    while (at < s.size()) {
        size_t lf = s.find('\n', at);
        RawLine line;
        if (lf == std::string::npos) {
            line.text = s.substr(at);
            at = s.size();
        } else {
            // "a\r\nb" becomes "a" with end "\r\n" and "b" with an empty end. The lf > at test
            // keeps an empty line from looking at the character before it.
            size_t end = lf > at && s[lf - 1] == '\r' ? lf - 1 : lf;
            line.text = s.substr(at, end - at);
            line.end = s.substr(end, lf + 1 - end);
            at = lf + 1;
        }
        lines.push_back(line);
    }
    return true;
}

bool WriteRawLines(const std::string &file, const std::vector<RawLine> &lines, std::string *failure) {
    std::string all;
    for (const RawLine &l : lines) all += l.text + l.end;
    return WriteWholeFile(file, all, failure);
}

} // namespace

void CFlowControl::LoadFromChipXml() {
    defaults = records_->folder.flowSteps;
    alignmentLength = records_->folder.flowAlignment;
    // The option file's numbers were read whole when it loaded (IC_INFO::LoadOptionFile).
    CXmlReader &option = records_->selection.chip->xmlOption;
    CNumberFields checked;
    steps.clear();
    // A failed ReadFlowSteps may leave `steps` partly filled; the defaults replace the list whole.
    if (!option.IsLoaded() || !HasDownloadFlash(option) || !ReadFlowSteps(option, steps, checked)) steps = defaults;
    edit = steps;
}

// The pointer leads into `steps` and is no longer valid once that list is loaded again.
const FLOW_ITEM *CFlowControl::Find(const std::string &name) const {
    for (const FLOW_ITEM &item : steps)
        if (item.name == name) return &item;
    return nullptr;
}

void CFlowControl::ApplyStep(const std::string &name) {
    // The chip files are checked against the flow's step names; a point of the flow that applies
    // another would never find its step.
    if (!IsFlowStepName(name)) {
        std::fprintf(stderr, "RQ36Dll: internal error: %s is no step of the download flow\n", name.c_str());
        std::abort();
    }
    CJvDriverRouter *driver = records_->router;
    if (!driver) return;
    const FLOW_ITEM *item = nullptr;
    // A board with its own steps prefers the suffixed name and falls back to the plain one only
    // when that is missing. A suffixed step that is found but disabled ends the call.
    if (driver->Board().HasOwnFlowSteps()) item = Find(name + kUsbStepSuffix);
    if (!item) item = Find(name);
    if (!item || !item->enable) return;
    const IC_INFO &chip = *records_->selection.chip;
    bool delayed = item->delayedHardwareReset;
    bool hardware = item->hardwareReset;
    if (records_->folder.setting.DisableFlow_DelayTime_HardwareReset) delayed = false;
    // Older firmware gets a delayed reset in place of the hardware reset. This comes after the
    // setting that turns delays off, so a step asking for a hardware reset is still delayed there.
    if (driver->firmwareVersion < kHardwareResetFirmware) {
        delayed = delayed || hardware;
        hardware = false;
    }
    if (item->changeHardwareReset) {
        // Without a delayed reset the time is 0; with one, a step's downloadTime of 20 is used if
        // changeDownloadTime is set, otherwise the chip's unICROM_DLTIME.
        uint32_t time = !delayed                   ? 0
                        : item->changeDownloadTime ? static_cast<uint32_t>(item->downloadTime)
                                                   : chip.unICROM_DLTIME;
        driver->API_ICE_SetICEType(static_cast<uint8_t>(chip.unICROM_TYPE), static_cast<uint8_t>(time),
                                   chip.unICROM_BUSY != 0, chip.unICROM_IIC2 != 0, chip.bLowVDDRead, chip.bDelayMode2,
                                   chip.bWriteWord, static_cast<uint8_t>(chip.unICWriteByteDelayTime));
    }
    driver->EnableWriterModeEntry(item->enterWriterMode);
    driver->SetResetAfterWriterEntry(item->softwareReset);
    if (item->forceEmulatorMode) driver->SetMode(eIceMode);
    if (hardware) {
        records_->logs[kMainLog].Write("BOOL CJvDriver::PowerOnReset()\n");
        driver->Call(API_JV4410_PowerOnReset);
    }
}

// Returns the first step whose name occurs anywhere in the text, or -1, so table order decides
// when one name contains another. Empty names are skipped because they would match every text.
int CFlowControl::FindItem(const std::string &text) const {
    for (size_t i = 0; i < steps.size(); ++i)
        if (!steps[i].name.empty() && text.find(steps[i].name) != std::string::npos) return static_cast<int>(i);
    return -1;
}

// The line end is left out because SaveToChipXml adds or keeps it.
std::string CFlowControl::FormatItem(const FLOW_ITEM &item) const {
    std::string head = "\t\t\t<Item Name= \"" + item.name + "\"";
    PadWithSpaces(head, alignmentLength > 0 ? static_cast<size_t>(alignmentLength) : 0);
    auto yn = [](bool v) { return v ? "Y" : "N"; };
    std::ostringstream out;
    out << head << "Enable=\"" << yn(item.enable) << "\" "
        << "IsChangeHardwareReset=\"" << yn(item.changeHardwareReset) << "\" "
        << "EnterWriterMode=\"" << yn(item.enterWriterMode) << "\" "
        << "HardwareReset=\"" << yn(item.hardwareReset) << "\" "
        << "SoftwareReset=\"" << yn(item.softwareReset) << "\" "
        << "IsChangeICROM_DLTIME=\"" << (item.changeDownloadTime ? 1 : 0) << "\" "
        << "ICROM_DLTIME=\"" << item.downloadTime << "\" "
        << "ForceICE_MODE=\"" << (item.forceEmulatorMode ? 1 : 0) << "\" "
        << "DelayTime_HardwareReset=\"" << (item.delayedHardwareReset ? 1 : 0) << "\" "
        << "/>";
    return out.str();
}

bool CFlowControl::SaveToChipXml(const std::string &file, std::string *failure) {
    std::vector<RawLine> lines;
    CXmlReader reader;
    if (!ReadRawLines(file, lines) || reader.Load(file) != XML_LOADED) return false;
    bool changed = false;
    if (HasDownloadFlash(reader)) {
        bool inside = false;
        for (RawLine &line : lines) {
            if (line.text.find("<DownloadFlash") != std::string::npos) inside = true;
            if (line.text.find("</DownloadFlash>") != std::string::npos) inside = false;
            if (!inside || line.text.find("<Item") == std::string::npos) continue;
            std::string name = NameValue(line.text);
            // The name is looked up in `steps` but the line is built from `edit` at the same
            // index, so a step renamed in `edit` still finds its old line. Items with unknown
            // names stay as they are.
            for (size_t i = 0; i < steps.size() && i < edit.size(); ++i)
                if (steps[i].name == name) {
                    line.text = FormatItem(edit[i]);
                    break;
                }
        }
        changed = true;
    } else {
        // Without a flow section, a complete one built from `edit` goes in just before
        // </ChipInfo>, using that line's own line end.
        std::vector<RawLine> out;
        for (const RawLine &line : lines) {
            if (line.text.find("</ChipInfo>") != std::string::npos) {
                std::string end = line.end.empty() ? "\r\n" : line.end;
                out.push_back({"\t<FlowControl>", end});
                out.push_back({"\t\t<DownloadFlash>", end});
                for (const FLOW_ITEM &item : edit) out.push_back({FormatItem(item), end});
                out.push_back({"\t\t</DownloadFlash>", end});
                out.push_back({"\t</FlowControl>", end});
                changed = true;
            }
            out.push_back(line);
        }
        lines.swap(out);
    }
    // A file with neither a flow section nor a </ChipInfo> line is not written, and the save
    // returns false.
    return changed && WriteRawLines(file, lines, failure);
}

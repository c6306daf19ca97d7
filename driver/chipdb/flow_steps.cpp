/*
 * Turns the FlowControl element of a chip file into step records and an alignment width.
 * ReadFlowSteps checks StopFlow first, then sends each Item's attributes through TakeStepAttribute
 * into a fresh FLOW_ITEM. Bad values and unknown names are recorded in the caller's CNumberFields
 * while reading goes on, so the caller must look there before using the steps.
 */
#include "chipdb/flow_steps.h"

#include "chipdb/numbers.h"
#include "chipdb/xml_reader.h"

namespace {

constexpr const char *kFlowControl = "FlowControl";
constexpr const char *kDownloadFlash = "DownloadFlash";
constexpr const char *kStep = "Item";

// Only a capital "Y" counts; "y", "1" or an empty value reads as false without a fault.
bool IsYes(const std::string &v) { return v == "Y"; }

// A number attribute of a step, named by its path ("<FlowControl><DownloadFlash><Item> attribute
// ICROM_DLTIME").
uint32_t StepNumber(const CXmlAttr &a, int line, CNumberFields &numbers, uint32_t most = CNumberFields::kAny) {
    return numbers.Stated(a.value, line, XmlField({kFlowControl, kDownloadFlash, kStep}, a.name.c_str()), 10, most);
}

// A step's Name, the one attribute that is text; every step has one the flow knows.
void TakeStepName(FLOW_ITEM &item, const CXmlAttr &a, int line, CNumberFields &numbers) {
    // The name is stored even when it is unknown, so the faulty step still lands in the list.
    item.name = a.value;
    if (!IsFlowStepName(a.value))
        numbers.Fault(line, XmlField({kFlowControl, kDownloadFlash, kStep}, "Name") + " \"" + a.value +
                                "\" is no step of the download flow");
}

// Two kinds of flag meet here: some are true on "Y", others are numbers that are true when not 0.
// An attribute keeps the kind its branch gives it, as the chip files are written that way.
void TakeStepAttribute(FLOW_ITEM &item, const CXmlAttr &a, int line, CNumberFields &numbers) {
    if (a.name == "Name")
        TakeStepName(item, a, line, numbers);
    else if (a.name == "Enable")
        item.enable = IsYes(a.value);
    else if (a.name == "IsChangeHardwareReset")
        item.changeHardwareReset = IsYes(a.value);
    else if (a.name == "EnterWriterMode")
        item.enterWriterMode = IsYes(a.value);
    else if (a.name == "HardwareReset")
        item.hardwareReset = IsYes(a.value);
    else if (a.name == "SoftwareReset")
        item.softwareReset = IsYes(a.value);
    else if (a.name == "IsChangeICROM_DLTIME")
        item.changeDownloadTime = StepNumber(a, line, numbers) != 0;
    else if (a.name == "ICROM_DLTIME")
        item.downloadTime = static_cast<int32_t>(StepNumber(a, line, numbers, CNumberFields::kInt32));
    else if (a.name == "ForceICE_MODE")
        item.forceEmulatorMode = StepNumber(a, line, numbers) != 0;
    else if (a.name == "DelayTime_HardwareReset")
        item.delayedHardwareReset = StepNumber(a, line, numbers) != 0;
    else
        numbers.Fault(line, XmlField({kFlowControl, kDownloadFlash, kStep}) + " has no attribute " + a.name);
}

} // namespace

bool IsFlowStepName(const std::string &name) {
    const std::string suffix = kUsbStepSuffix;
    // The name must be longer than the suffix, so the bare suffix is no step.
    // "Test_ReadRom_QCORVEL" has 20 characters; dropping the suffix's 8 leaves "Test_ReadRom",
    // which is then compared whole.
    const bool usb =
        name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
    const std::string step = usb ? name.substr(0, name.size() - suffix.size()) : name;
    for (const char *known : kFlowStepNames)
        if (step == known) return true;
    return false;
}

bool HasDownloadFlash(CXmlReader &doc) { return doc.ValueAt({kFlowControl, kDownloadFlash}).line != 0; }

bool ReadFlowSteps(CXmlReader &doc, std::vector<FLOW_ITEM> &out, CNumberFields &numbers) {
    const CXmlValue flash = doc.ValueAt({kFlowControl, kDownloadFlash});
    for (const CXmlAttr &a : flash.attributes) {
        // A foreign attribute is noted and passed over, so a StopFlow behind it is still obeyed.
        if (a.name != "StopFlow") {
            numbers.Fault(flash.line, XmlField({kFlowControl, kDownloadFlash}) + " has no attribute " + a.name);
            continue;
        }
        if (numbers.Stated(a.value, flash.line, XmlField({kFlowControl, kDownloadFlash}, "StopFlow"), 10) != 0)
            return false;
    }
    // The reader keeps its path between calls, so it is cleared before the three names are pushed
    // and again after the loop; otherwise leftover names would mix into the next lookup.
    doc.ClearPath();
    for (const char *name : {kFlowControl, kDownloadFlash, kStep}) doc.PushPath(name);
    const int count = doc.CountElements(3);
    for (int n = 0; n < count; ++n) {
        CXmlValue v;
        doc.GetValueAt(n, v);
        FLOW_ITEM item;
        for (const CXmlAttr &a : v.attributes) TakeStepAttribute(item, a, v.line, numbers);
        // Steps are appended in document order, and entries already in the list stay.
        out.push_back(item);
    }
    doc.ClearPath();
    return true;
}

int ReadFlowAlignment(CXmlReader &db, CNumberFields &numbers) {
    const CXmlValue v = db.ValueAt({kFlowControl, "AlignmentLenght"});
    if (v.line == 0) return 0;
    // The kInt32 limit keeps the value within what the cast to int can hold.
    return static_cast<int>(
        numbers.Stated(v.text, v.line, XmlField({kFlowControl, "AlignmentLenght"}), 10, CNumberFields::kInt32));
}

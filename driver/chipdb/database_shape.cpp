/*
 * Compares the element tree of a loaded chip database with a fixed description of what it may
 * contain and reports the first difference as text. The description is a tree of Shape nodes built
 * once; ShapeCheck walks both trees together from the root, parents before children and in file
 * order. The walk stops at the first failure, whose message stays in ShapeCheck until it is
 * returned. Values are not examined, only names, attributes and repetition.
 */
#include "chipdb/database_shape.h"

#include <map>
#include <vector>

#include "chipdb/xml_reader.h"

namespace {

// One element of the shape: its name ("" for any name: the chips of the chip list, each name
// once), whether it may stand more than once, its attributes and its child elements. An element
// whose reader checks its attributes (a flow step) or its children (ChipFamilies) takes any.
struct Shape {
    std::string name;
    bool repeated = false;
    std::vector<std::string> attributes;
    std::vector<Shape> children;
    bool anyAttributes = false;
    bool anyChildren = false;
};

Shape Element(const std::string &name, std::vector<std::string> attributes = {}, std::vector<Shape> children = {}) {
    return Shape{name, false, std::move(attributes), std::move(children)};
}
Shape Repeated(const std::string &name) { return Shape{name, true, {}, {}}; }

const Shape &DatabaseShape() {
    // Built on the first call and shared by later ones. An element or attribute that a reader
    // starts to use has to be added here too, or databases holding it are refused.
    static const Shape shape = [] {
        Shape flowStep = Repeated("Item");
        // Only the attributes are left open: the step has no child shapes, so an element inside an
        // Item is still an unknown element.
        flowStep.anyAttributes = true; // ReadFlowSteps checks a step's attributes
        Shape families = Element("ChipFamilies");
        families.anyChildren = true; // ReadChipFamilies checks the roles
        const Shape chip = Element(
            "", {},
            {Element("TinFileName"), Element("ChangeInto"), Element("EvBoard"),
             Element("CustomID", {"OriginalID", "Enable", "MapNum"}),
             Element("MultiExternName", {}, {Repeated("Item")}),
             Element("InsideID", {"IsExist", "IDErrSpecialMsgType"},
                     {Element("Default"), Repeated("Debug"), Repeated("SpecialMsg"), Repeated("Others"),
                      Repeated("Bypass")}),
             Element("Check_InsideID", {"UseDefault", "ForceCheckFullID", "FinalAnd", "IDByte0AndValue"},
                     {Repeated("DebugMode"), Repeated("DownloadMode")}),
             Element("IDUnmatched_Msg", {}, {Element("DebugMode"), Element("DownloadMode"), Element("Enable")})});
        return Element(
            "ChipInfo", {},
            {Element("Customization", {"Enable"},
                     {Element("APPVersionChange", {"Enable", "Version"}), Element("JorvName", {"IsChange", "Des"})}),
             Element("Setting", {},
                     {Element("ShowIDWhileCheckID"), Element("SkipFinalHardwareResetProc"),
                      Element("DisableFlow_DelayTime_HardwareReset"), Element("FirmwareFile"),
                      Element("ReadIDRetryCount"), Element("ReadIDRetryDelayTime_ms"), Element("CompileWithMakeJorv"),
                      Element("OnChipCRC16"), Element("LcdMirrorFamily"), families,
                      Element("MultiLanguage", {}, {Element("UseLanguageXml")})}),
             Element("FlowControl", {},
                     {Element("AlignmentLenght"), Element("DownloadFlash", {"StopFlow"}, {flowStep})}),
             Element("ChipList", {}, {chip})});
    }();
    return shape;
}

bool Has(const std::vector<std::string> &names, const std::string &name) {
    for (const std::string &n : names)
        if (n == name) return true;
    return false;
}

struct ShapeCheck {
    const std::string &file;
    std::string error;

    // Returns false so that a caller can record the message and end the walk in one statement.
    bool Fail(int line, const std::string &what) {
        error = file + ":" + std::to_string(line) + ": " + what;
        return false;
    }

    // The element `e` (named by `path` below the root) against its shape.
    bool Check(const XmlElementTree &e, const Shape &shape, const std::string &path) {
        if (!shape.anyAttributes)
            for (const std::string &a : e.attributes)
                if (!Has(shape.attributes, a)) return Fail(e.line, path + " has no attribute " + a);
        // Placed after the attribute test, so ChipFamilies may hold any elements but still no
        // attribute.
        if (shape.anyChildren) return true;
        // A fresh map for each parent: two chips may each have an EvBoard, but one chip may not
        // have two.
        std::map<std::string, int> seen; // the line of each child that stands once
        for (const XmlElementTree &child : e.children) {
            // Stays null when no name fits. The empty name fits every child, which is how any chip
            // name is accepted below ChipList.
            const Shape *childShape = nullptr;
            for (const Shape &s : shape.children)
                if (s.name == child.name || s.name.empty()) childShape = &s;
            const std::string childPath = path + "<" + child.name + ">";
            if (!childShape) return Fail(child.line, "unknown element " + childPath);
            if (!childShape->repeated) {
                const auto [first, added] = seen.emplace(child.name, child.line);
                if (!added)
                    return Fail(child.line,
                                childPath + " stands again (first at line " + std::to_string(first->second) + ")");
            }
            // Returning at once keeps the deepest message from being overwritten by a later
            // sibling's.
            if (!Check(child, *childShape, childPath)) return false;
        }
        return true;
    }
};

} // namespace

std::string ChipDatabaseShapeError(const CXmlReader &db) {
    ShapeCheck check{db.FileName(), {}};
    // The result can be ignored because error stays empty exactly when the walk succeeds. The path
    // starts empty, so messages begin at the root's children, as in <Setting>, without naming the
    // root.
    check.Check(db.Elements(), DatabaseShape(), "");
    return check.error;
}

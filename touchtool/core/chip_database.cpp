/*
 * Turns the chip database and the soft package list, both JSON files, into the tool's lists in
 * memory. Both loaders go through LoadDatabaseFile, which parses the text and runs a callback over
 * its root; the callback fills a local object, and a bad value ends it with an exception. The
 * caller's list is replaced only after the whole file has been read, so a failed load leaves it as
 * it was. ChipDatabaseReader checks counts, links, parent loops and template paths while it builds
 * families, types, rules and pins.
 */
#include "core/chip_database.h"

#include "core/files.h"
#include "core/json_file.h"

#include <json/json.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>

namespace touchtool {

const char *const kChipInfoFileError = "Chip Info file error.\r\n-------------------------------------\r\n";

namespace {

// Parses a JSON file as the tool reads it (text mode, comments collected); false with the
// reader's formatted messages on a syntax error.
bool ParseJsonFile(const std::string &path, Json::Value &root, bool &missing, std::string &error) {
    std::string text;
    // A file that cannot be read is reported through `missing` alone; `error` gets a text only for
    // a syntax error.
    missing = !ReadTextFile(path, text);
    if (missing) return false;
    std::string messages;
    if (!ParseJsonText(text, root, messages)) {
        error = std::string(kChipInfoFileError) + path + ":\n" + messages;
        return false;
    }
    return true;
}

// A template's name must stay inside the program folder, its output name inside the folder the
// headers go to.
bool LeavesFolder(const std::string &name) {
    // Refuses an empty name, one that starts at a root, and one with a colon anywhere, which
    // covers drive letters.
    if (name.empty() || name[0] == '/' || name[0] == '\\' || name.find(':') != std::string::npos) return true;
    size_t start = 0;
    // Looks at each part between separators of either kind. Only a part that is exactly ".."
    // counts: "a/../b" is refused, "a..b/c" passes. The last part sets end to the size, so start
    // becomes size + 1 and the loop ends.
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0) return true;
        start = end + 1;
    }
    return false;
}

// Descends from families to types and on to their rules and pins. Each method hands the path of
// its value down, starting at "$", so that a failure can name the place in the file.
class ChipDatabaseReader {
  public:
    ChipDatabaseReader(const JsonFile &json, const std::string &appFolder) : j_(json), appFolder_(appFolder) {}

    // Appends to the families, so it expects an empty info; LoadChipInfo passes a fresh one.
    void Read(const Json::Value &root, CChipInfo &info) {
        info.hdMode = j_.Int(root, "$", "HD MODE");
        j_.Array(root, "$", "Chips", kMaxFamilies,
                 [&](const Json::Value &f, const std::string &path) { info.families.push_back(ReadFamily(f, path)); });
    }

  private:
    std::unique_ptr<ChipFamily> ReadFamily(const Json::Value &f, const std::string &path) {
        auto family = std::make_unique<ChipFamily>();
        family->icName = j_.Text(f, path, "IC_Name", width::kName);
        family->genDate = j_.Text(f, path, "Gen_Date", width::kDate);
        // The file holds an array but the family keeps one data sheet: each entry overwrites the
        // one before, so the last one stays.
        j_.Array(f, path, "Data_Sheet", ~0u, [&](const Json::Value &d, const std::string &p) {
            family->docs.dataSheetType = j_.Text(d, p, "type", width::kDocType);
            family->docs.dataSheetName = j_.Text(d, p, "name", width::kName);
            family->docs.dataSheetPath = j_.Text(d, p, "path", width::kName);
        });
        j_.Array(f, path, "AP_Note", kMaxApNotes, [&](const Json::Value &a, const std::string &p) {
            ApNoteInfo note;
            note.name = j_.Text(a, p, "name", width::kName);
            note.version = j_.Number(a, p, "version");
            note.path = j_.Text(a, p, "path", width::kName);
            note.description = j_.Text(a, p, "desText", width::kDescription);
            family->docs.apNotes.push_back(note);
        });
        j_.Array(f, path, "HelpFile", kMaxHelpFiles, [&](const Json::Value &h, const std::string &p) {
            family->docs.helpFiles.push_back({j_.Text(h, p, "name", width::kName), j_.Text(h, p, "path", width::kName),
                                              j_.Text(h, p, "desText", width::kDescription)});
        });
        j_.Array(f, path, "Types", kMaxTypesPerFamily,
                 [&](const Json::Value &t, const std::string &p) { family->types.push_back(ReadType(t, p)); });
        return family;
    }

    // The order of the steps matters. The pins must exist before the rules are read, because
    // ReadRule marks its bit in them, and the pin rows come last and fill in the other fields
    // without touching those marks.
    std::unique_ptr<CChipType> ReadType(const Json::Value &t, const std::string &path) {
        auto type = std::make_unique<CChipType>();
        type->typeName = j_.Text(t, path, "TypeName", width::kTypeName);
        type->deviceName = j_.Text(t, path, "DeviceName", width::kDeviceName);
        type->version = j_.Text(t, path, "Version_No", width::kVersion);
        type->srcMedia = j_.Text(t, path, "SrcMedia", width::kSrcMedia);
        type->genDate = j_.Text(t, path, "Gen_Date", width::kDate);
        type->remarks = j_.Text(t, path, "Remarks", width::kRemarks);
        std::string project = j_.Text(t, path, "Project", width::kName);
        // The match is exact and case-sensitive; any other text, such as "c", counts as no
        // project.
        type->projectKind = project == "C" ? kProjectC : project == "ASM" ? kProjectAsm : kProjectNone;
        int32_t pinCount = j_.Int(t, path, "PinCount");
        // Checked before the cast below, where a negative count would turn into a huge size.
        if (pinCount < 0 || pinCount > kMaxPins) j_.Fail(path + ".PinCount", "a pin count of 0 to 64 is expected");
        type->pins.resize(static_cast<size_t>(pinCount));
        type->bodyDrawSize = j_.Number(t, path, "Draw_Size_Body");
        type->pinDrawSize = j_.Number(t, path, "Draw_Size_Pin");
        type->initialThreshold = j_.Int(t, path, "TK_Initial_Threhold");
        j_.Array(t, path, "attributeList", kMaxAttributes,
                 [&](const Json::Value &a, const std::string &p) { type->attributes.push_back(ReadAttribute(a, p)); });
        // Runs after the whole list is read, since a child may stand before its parent in the
        // file.
        CheckAttributeTree(*type, path + ".attributeList");
        j_.Array(t, path, "attributeList_CTK", kMaxModeAttributes, [&](const Json::Value &a, const std::string &p) {
            type->ctkAttributes.push_back(ReadModeAttribute(a, p));
        });
        j_.Array(t, path, "attributeList_STK", kMaxModeAttributes, [&](const Json::Value &a, const std::string &p) {
            type->stkAttributes.push_back(ReadModeAttribute(a, p));
        });
        j_.Array(t, path, "Files", kMaxTemplates,
                 [&](const Json::Value &f, const std::string &p) { ReadTemplate(f, p, *type); });
        j_.Array(t, path, "Alert", kMaxAlerts, [&](const Json::Value &a, const std::string &p) {
            type->alerts.push_back(
                {j_.Text(a, p, "category", width::kName), j_.Text(a, p, "message", width::kAlertMessage)});
        });
        j_.Array(t, path, "Attributes", kMaxRules,
                 [&](const Json::Value &r, const std::string &p) { ReadRule(r, p, *type); });
        // A link is an index into this type's rules and may point to a later rule, so it can be
        // checked only when all of them are read. With three rules, 0 to 2 and kNone pass and 3
        // fails.
        for (size_t r = 0; r < type->rules.size(); ++r) {
            int32_t link = type->rules[r].link;
            if (link != kNone && (link < 0 || link >= type->RuleCount()))
                j_.Fail(path + ".Attributes[" + std::to_string(r) + "].Link", "no such rule");
        }
        // Rows fill the pins in file order. Fewer rows than "PinCount" leave the remaining pins
        // without a row of their own; one row more fails the load.
        size_t pin = 0;
        j_.Array(t, path, "PinArray", ~0u, [&](const Json::Value &e, const std::string &p) {
            if (pin >= type->pins.size()) j_.Fail(p, "more pins than \"PinCount\"");
            ReadPin(e, p, type->pins[pin++]);
        });
        return type;
    }

    CfgAttribute ReadAttribute(const Json::Value &a, const std::string &path) {
        CfgAttribute attr;
        // The file states the opposite of the field: a nonzero "disable" gives enabled 0.
        attr.enabled = j_.Int(a, path, "disable") != 0 ? 0 : 1;
        attr.tag = j_.Int(a, path, "tag");
        attr.parentTag = j_.Int(a, path, "parentTag");
        attr.defaultValue = j_.Int(a, path, "defaultValue");
        attr.parentValueToShow = j_.Int(a, path, "parentValuetoShow");
        std::string kind = j_.Text(a, path, "type", width::kName);
        // Both spellings make a slider; any other text, an unknown one included, makes a check
        // box.
        attr.kind = kind == "slider" || kind == "slide" ? CfgAttribute::kSlider : CfgAttribute::kCheckBox;
        attr.minimum = j_.Int(a, path, "minVal");
        attr.maximum = j_.Int(a, path, "maxVal");
        attr.factor = j_.Number(a, path, "factor");
        attr.tickCount = j_.Int(a, path, "tickCount");
        // Only sliders are held to this; a check box keeps whatever tick count the file gives.
        if (attr.kind == CfgAttribute::kSlider && attr.tickCount < 1)
            j_.Fail(path + ".tickCount", "a slider needs a tick count of at least 1");
        attr.name = j_.Text(a, path, "name", width::kName);
        attr.description = j_.Text(a, path, "desText", width::kDescription);
        return attr;
    }

    // The attribute tree follows parent tags from tag to tag; a loop would never end.
    void CheckAttributeTree(const CChipType &type, const std::string &path) {
        std::multimap<int32_t, int32_t> children; // parent tag -> child tag
        for (const CfgAttribute &a : type.attributes) children.emplace(a.parentTag, a.tag);
        // Marks for a depth-first walk from parent to child. Meeting a tag marked 1 means the walk
        // came back to itself: with tag 2 under parent 1 and tag 1 under parent 2, visiting 1
        // leads to 2 and back to 1, which fails. Tags marked 2 are not walked again, so shared
        // branches cost nothing extra.
        std::map<int32_t, int> state; // 1 on the current walk, 2 done
        std::function<void(int32_t)> visit = [&](int32_t tag) {
            int &s = state[tag];
            if (s == 2) return;
            if (s == 1)
                j_.Fail(path, "the parent tags of the attributes form a loop through tag " + std::to_string(tag));
            s = 1;
            auto range = children.equal_range(tag);
            for (auto it = range.first; it != range.second; ++it) visit(it->second);
            state[tag] = 2;
        };
        // Starting at the parent tags reaches every link between parent and child, also where the
        // topmost parent tag belongs to no attribute of the list.
        for (const CfgAttribute &a : type.attributes) visit(a.parentTag);
    }

    ModeAttribute ReadModeAttribute(const Json::Value &a, const std::string &path) {
        ModeAttribute attr;
        attr.enabled = j_.Int(a, path, "disable") != 0 ? 0 : 1;
        attr.selection = j_.Int(a, path, "defaultValue");
        attr.size = j_.Int(a, path, "size");
        if (attr.size < 0 || attr.size > kMaxModeValues) j_.Fail(path + ".size", "a size of 0 to 64 is expected");
        size_t n = 0;
        j_.Array(a, path, "value", kMaxModeValues, [&](const Json::Value &v, const std::string &p) {
            // Besides text, this refuses fractions and numbers outside the range of int, so asInt
            // changes no value.
            if (!v.isInt()) j_.Fail(p, "an integer is expected");
            attr.values[n++] = v.asInt();
        });
        // The default is an index into the value list, not a value. With a size of 4, 0 to 3 pass;
        // with a size of 0 only 0 does.
        if (attr.selection < 0 || (attr.size > 0 ? attr.selection >= attr.size : attr.selection != 0))
            j_.Fail(path + ".defaultValue", "no such entry of the value list");
        attr.factor = j_.Number(a, path, "factor");
        attr.name = j_.Text(a, path, "name", width::kName);
        attr.unit = j_.Text(a, path, "unit", width::kUnit);
        attr.description = j_.Text(a, path, "desText", width::kDescription);
        attr.offset = j_.Int(a, path, "offset");
        return attr;
    }

    void ReadTemplate(const Json::Value &f, const std::string &path, CChipType &type) {
        TemplateFile file;
        file.name = j_.Text(f, path, "name", width::kName);
        file.outputName = j_.Text(f, path, "to", width::kName);
        // Both names are checked before the file is opened, because the first is joined to the
        // program folder just below. The output name is only stored here, so this is where a bad
        // one stops the load.
        if (LeavesFolder(file.name)) j_.Fail(path + ".name", "the template lies outside the program folder");
        if (LeavesFolder(file.outputName)) j_.Fail(path + ".to", "the header would be written outside its folder");
        std::string text;
        // An unreadable template does not fail the load: its name is noted and the rest of the
        // type is still read.
        if (!ReadTextFile(JoinPath(appFolder_, file.name), text)) {
            type.missingTemplates.push_back(file.name); // dropped; the headers cannot be made
            return;
        }
        // A template that is too long fails the whole load, unlike one that cannot be read.
        if (text.size() > kMaxTemplateLength)
            j_.Fail(path + ".name",
                    file.name + " is longer than " + std::to_string(kMaxTemplateLength) + " characters");
        file.text = text;
        type.templates.push_back(std::move(file));
    }

    void ReadRule(const Json::Value &r, const std::string &path, CChipType &type) {
        AttributeRule rule;
        rule.name = j_.Text(r, path, "name", width::kName);
        rule.text = j_.Text(r, path, "text", width::kName);
        rule.category = j_.Text(r, path, "category", width::kName);
        // Needs rule.name, which has to be read first, as the default key is built from it.
        rule.tipKey = ReadTipKey(r, path, rule.name);
        rule.showName = j_.Text(r, path, "ShowName", width::kName);
        rule.linkedText = j_.Text(r, path, "LinkedText", width::kName);
        rule.count = j_.Int(r, path, "count");
        if (rule.count < 0 || rule.count > kMaxPins) j_.Fail(path + ".count", "a count of 0 to 64 is expected");
        rule.remainingCount = rule.count;
        rule.withSuffix = j_.Int(r, path, "WithSuffix");
        rule.link = j_.Int(r, path, "Link");
        // Only the low byte is kept, so 0x1FF and -1 both become 0xFF.
        rule.bit1Value = static_cast<uint8_t>(j_.Int(r, path, "bit1Val") & 0xFF);
        rule.bit2Value = static_cast<uint8_t>(j_.Int(r, path, "bit2Val") & 0xFF);
        rule.colour1 = j_.Hex(r, path, "color1");
        rule.colour2 = j_.Hex(r, path, "color2");
        std::string mapping = j_.Text(r, path, "mapping", kMaxRuleMappingLength + 1);
        std::string marks;
        // Commas only separate, so "1,0,1" and "101" give the same marks.
        for (char c : mapping)
            if (c != ',') marks += c;
        // The bit number is the index this rule is about to get: the third rule finds two in the
        // list and takes 1 << 2 = 4. The rule must therefore be added only after this line, and
        // the limit on rules must not grow past the bits of the mask.
        int32_t bit = 1 << type.RuleCount();
        // Mark i belongs to pin i. Marks beyond the last pin are ignored, pins beyond the last
        // mark stay unmarked, and the OR keeps the bits of earlier rules.
        for (size_t i = 0; i < marks.size() && i < type.pins.size(); ++i)
            if (marks[i] == '1') type.pins[i].ruleMask |= bit;
        j_.Array(r, path, "ModeList", kMaxRuleModes,
                 [&](const Json::Value &m, const std::string &p) { rule.modes.push_back(ReadRuleMode(m, p)); });
        type.rules.push_back(std::move(rule));
    }

    // A rule's or a mode's tip key: "TIP_" and its name where the file gives none.
    std::string ReadTipKey(const Json::Value &v, const std::string &path, const std::string &name) {
        std::string key = j_.Text(v, path, "TIP_KEY", width::kName);
        if (key.empty()) key = "TIP_" + name;
        // The limit also covers a key built here: by the message's 127 characters, a name of 123
        // still fits with its prefix, while one of 124 fails.
        if (key.size() >= width::kName) j_.Fail(path + ".TIP_KEY", "tip key longer than 127 characters");
        return key;
    }

    RuleMode ReadRuleMode(const Json::Value &m, const std::string &path) {
        RuleMode mode;
        mode.name = j_.Text(m, path, "name", width::kName);
        mode.bit1Value = static_cast<uint8_t>(j_.Int(m, path, "bit1Val") & 0xFF);
        mode.bit2Value = static_cast<uint8_t>(j_.Int(m, path, "bit2Val") & 0xFF);
        mode.colour1 = j_.Hex(m, path, "color1");
        mode.colour2 = j_.Hex(m, path, "color2");
        mode.tipKey = ReadTipKey(m, path, mode.name);
        std::string mapping = j_.Text(m, path, "mapping", kMaxRuleMappingLength + 1);
        size_t n = 0;
        // Commas take no place, so the n-th mark sets the n-th flag, and marks beyond the array
        // are dropped. Any mark except '0' sets the flag, whereas a rule's own mapping counts only
        // '1'.
        for (char c : mapping) {
            if (c == ',') continue;
            if (n >= mode.pinFlags.size()) break;
            mode.pinFlags[n++] = c == '0' ? 0 : 1;
        }
        j_.Array(m, path, "AliasList", kMaxAliases, [&](const Json::Value &a, const std::string &p) {
            mode.aliases.push_back({j_.Int(a, p, "pinFlag"), j_.Text(a, p, "alias", width::kName)});
        });
        return mode;
    }

    void ReadPin(const Json::Value &e, const std::string &path, PinInfo &pin) {
        pin.pinType = j_.Int(e, path, "type");
        pin.portFlag = j_.Int(e, path, "pinFlag");
        pin.channel = j_.Int(e, path, "TKFlag");
        pin.name = j_.Text(e, path, "name", width::kName);
        pin.text = j_.Text(e, path, "text", width::kName);
        pin.disableText = j_.Text(e, path, "disable", width::kName);
        // The pin is disabled when the file gives a text for it; there is no separate flag. The
        // colour is read only then, so a colour on an enabled pin is neither used nor checked.
        pin.disabled = pin.disableText.empty() ? 0 : 1;
        if (pin.disabled) pin.colour = j_.Hex(e, path, "color");
    }

    // Held by reference, so the JsonFile must outlive the reader. The temporary that
    // LoadDatabaseFile passes lives until its callback returns, which is long enough.
    const JsonFile &j_;
    std::string appFolder_;
};

// Reads the database file at `path` with `read` (which throws MalformedFile on a bad value);
// false with `error` on a missing, malformed or bad file.
bool LoadDatabaseFile(const std::string &path, std::string &error,
                      const std::function<void(const JsonFile &, const Json::Value &)> &read) {
    // Cleared first, so that no text from an earlier load is left after a success.
    error.clear();
    Json::Value root;
    bool missing = false;
    if (!ParseJsonFile(path, root, missing, error)) return false;
    try {
        read(JsonFile(path), root);
    } catch (const MalformedFile &e) {
        error = std::string(kChipInfoFileError) + e.what();
        return false;
    } catch (const Json::Exception &e) {
        // Thrown by the JSON library itself, for instance when a value has a type it cannot
        // convert. Its text does not know the file, so the path is put in front.
        error = std::string(kChipInfoFileError) + path + ": " + e.what();
        return false;
    }
    return true;
}

} // namespace

bool LoadChipInfo(const std::string &appFolder, CChipInfo &info, std::string &error) {
    CChipInfo loaded;
    if (!LoadDatabaseFile(JoinPath(appFolder, kChipDatabaseFile), error,
                          [&](const JsonFile &json, const Json::Value &root) {
                              ChipDatabaseReader(json, appFolder).Read(root, loaded);
                          }))
        return false;
    // The old families go away here, so pointers to their types must not be kept across a
    // successful load.
    info.Clear();
    info.hdMode = loaded.hdMode;
    info.families = std::move(loaded.families);
    return true;
}

std::string KeptPackageListPath(const std::string &appFolder) { return KeptFilePath(appFolder, kSoftPackageFile); }

std::string PackageListPath(const std::string &appFolder) { return ReadFilePath(appFolder, kSoftPackageFile); }

// Reads the list from its usual place; for a file elsewhere, LoadSoftPackageFile takes the path
// directly.
bool LoadSoftPackageList(const std::string &appFolder, CSoftPackageList &list, std::string &error) {
    return LoadSoftPackageFile(PackageListPath(appFolder), list, error);
}

bool LoadSoftPackageFile(const std::string &path, CSoftPackageList &list, std::string &error) {
    CSoftPackageList loaded;
    if (!LoadDatabaseFile(path, error, [&](const JsonFile &j, const Json::Value &root) {
            loaded.hdMode = j.Int(root, "$", "HD MODE");
            j.Array(root, "$", "Chips", kMaxPackageChips, [&](const Json::Value &c, const std::string &p) {
                SoftPackageChip chip;
                chip.icName = j.Text(c, p, "IC_Name", width::kPackageChipText);
                chip.genDate = j.Text(c, p, "Gen_Date", width::kPackageChipText);
                // The inner callback reads with its own path sp, so a bad value is reported at the
                // package and not at its chip.
                j.Array(c, p, "Soft_Package", kMaxPackagesPerChip, [&](const Json::Value &s, const std::string &sp) {
                    SoftPackage pkg;
                    pkg.name = j.Text(s, sp, "name", width::kPackageName);
                    pkg.version = j.Number(s, sp, "version");
                    pkg.genDate = j.Text(s, sp, "Gen_Date", width::kPackageChipText);
                    pkg.path = j.Text(s, sp, "path", width::kPackagePath);
                    pkg.description = j.Text(s, sp, "desText", width::kDescription);
                    chip.packages.push_back(pkg);
                });
                // The chip is moved only after its packages are in, since the callback above fills
                // this local object.
                loaded.chips.push_back(std::move(chip));
            });
        }))
        return false;
    list.Clear();
    list.hdMode = loaded.hdMode;
    list.chips = std::move(loaded.chips);
    return true;
}

} // namespace touchtool

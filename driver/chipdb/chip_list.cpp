// Reading the chip database's ChipList and deciding whether a chip ID belongs to a chip.
#include "chipdb/chip_list.h"

#include <cstdio>

#include "chipdb/driver_folder.h"
#include "chipdb/ic_info.h"
#include "chipdb/numbers.h"
#include "chipdb/text_format.h"
#include "chipdb/tin_text.h"

namespace {

// Reads the text one level down and takes the name off the path again; ReadChip relies on the path
// being back at the chip for its next field.
std::string ValueText(CXmlReader &r, const std::string &name) {
    r.PushPath(name);
    std::string text;
    r.GetText(text);
    r.RemovePathAt(r.PathSize() - 1);
    return text;
}

// The texts of the repeated `name` children of the element at the reader's path.
std::vector<std::string> Items(CXmlReader &r, const std::string &name) {
    r.PushPath(name);
    int n = r.CountElements(static_cast<int>(r.PathSize()));
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) {
        CXmlValue v;
        r.GetValueAt(i, v);
        out.push_back(v.text);
    }
    r.RemovePathAt(r.PathSize() - 1);
    return out;
}

// The chip's number fields, each read whole (CNumberFields) and named by its path below the
// root ("<ChipList><RQ36F16><InsideID><Default>").
struct ChipNumbers {
    CNumberFields &numbers;
    const std::string &chip;

    std::string Field(std::initializer_list<const char *> below, const char *attribute = nullptr) const {
        return XmlField({"ChipList", chip.c_str()}) + XmlField(below, attribute);
    }
    uint32_t Hex(const CXmlValue &v, std::initializer_list<const char *> below) {
        return numbers.Hex(v.text, v.line, Field(below));
    }
    uint32_t Hex(const CXmlValue &v, std::initializer_list<const char *> below, const char *attribute) {
        // An attribute has no line of its own here, so an error is placed at its element's line
        // and the attribute is named in the field.
        return numbers.Hex(v.GetAttribute(attribute), v.line, Field(below, attribute));
    }
    int Dec(const CXmlValue &v, std::initializer_list<const char *> below) {
        return numbers.Dec(v.text, v.line, Field(below));
    }
    int Dec(const CXmlValue &v, std::initializer_list<const char *> below, const char *attribute) {
        return numbers.Dec(v.GetAttribute(attribute), v.line, Field(below, attribute));
    }
};

// The repeated `name` children of InsideID (the reader's path) as IDs.
std::vector<uint32_t> IdItems(CXmlReader &r, ChipNumbers &n, const char *name) {
    r.PushPath(name);
    const int count = r.CountElements(static_cast<int>(r.PathSize()));
    std::vector<uint32_t> out;
    for (int i = 0; i < count; ++i) {
        CXmlValue v;
        r.GetValueAt(i, v);
        out.push_back(n.Hex(v, {"InsideID", name}));
    }
    r.RemovePathAt(r.PathSize() - 1);
    return out;
}

// Reads one chip element into a fresh entry; `full` adds TinFileName, ChangeInto and MultiExternName.
// A number field that is no whole number reads as 0 and is kept in `numbers`.
CHIP_ENTRY ReadChip(CXmlReader &r, const std::string &name, bool full, CNumberFields &numbers) {
    ChipNumbers n{numbers, name};
    CHIP_ENTRY e;
    e.strName = name;
    r.ClearPath();
    r.PushPath("ChipList");
    r.PushPath(name);
    if (full) {
        e.strTinFileName = ValueText(r, "TinFileName");
        e.strChangeInto = ValueText(r, "ChangeInto");
    }
    e.strEvBoard = ValueText(r, "EvBoard");
    CXmlValue custom = r.ValueBelow({"CustomID"});
    e.strOriginalID = custom.GetAttribute("OriginalID");
    e.nCustomIdEnable = n.Dec(custom, {"CustomID"}, "Enable");
    e.nMapNum = n.Dec(custom, {"CustomID"}, "MapNum");
    if (full) {
        r.PushPath("MultiExternName");
        e.multiExternNames = Items(r, "Item");
        r.RemovePathAt(r.PathSize() - 1);
    }
    e.idLine = r.LineBelow({"InsideID", "Default"});
    CXmlValue inside = r.ValueBelow({"InsideID"});
    // Attributes a chip leaves out keep their defaults.
    if (!inside.GetAttribute("IsExist").empty()) e.nIsExist = n.Dec(inside, {"InsideID"}, "IsExist");
    e.nIDErrSpecialMsgType = n.Dec(inside, {"InsideID"}, "IDErrSpecialMsgType");
    // IdItems pushes its names below the reader's path, so InsideID stays on it for the four lists
    // and must come off before Check_InsideID is read.
    r.PushPath("InsideID");
    e.unDefaultInsideId = n.Hex(r.ValueBelow({"Default"}), {"InsideID", "Default"});
    e.debugIdList = IdItems(r, n, "Debug");
    e.specialMsgIdList = IdItems(r, n, "SpecialMsg");
    e.othersIdList = IdItems(r, n, "Others");
    e.bypassIdList = IdItems(r, n, "Bypass");
    r.RemovePathAt(r.PathSize() - 1);
    CXmlValue check = r.ValueBelow({"Check_InsideID"});
    if (!check.GetAttribute("UseDefault").empty()) e.nUseDefault = n.Dec(check, {"Check_InsideID"}, "UseDefault");
    e.nForceCheckFullID = n.Dec(check, {"Check_InsideID"}, "ForceCheckFullID");
    // A mask that reads as 0 keeps the default of CHIP_ENTRY. With a FinalAnd of 0 both sides of
    // the comparison in MatchIdMasked would be 0, and every ID would match.
    if (uint32_t v = n.Hex(check, {"Check_InsideID"}, "FinalAnd")) e.unFinalAnd = v;
    if (uint32_t v = n.Hex(check, {"Check_InsideID"}, "IDByte0AndValue")) e.unIDByte0AndValue = v;
    r.PushPath("Check_InsideID");
    e.debugModeKinds = Items(r, "DebugMode");
    e.downloadModeKinds = Items(r, "DownloadMode");
    r.RemovePathAt(r.PathSize() - 1);
    r.PushPath("IDUnmatched_Msg");
    e.strUnmatchedMsgDebug = ValueText(r, "DebugMode");
    e.strUnmatchedMsgDownload = ValueText(r, "DownloadMode");
    e.nUnmatchedMsgEnable = n.Dec(r.ValueBelow({"Enable"}), {"IDUnmatched_Msg", "Enable"});
    r.ClearPath();
    return e;
}

// The names of ChipList's element children in document order (comments are no chips).
std::vector<std::string> ChipNames(CXmlReader &r) {
    r.ClearPath();
    r.PushPath("ChipList");
    int n = r.CountChildren();
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i) {
        std::string name;
        r.GetChildName(i, name);
        if (!name.empty() && name[0] != '#') names.push_back(name);
    }
    r.ClearPath();
    return names;
}

// Every chip of the list, in document order.
std::vector<CHIP_ENTRY> ReadChips(CXmlReader &db, bool full, CNumberFields &numbers) {
    std::vector<CHIP_ENTRY> chips;
    for (const std::string &name : ChipNames(db)) chips.push_back(ReadChip(db, name, full, numbers));
    return chips;
}

// The chips of a database whose numbers the load checked (ChipListNumberError).
std::vector<CHIP_ENTRY> ReadCheckedChips(CXmlReader &db, bool full) {
    CNumberFields numbers;
    return ReadChips(db, full, numbers);
}

} // namespace

// Reads the whole list just for the errors it gathers and drops the chips. It has to run before
// the other readers of the list: they discard their CNumberFields, so a bad number would pass
// there as 0 without a word.
std::string ChipListNumberError(CXmlReader &db) {
    CNumberFields numbers;
    numbers.SetFile(db.FileName());
    ReadChips(db, true, numbers);
    return numbers.Error();
}

// Fills the caller's list and leaves chipList alone. The entries lack the fields that a full read
// adds, so their strTinFileName, strChangeInto and multiExternNames are not filled in.
bool IC_INFO::ReadChipList(CXmlReader &db, std::vector<CHIP_ENTRY> &out) const {
    out = ReadCheckedChips(db, false);
    return true;
}

// chipList is replaced before the name is looked up, so it is the new list even when this fails.
// curChip changes on success alone.
bool IC_INFO::LoadChipList(CXmlReader &db, const std::string &selected, Notices &notices) {
    chipList = ReadCheckedChips(db, true);
    CHIP_ENTRY entry;
    if (!FindChip(selected, entry)) {
        notices.push_back(FormatChecked("%s is not exist!", {selected}));
        return false;
    }
    // A chip with a ChangeInto name is listed but can't be selected; the notice gives both names.
    if (!entry.strChangeInto.empty()) {
        notices.push_back(
            FormatChecked(folder ? folder->MessageText("ICChangeInto") : "", {selected, entry.strChangeInto}));
        return false;
    }
    curChip = entry;
    return true;
}

// Each entry passed is copied to `out`, so after a false result `out` holds the last chip of the
// list, not its earlier contents. Callers must go by the result.
bool IC_INFO::FindChip(const std::string &name, CHIP_ENTRY &out) const {
    for (const CHIP_ENTRY &e : chipList) {
        out = e;
        if (e.strName == name) return true;
    }
    return false;
}

// `kind` is an item of the chip's DebugMode or DownloadMode list. The debug IDs must equal the
// whole ID, without masks, while the default kind goes through MatchIdMasked. An unknown kind
// matches nothing.
bool IC_INFO::CheckInsideId(const std::string &kind, const uint8_t id[3], const CHIP_ENTRY &entry) const {
    if (kind == "Debug_InsideID") {
        uint32_t v = IdValue(id);
        for (uint32_t item : entry.debugIdList)
            if (item == v) return true;
        return false;
    }
    if (kind == "Default_InsideID") return MatchIdMasked(entry, id, entry.nForceCheckFullID != 0);
    return false;
}

// Takes the entry by value because it masks the IDs in place; the caller's entry must stay as
// read. The chip's own IDs lose the same bits as the ID read from the device, so that the two
// sides remain comparable.
bool IC_INFO::MatchIdMasked(CHIP_ENTRY entry, const uint8_t id[3], bool forceFull) const {
    entry.unDefaultInsideId &= kIdWithoutTopNibble;
    for (uint32_t &item : entry.othersIdList) item &= kIdWithoutTopNibble;
    uint32_t low = id[2];
    if (!forceFull) {
        // With an IDByte0AndValue of 0xF0, a low byte of 0x5A counts as 0x50, on the device's side
        // and in the entry's IDs alike. forceFull skips this, and all eight bits count.
        uint32_t keep = entry.unIDByte0AndValue & 0xFF;
        low &= keep;
        entry.unDefaultInsideId = (entry.unDefaultInsideId & ~0xFFu) | (entry.unDefaultInsideId & keep);
        for (uint32_t &item : entry.othersIdList) item = (item & ~0xFFu) | (item & keep);
    }
    // The top nibble is dropped: bytes 12 34 56 give 0x023456.
    uint32_t v = (static_cast<uint32_t>(id[0] & 0x0F) << 16) | (static_cast<uint32_t>(id[1]) << 8) | low;
    // The mask belongs to the selected chip, whichever entry is compared, so the outcome depends
    // on the curChip that LoadChipList set.
    uint32_t finalAnd = curChip.unFinalAnd;
    if ((entry.unDefaultInsideId & finalAnd) == (v & finalAnd)) return true;
    // FinalAnd isn't applied to these IDs; they must equal the value in all the bits left.
    for (uint32_t item : entry.othersIdList)
        if (item == v) return true;
    return false;
}

bool IC_INFO::MatchIdPrefix(const CHIP_ENTRY &entry, const uint8_t id[3]) const {
    uint32_t v = IdValue(id);
    for (uint32_t item : entry.bypassIdList)
        if ((item & kIdPrefixMask) == (v & kIdPrefixMask)) return true;
    return false;
}

// The result says whether the ID is accepted for the chip `name`. On a refusal, outName and
// outEntry name the first chip in the list that the ID does fit; outName stays empty if there is
// none, and outEntry is then untouched. On acceptance they are filled only when a mode kind
// matched, so an empty outName is no sign of failure.
bool IC_INFO::MatchChipId(const std::string &name, const uint8_t id[3], bool download, std::string &outName,
                          CHIP_ENTRY &outEntry, Notices &notices) {
    outName.clear();
    CHIP_ENTRY entry;
    if (!FindChip(name, entry)) {
        notices.push_back(FormatChecked("%s is not exist!", {name}));
        return false;
    }
    bool result = false;
    if (entry.nIsExist != 0) {
        if (entry.nUseDefault != 0) {
            result = MatchIdMasked(entry, id, entry.nForceCheckFullID != 0);
        } else {
            // The kinds are alternatives: the first that matches accepts the ID, and an empty list
            // accepts none.
            for (const std::string &kind : download ? entry.downloadModeKinds : entry.debugModeKinds) {
                result = CheckInsideId(kind, id, entry);
                if (result) {
                    outName = entry.strName;
                    outEntry = entry;
                    break;
                }
            }
        }
    } else {
        uint32_t v = IdValue(id);
        // A chip with IsExist 0 has no ID to compare with, so it is judged by exclusion: the ID
        // must be neither 0 nor 0xFFFFFF and must fit no chip in the list. The looser match
        // (forceFull false) is used, which lets a chip claim the ID even if only the kept low bits
        // agree.
        if (v != 0xFFFFFF && v != 0) {
            result = true;
            for (const CHIP_ENTRY &c : chipList)
                if (MatchIdMasked(c, id, false)) {
                    result = false;
                    break;
                }
        }
    }
    if (!result) {
        // Here the full low byte counts, unlike in the exclusion above, unless a bypass ID agrees
        // in its prefix. Document order decides between several fitting chips.
        for (const CHIP_ENTRY &c : chipList)
            if (MatchIdMasked(c, id, true) || MatchIdPrefix(c, id)) {
                outName = c.strName;
                outEntry = c;
                break;
            }
    }
    return result;
}

// Only IDs in the selected chip's SpecialMsg list have a message; for others the result is false
// and `out` is untouched.
bool IC_INFO::GetIdSpecialMessage(uint32_t idValue, bool download, std::string &out) const {
    bool special = false;
    for (uint32_t item : curChip.specialMsgIdList) special = special || item == idValue;
    if (!special) return false;
    if (folder && folder->setting.UseLanguageXml) {
        char digits[8];
        // The key ends in the ID's middle byte, padded to five digits: 0x123456 gives "00034".
        std::snprintf(digits, sizeof digits, "%05X", (idValue >> 8) & 0xFF);
        std::string text;
        if (download) {
            folder->messages.GetMessageText(std::string("IDSpeicalMsgDownload") + digits, text);
            out = FormatChecked(text, {curChip.strName});
        } else if (curChip.nIDErrSpecialMsgType > 0) {
            char key[40];
            std::snprintf(key, sizeof key, "IDErrSpecialMsgType%02d", curChip.nIDErrSpecialMsgType);
            folder->messages.GetMessageText(key, text);
            out = text;
        } else {
            folder->messages.GetMessageText(std::string("IDSpeicalMsgDebug") + digits, text);
            out = FormatChecked(text, {curChip.strEvBoard});
        }
    } else {
        // Without the language file the chip's own IDUnmatched_Msg texts are used as they stand.
        out = download ? curChip.strUnmatchedMsgDownload : curChip.strUnmatchedMsgDebug;
    }
    return true;
}

// With several values the last one wins. A section without values still returns true but leaves
// `id` and `line` alone, so callers must set both beforehand.
bool StatedChipId(CTinText &text, uint32_t &id, int &line) {
    if (text.FindSection("[CHIP_ID]") < 0) return false;
    for (const auto &value : text.SectionLines("[CHIP_ID]")) {
        id = text.Numbers().Hex(value.first, value.second, "[CHIP_ID]");
        line = value.second;
    }
    return true;
}

// Returns an empty string when there is nothing to report: the IDs agree, the chip has IsExist 0,
// or the option file can't be read.
std::string ChipIdDisagreement(const std::string &db, const CHIP_ENTRY &entry, const std::string &optionFile) {
    // An option file that cannot be read is the chip's load failure, told when it loads.
    CTinText text;
    std::string unread;
    if (entry.nIsExist == 0 || !text.Load(optionFile, unread)) return "";
    uint32_t id = 0;
    int line = 0;
    // The result isn't needed: without the section `id` stays 0, and that is compared with the
    // database's ID like a stated value.
    StatedChipId(text, id, line);
    if (line == 0) line = text.Line("[CHIP_ID]"); // no value: 0 at the section's line (line 1 without one)
    if (id == entry.unDefaultInsideId) return "";
    return FormatChecked("%s:%d: the chip ID of %s is %06X here (InsideID Default) but %06X at %s:%d ([CHIP_ID])",
                         {db, entry.idLine, entry.strName, entry.unDefaultInsideId, id, optionFile, line});
}

// Loads the option file of each chip with an ID, so the cost grows with the list. The notices keep
// the order of the chips.
std::vector<std::string> ChipIdNotices(CXmlReader &db, const DRIVER_FOLDER &folder) {
    std::vector<std::string> notices;
    for (const CHIP_ENTRY &entry : ReadCheckedChips(db, true)) {
        std::string text = ChipIdDisagreement(db.FileName(), entry, folder.OptionFilePath(entry.OptionFileName()));
        if (!text.empty()) notices.push_back(std::move(text));
    }
    return notices;
}

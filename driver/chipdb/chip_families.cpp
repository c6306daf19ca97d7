/*
 * Loads the table that assigns chip families and IDs to roles, and answers whether a chip fills a
 * role. ReadChipFamilies first gathers the element names, then reads each element's numbers into a
 * table of its own that replaces the caller's once everything has passed. Has masks the chip ID as
 * the role requires and looks for an equal entry. IC_INFO::HasRole asks the table in the driver
 * folder's settings, so that must be loaded before.
 */
#include "chipdb/chip_families.h"

#include <cstdlib>
#include <map>
#include <sstream>

#include "chipdb/driver_folder.h"
#include "chipdb/ic_info.h"
#include "chipdb/xml_reader.h"

namespace {

// The roles by their element names; FrequencySuggestion lists whole chip IDs.
struct ROLE_NAME {
    ChipRole role;
    const char *name;
};
constexpr ROLE_NAME kRoleNames[] = {
    {ChipRole::DelayMode, "DelayMode"},
    {ChipRole::WordWrite, "WordWrite"},
    {ChipRole::ProgramMemorySelect, "ProgramMemorySelect"},
    {ChipRole::FrequencySuggestion, "FrequencySuggestion"},
    {ChipRole::FrequencyNoteExempt, "FrequencyNoteExempt"},
    {ChipRole::FrcfOption, "FrcfOption"},
    {ChipRole::WireMode, "WireMode"},
    {ChipRole::Lvr1, "Lvr1"},
    {ChipRole::XramSpecial, "XramSpecial"},
};

bool ListsIds(ChipRole role) { return role == ChipRole::FrequencySuggestion; }

} // namespace

bool CHIP_FAMILIES::Has(uint32_t chipId, ChipRole role) const {
    // For a family role the low byte drops out: chip 0x123456 looks for 0x123400. For
    // FrequencySuggestion it looks for 0x123456 itself.
    const uint32_t key = ListsIds(role) ? (chipId & kChipIdMask) : (chipId & kChipFamilyMask);
    for (const CHIP_FAMILY &f : entries)
        if (f.role == role && f.value == key) return true;
    return false;
}

bool ReadChipFamilies(CXmlReader &db, CHIP_FAMILIES &out, std::string &error) {
    CHIP_FAMILIES read;
    db.ClearPath();
    db.PushPath("Setting");
    db.PushPath("ChipFamilies");
    const int children = db.CountChildren();
    std::vector<std::pair<std::string, int>> elements; // name, line
    for (int i = 0; i < children; ++i) {
        std::string name;
        db.GetChildName(i, name);
        // Names starting with '#' are nodes such as comments, not roles.
        if (!name.empty() && name[0] != '#') elements.push_back({name, db.GetChildLine(i)});
    }
    db.ClearPath();
    const auto fail = [&](int line, const std::string &what) {
        error = db.FileName() + ":" + std::to_string(line) + ": " + what;
        return false;
    };
    std::map<std::string, int> seen; // a role's element may stand more than once
    for (const auto &[name, line] : elements) {
        const ROLE_NAME *role = nullptr;
        for (const ROLE_NAME &r : kRoleNames)
            if (name == r.name) role = &r;
        if (!role) return fail(line, "ChipFamilies: " + name + " is no role of the chip rules");
        CXmlValue element;
        db.ClearPath();
        for (const char *entry : {"Setting", "ChipFamilies", name.c_str()}) db.PushPath(entry);
        // Elements of the same name are told apart by their count so far: the second Lvr1 element
        // is read at index 1.
        db.GetValueAt(seen[name]++, element);
        db.ClearPath();
        std::istringstream words(element.text);
        for (std::string word; words >> word;) {
            char *end = nullptr;
            const unsigned long long value = std::strtoull(word.c_str(), &end, 16);
            // strtoull would take a sign and wrap "-1" to a huge number, so signs are refused. An
            // 0x prefix passes.
            if (*end != '\0' || word[0] == '-' || word[0] == '+')
                return fail(line, "ChipFamilies: " + name + " value " + word + " is no hexadecimal number");
            // The test is made in 64 bits, before the cast below: with a 32-bit mask, 100000000
            // would pass as a family and be stored as 0. As a family 123400 passes, while 123456
            // fails for its low byte.
            if (ListsIds(role->role) ? value > kChipIdMask : (value & ~uint64_t{kChipFamilyMask}) != 0)
                return fail(line, "ChipFamilies: " + name + " value " + word +
                                      (ListsIds(role->role) ? " is no chip ID (at most FFFFFF)"
                                                            : " is no family (a chip ID AND FFFF00)"));
            read.entries.push_back({role->role, static_cast<uint32_t>(value)});
        }
    }
    out = read;
    return true;
}

// A record without a driver folder has no roles.
bool IC_INFO::HasRole(ChipRole role) const { return folder && folder->setting.families.Has(unCHIP_ID, role); }

bool IsTouchKeyChip(const std::string &chipName) {
    for (const char *name : kTouchKeyChips)
        if (chipName == name) return true;
    return false;
}

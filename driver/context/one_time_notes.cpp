// The one-time notes of a download: the application note, the ICE-mode note and the internal-RAM
// note, each with a "do not show next time" check box kept in the project settings file.
#include <cstdio>
#include <cstring>
#include <optional>

#include "chipdb/text_format.h"
#include "context/jorv_info.h"
#include "context/project_settings.h"
#include "paths.h"

namespace {

enum NoteType { kIceModeNote = 0, kApNote = 1, kIDataNote = 2 };
// These values overlap those of NoteType (0 is both kIceModeNote and kFrequencyText) and both
// travel as plain int: BuildNoteText takes a NoteText, SaveMessageFlag a NoteType, and the
// compiler does not catch a mix-up.
enum NoteText { kFrequencyText = 0, kOptionText = 1, kIceModeText = 2 };
// The internal-RAM note shows when this many free stack bytes or fewer are left.
constexpr int32_t kIDataNoteLimit = 26;
// The slashes on both sides make the search match a whole folder name, not the end of one such as
// "MyObjects".
constexpr const char *kObjectsFolder = "/Objects/";
constexpr const char *kListingsFolder = "/Listings/";
constexpr const char *kListingExtension = ".m51";

// The settings key of a note's "show" flag; none for other types.
std::optional<ProjectKey> FlagKey(int type) {
    switch (type) {
    case kIceModeNote: return ProjectKey::IceModeNote;
    case kApNote: return ProjectKey::ApNote;
    case kIDataNote: return ProjectKey::IdataNote;
    }
    return std::nullopt;
}

} // namespace

// An empty result means that the chip has no such note, which the callers take as nothing to show.
// selection_.chip must be set before the call.
std::string CJorvInfo::BuildNoteText(int type, bool tabs) const {
    const IC_INFO &chip = *selection_.chip;
    switch (type) {
    case kFrequencyText:
        if (chip.strFrequencyNoteKey.empty()) return std::string();
        return MessageText("SystemFrequencySuggest") + "\n\t" +
               FormatChecked(MessageText(chip.strFrequencyNoteKey), {chip.strFrequencyText});
    case kOptionText: {
        if (chip.strOptionNoteKey.empty()) return std::string();
        const char *tab = tabs ? "\t" : "";
        return FormatChecked(MessageText(chip.strOptionNoteKey), {tab, tab, tab, tab});
    }
    case kIceModeText: return chip.strIceModeNoteKey.empty() ? std::string() : MessageText(chip.strIceModeNoteKey);
    }
    return std::string();
}

void CJorvInfo::SaveMessageFlag(int type, bool checked) {
    const std::optional<ProjectKey> key = FlagKey(type);
    if (!key) return;
    // A ticked box means "do not show", so it is stored inverted: checked gives false in memory
    // and "0" in the file.
    const bool show = !checked;
    if (type == kIceModeNote) project_.settings.ICE_MESS = show;
    if (type == kApNote) project_.m_bApNote = show;
    if (type == kIDataNote) project_.m_bIdataNote = show;
    WriteProjectKey(*this, *key, show ? "1" : "0");
}

void CJorvInfo::ShowApNote() {
    std::string text;
    int number = 0;
    for (int type : {kFrequencyText, kOptionText}) {
        std::string note = BuildNoteText(type);
        // Empty notes take no number, so a chip with just an option note gets "1. " in front of
        // it.
        if (!note.empty()) text += std::to_string(++number) + ". " + note + "\n";
    }
    if (text.empty() || !project_.m_bApNote) return;
    SaveMessageFlag(kApNote, sink_.ShowNote({"AP Note : ", text, MessageText("DontShowNextTime"), kApNote}));
}

void CJorvInfo::ShowIceModeNote() {
    if (!selection_.chip->bIceModeNote) return;
    std::string text = BuildNoteText(kIceModeText);
    if (text.empty() || !project_.settings.ICE_MESS) return;
    SaveMessageFlag(kIceModeNote,
                    sink_.ShowNote({"ICE Mode Note : ", text, MessageText("DontShowNextTime"), kIceModeNote}));
}

void CJorvInfo::ShowIDataNote() {
    std::string listing = platform::NormalizeSeparators(project_.m_strProjectBase);
    size_t objects = listing.rfind(kObjectsFolder);
    // "/p/Objects/demo" becomes "/p/Listings/demo", with the last such folder replaced; without
    // one the path stays, and the listing is looked for beside the project base.
    if (objects != std::string::npos) listing.replace(objects, std::strlen(kObjectsFolder), kListingsFolder);
    listing = platform::ResolveCaseBlind(listing + kListingExtension);
    if (!platform::PathExists(listing)) return;
    // Parsing comes before the check of the note's flag, so linkMapInfo_ is brought up to date
    // even when the note is turned off.
    linkMapInfo_.ParseMapFile(listing);
    if (!linkMapInfo_.problem.empty()) logs_[kDriverLog].Write(linkMapInfo_.problem + "\n");
    // A ?STACK base of E5 leaves 255 - 229 = 26 bytes and shows the note; E4 leaves 27 and does
    // not.
    if (!project_.m_bIdataNote || linkMapInfo_.freeStackBytes > kIDataNoteLimit) return;
    std::string text = FormatChecked(MessageText("IDataWarning"), {linkMapInfo_.stackStart});
    SaveMessageFlag(kIDataNote, sink_.ShowNote({"IData Note : ", text, MessageText("DontShowNextTime"), kIDataNote}));
}

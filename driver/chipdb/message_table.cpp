/*
 * Finds message texts by key in an XML document. Load fills a separate reader and makes it the
 * table's only once a Message element is found; ReadMessage walks a copy of that reader, so a
 * lookup can stay const and does not move the stored path. GetMessageText picks the entry at the
 * index SelectLanguage set, which is 0 until a language is selected.
 */
#include "chipdb/message_table.h"

#include <cstdlib>

#include "user_folders.h"

int CMessageTable::SelectSystemLanguage() {
    int id = platform::SystemLanguageId();
    SelectLanguage(id);
    return id;
}

void CMessageTable::SelectLanguage(int languageId) {
    languageIndex_ =
        languageId == platform::kLanguageSimplifiedChinese ? kMessageIndexSimplifiedChinese : kMessageIndexEnglish;
}

bool CMessageTable::Load(const std::string &file) {
    CXmlReader reader;
    if (reader.Load(file) != XML_LOADED) {
        error_ = reader.ErrorText();
        return false;
    }
    reader.PushPath("Message");
    CXmlValue v;
    if (!reader.GetValue(v)) {
        error_ = file + ":" + std::to_string(reader.LineAt({"Message"})) + ": no Message element"; // at the root
        return false;
    }
    reader.ClearPath();
    reader_ = reader;
    error_.clear();
    return true;
}

// Decimal numbers with leading digits only; text without digits reads as 0.
static int LeadingNumber(const std::string &text) { return std::atoi(text.c_str()); }

bool CMessageTable::ReadMessage(const std::string &key, MESSAGE_RECORD &record) const {
    if (!reader_.IsLoaded()) return false;
    CXmlReader r = reader_;
    r.ClearPath();
    r.PushPath("Message");
    int children = r.CountChildren();
    bool exists = false;
    for (int i = 0; i < children && !exists; ++i) {
        std::string name;
        r.GetChildName(i, name);
        // Names are compared first so that an unknown key returns before `record` is reset.
        exists = name == key;
    }
    if (!exists) return false;

    record = MESSAGE_RECORD();
    r.PushPath(key);
    r.PushPath("Language");
    CXmlValue v;
    r.GetValue(v);
    record.enable = LeadingNumber(v.GetAttribute("Enable")) != 0;
    record.value = LeadingNumber(v.GetAttribute("Value"));
    r.PushPath("Item");
    int items = r.CountElements(4);
    for (int j = 0; j < items; ++j) {
        v.Clear();
        r.GetValueAt(j, v);
        // The Index attribute, not the item's position, picks the entry, so items may stand in any
        // order.
        int index = LeadingNumber(v.GetAttribute("Index"));
        if (index < 0 || index >= kMessageLanguageCount) continue;
        record.entry[index].text = v.GetAttribute("Value");
        r.PushPath("FontSize");
        CXmlValue size;
        if (r.GetChildValueAt(j, size)) record.entry[index].fontSize = LeadingNumber(size.text);
        // Takes FontSize off again so that the next round reads from Item; an item without one
        // keeps the default size.
        r.RemovePathAt(r.PathSize() - 1);
    }
    return true;
}

bool CMessageTable::GetMessageText(const std::string &key, std::string &out) const {
    MESSAGE_RECORD record;
    if (!ReadMessage(key, record)) return false;
    out = record.entry[languageIndex_].text;
    return true;
}

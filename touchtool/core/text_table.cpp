/*
 * Reads an XML file into a map from text id to language-tagged texts and answers lookups from it,
 * falling back in the end to the id itself. Load fills the map and the set of offered languages;
 * Lookup combines both with the current language, and the plain, formatted and numeric getters all
 * go through Lookup. The width settings are a separate part: a fixed array read from and written
 * to a small binary file, from which ListColumnsForKind takes the adjustable widths. Nothing here
 * takes a lock.
 */
#include "core/text_table.h"

#include "core/files.h"

#include <tinyxml2.h>

#include <cstring>

namespace touchtool {

void CTextTable::SetLanguageFromLocale(uint32_t localeId) {
    if (localeId == kLocaleChineseTaiwan || localeId == kLocaleChineseHongKong)
        language_ = kLangTaiwan;
    else if (localeId == kLocaleChinesePrc)
        language_ = kLangChinese;
    else
        language_ = kLangEnglish;
}

// The comparison is case-sensitive, and a missing attribute arrives from Load as an empty string,
// so both "CN" and no attribute at all count as English.
int32_t LanguageOfAttribute(const std::string &lang) {
    if (lang == "de") return kLangAny;
    if (lang == "cn") return kLangChinese;
    if (lang == "tw") return kLangTaiwan;
    return kLangEnglish;
}

// Cuts UTF-8 text to at most `limit` bytes without splitting a character.
static std::string CutUtf8(const std::string &text, size_t limit) {
    if (text.size() <= limit) return text;
    // text[end] is the first byte to be dropped. While it is a continuation byte (10xxxxxx) the
    // cut would fall inside a character, so it moves back to the lead byte. With limit 1023 and a
    // three-byte character at bytes 1022 to 1024, end becomes 1022 and the whole character goes.
    size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

// A backslash followed by the letter n stands for a line break.
static std::string ExpandLineBreaks(const std::string &text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // The bound check keeps a lone backslash at the end of the text as it is. Two bytes are
        // replaced by two bytes, so a text cut to the field limit beforehand still fits it.
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += "\r\n";
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The map is not cleared first, so a second file adds to the first and ids already known keep
// their earlier texts.
int CTextTable::Load(const std::string &path, const std::function<void(const std::string &)> &onDuplicate) {
    tinyxml2::XMLDocument doc;
    if (doc.LoadFile(path.c_str()) != tinyxml2::XML_SUCCESS) return 0;
    const tinyxml2::XMLElement *root = doc.RootElement();
    if (!root) return 0;
    for (const tinyxml2::XMLElement *e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
        const char *idAttr = e->Attribute("id");
        std::string id = CutUtf8(idAttr ? idAttr : "", kTextFieldLimit);
        std::vector<TextEntry> entries;
        for (const tinyxml2::XMLElement *v = e->FirstChildElement("VALUE"); v; v = v->NextSiblingElement("VALUE")) {
            const char *lang = v->Attribute("Lang");
            const char *text = v->GetText();
            entries.push_back({LanguageOfAttribute(CutUtf8(lang ? lang : "", kTextFieldLimit)),
                               ExpandLineBreaks(CutUtf8(text ? text : "", kTextFieldLimit))});
        }
        // An element without VALUE children registers nothing, so a later element with the same id
        // can still define it without being reported.
        if (entries.empty()) continue;
        // This comes before the duplicate check, so the languages of a dropped duplicate count as
        // offered too.
        for (const TextEntry &entry : entries) offered_.insert(entry.language);
        if (texts_.count(id)) {
            if (onDuplicate) onDuplicate("duplicated Text ID:\r\n " + id);
            continue;
        }
        texts_.emplace(id, std::move(entries));
    }
    return 0;
}

std::string CTextTable::Lookup(const std::string &id) const {
    auto it = texts_.find(id);
    if (it == texts_.end()) return id;
    // The switch to English is made for the whole table, not per id. If "tw" occurs nowhere,
    // Taiwan users get English; if it occurs for some other id only, this id has no English
    // fallback.
    const int32_t language = offered_.count(language_) ? language_ : kLangEnglish;
    // File order decides: a "de" entry placed before the exact language match is the one returned.
    for (const TextEntry &entry : it->second)
        if (entry.language == language || entry.language == kLangAny) return entry.text;
    return id;
}

std::string GetLangText(const CTextTable &table, const std::string &id) { return table.Lookup(id); }

std::string FormatLangText(const CTextTable &table, const std::string &id, const std::vector<FormatArg> &args) {
    std::string text = table.Lookup(id);
    std::optional<std::string> formatted = CheckedFormat(text, args);
    std::string out = formatted ? *formatted : text;
    if (out.size() > kFormattedTextLimit) out.resize(kFormattedTextLimit);
    return out;
}

int32_t ParseLangValue(const std::string &text) {
    std::string kept;
    size_t scan = text.size() < kValueScanLimit ? text.size() : kValueScanLimit;
    for (size_t i = 0; i < scan; ++i) {
        char c = text[i];
        // Other characters are skipped rather than ending the number, so "12 px 5" gives 125.
        if ((c >= '0' && c <= '9') || (c == '-' && i == 0)) kept += c;
    }
    // Nine digits always fit; longer runs are cut so the conversion cannot overflow.
    constexpr size_t kDigitLimit = 9;
    // The sign does not count as a digit: "-1234567890" has ten digits, loses one and becomes
    // "-123456789".
    size_t digits = kept.size() - (kept.empty() || kept[0] != '-' ? 0 : 1);
    if (digits > kDigitLimit) kept.resize(kept.size() - (digits - kDigitLimit));
    // std::stol throws when it finds no digit, so these two cases must return before it.
    if (kept.empty() || kept == "-") return 0;
    return static_cast<int32_t>(std::stol(kept));
}

int32_t GetLangValue(const CTextTable &table, const std::string &id) {
    std::string key = id.size() > kFormattedTextLimit ? id.substr(0, kFormattedTextLimit) : id;
    return ParseLangValue(table.Lookup(key));
}

void CUiSettings::Load(const std::string &path) {
    // The defaults go in first, so every value the file does not reach ends up at 200, also when
    // this object was loaded before.
    values_.fill(kDefaultWidth);
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) return;
    size_t count = bytes.size() < kFileSize ? bytes.size() : kFileSize;
    // Only complete groups of four bytes are taken: a 10-byte file sets values 0 and 1 and its
    // last two bytes are ignored.
    for (size_t i = 0; i + 4 <= count; i += 4) {
        // The casts to uint8_t prevent sign extension where char is signed; without them a byte
        // such as C8 would overwrite the higher bytes with ones.
        uint32_t v = static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8 |
                     static_cast<uint8_t>(bytes[i + 2]) << 16 |
                     static_cast<uint32_t>(static_cast<uint8_t>(bytes[i + 3])) << 24;
        values_[i / 4] = static_cast<int32_t>(v);
    }
}

bool CUiSettings::Save(const std::string &path) const {
    std::string bytes;
    bytes.reserve(kFileSize);
    for (int32_t value : values_) {
        uint32_t v = static_cast<uint32_t>(value);
        // The lowest byte goes first whatever the machine's byte order, matching Load: 200 is
        // written as C8 00 00 00.
        for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>((v >> shift) & 0xFF);
    }
    return WriteFileReplacing(path, bytes);
}

int CUiSettings::SaveColumnWidths(int kind, const std::vector<int32_t> &widths) {
    if (kind < 0) return kind;
    for (size_t i = 0; i < widths.size(); ++i) {
        size_t index = static_cast<size_t>(kind) * kColumnsPerKind + i;
        // Widths past the end of the array are dropped silently, yet still counted in the result.
        // Kind 7, column 31 is index 255, the last that fits.
        if (index < kValueCount) values_[index] = widths[i];
    }
    return static_cast<int>(widths.size());
}

std::vector<ListColumn> ListColumnsForKind(int kind, const CUiSettings &s) {
    // The settings index is bounds-checked and throws, but it is computed only inside a chosen
    // case, so an unknown kind reaches the empty default without touching it.
    auto at = [&](int column) { return s[static_cast<size_t>(kind * CUiSettings::kColumnsPerKind + column)]; };
    switch (kind) {
    case 1: return {{"TL_IC_NAME", at(0)}, {"TL_IC_GENDATE", at(1)}};
    case 2: return {{"TL_IC_TYPE", at(0)}, {"TL_IC_GENDATE", 140}, {"TL_PACKAGE_REMARKS", 360}};
    case 4: return {{"TL_PRE1", at(0)}, {"TL_PRE2", at(1)}, {"TL_PRE3", at(2)}};
    case 5: return {{"TL_DATASHEET", 130}, {"", 900}};
    case 6: return {{"TL_IC_NAME", 200}, {"TL_IC_GENDATE", 200}};
    case 7:
        return {{"TL_SOFTWAREPACKAGE", 600},
                {"TL_PACKAGE_VERSION", 150},
                {"TL_IC_GENDATE", 150},
                {"TL_PACKAGE_REMARKS", 360}};
    default: return {};
    }
}

} // namespace touchtool

// The language text table: every visible text and a few numeric settings by text id in the
// current language, read from the language file; and the UI settings (list column widths).
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/checked_format.h"

namespace touchtool {

// Language codes by the "Lang" attribute of the language file.
enum LanguageCode : int32_t {
    kLangAny = 0,     // "de": matches whatever language is current
    kLangEnglish = 1, // "en" and every other value
    kLangChinese = 2, // "cn"
    kLangTaiwan = 3,  // "tw"
};

// Locale identifiers that choose a language.
constexpr uint32_t kLocaleChinesePrc = 0x0804;
constexpr uint32_t kLocaleChineseTaiwan = 0x0404;
constexpr uint32_t kLocaleChineseHongKong = 0x0C04;

// Longest id, "Lang" value and text of the language file (each without its terminating zero).
constexpr size_t kTextFieldLimit = 1023;
// Formatted texts of FormatLangText and ids of GetLangValue are cut at this length.
constexpr size_t kFormattedTextLimit = 800;
// GetLangValue scans at most this many characters of the text.
constexpr size_t kValueScanLimit = 201;

class CTextTable {
  public:
    struct TextEntry {
        int32_t language;
        std::string text;
    };

    void SetLanguageFromLocale(uint32_t localeId);
    void SetLanguage(int32_t code) { language_ = code; }
    int32_t Language() const { return language_; }
    // Reads the language file; returns 0 in every case. A duplicated id keeps its first
    // definition and is reported through `onDuplicate` with "duplicated Text ID:\r\n %s".
    int Load(const std::string &path, const std::function<void(const std::string &)> &onDuplicate = {});
    // The text of the id in the current language, or the id itself. A language the file offers
    // no text in at all is looked up as English.
    std::string Lookup(const std::string &id) const;
    bool Has(const std::string &id) const { return texts_.count(id) != 0; }

  private:
    std::map<std::string, std::vector<TextEntry>> texts_;
    std::set<int32_t> offered_; // the languages the file has texts in
    int32_t language_ = kLangEnglish;
};

// The code of a "Lang" attribute value.
int32_t LanguageOfAttribute(const std::string &lang);

std::string GetLangText(const CTextTable &table, const std::string &id);
// The text of `id` used as a format for `args`, cut at 800 characters; the text as it stands when
// its conversions do not match the arguments.
std::string FormatLangText(const CTextTable &table, const std::string &id, const std::vector<FormatArg> &args);
// The number in the text of `id` (cut at 800 characters): every digit of its first 201
// characters, a '-' only as the first character; 0 when nothing remains.
int32_t GetLangValue(const CTextTable &table, const std::string &id);
// The number rule of GetLangValue applied to a text.
int32_t ParseLangValue(const std::string &text);

// The UI settings: 256 column widths (index = list kind × 32 + column), 200 by default, kept in
// the program folder's "~.setting" as 1,024 bytes of little-endian int32.
class CUiSettings {
  public:
    static constexpr size_t kValueCount = 256;
    static constexpr size_t kFileSize = kValueCount * 4;
    static constexpr int32_t kDefaultWidth = 200;
    static constexpr int kColumnsPerKind = 32;

    CUiSettings() { values_.fill(kDefaultWidth); }
    // Reads up to 1,024 bytes over the values; a missing or short file leaves the defaults.
    void Load(const std::string &path);
    // Writes the 1,024 bytes anew; false when the file cannot be written.
    bool Save(const std::string &path) const;
    int32_t &operator[](size_t index) { return values_.at(index); }
    int32_t operator[](size_t index) const { return values_.at(index); }
    // Stores the widths of a list's columns at kind × 32 + column; a negative kind stores
    // nothing and is returned, else the column count is returned.
    int SaveColumnWidths(int kind, const std::vector<int32_t> &widths);

  private:
    std::array<int32_t, kValueCount> values_;
};

// One column of a list prepared by SetupListColumns: caption text id and width.
struct ListColumn {
    std::string captionId;
    int32_t width;
};
// The columns of a list of the given kind (1, 2, 4, 5, 6, 7); none for other kinds.
std::vector<ListColumn> ListColumnsForKind(int kind, const CUiSettings &settings);

} // namespace touchtool

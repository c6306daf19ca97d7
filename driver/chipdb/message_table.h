// Every text the driver shows its user, looked up by message key in the user's language, from the
// message file (XML) beside the chip database.
#pragma once
#include <string>

#include "chipdb/xml_reader.h"

// One text entry of a message: index 0 traditional Chinese, 1 simplified Chinese, 2 English.
struct MESSAGE_ENTRY {
    std::string text;
    int fontSize = 12;
};

constexpr int kMessageLanguageCount = 3;
constexpr int kMessageIndexSimplifiedChinese = 1;
constexpr int kMessageIndexEnglish = 2;

struct MESSAGE_RECORD {
    bool enable = false;
    int value = 2;
    MESSAGE_ENTRY entry[kMessageLanguageCount];
};

// Marks a message key where no lookup names it (a table's field, a constant, a choice of keys):
// scripts/check-message-keys.py finds every key the code uses by its lookup or by this mark, and
// checks that the message file has its text in every language.
constexpr const char *MessageKey(const char *key) { return key; }

// Lookups walk the document anew each time (the first message of a key wins); no map is built.
class CMessageTable {
  public:
    // Selects the language index from the user's locale and returns the language identifier:
    // 2052 selects simplified Chinese (index 1), every other language English (index 2).
    int SelectSystemLanguage();
    // The same choice for a given language identifier.
    void SelectLanguage(int languageId);
    int LanguageIndex() const { return languageIndex_; }

    // Loads the message file; false (and ErrorText() "FILE:LINE: what") when it does not load or
    // holds no Message element. A failed load keeps the table as it was.
    bool Load(const std::string &file);
    const std::string &ErrorText() const { return error_; }

    // The key's text in the current language into `out`; false with `out` unchanged when the key
    // does not exist. A key that exists without an entry of the language gives "".
    bool GetMessageText(const std::string &key, std::string &out) const;
    // The whole record of a key; false when the key does not exist.
    bool ReadMessage(const std::string &key, MESSAGE_RECORD &record) const;

  private:
    int languageIndex_ = 0;
    CXmlReader reader_;
    std::string error_;
};

// Every text id that the core and tkcore look up is in the shipped language file, in English and
// in Chinese: the ids written in the code, the items of the language lists and the alert messages
// of the shipped chip types.
#include "chip_database.h"
#include "page_values.h"
#include "test_support.h"
#include "text_table.h"

#include <tinyxml2.h>

#include <map>
#include <regex>
#include <set>

namespace touchtool {
namespace {

const std::string kSource = TOUCHTOOL_SOURCE_DIR;
const std::string kProgramData = kSource + "/data";

// The languages ("en", "cn", ...) each id of the shipped language file has a VALUE in.
std::map<std::string, std::set<std::string>> LanguagesById() {
    std::map<std::string, std::set<std::string>> ids;
    tinyxml2::XMLDocument doc;
    EXPECT_EQ(doc.LoadFile((kProgramData + "/Palmora.xml").c_str()), tinyxml2::XML_SUCCESS);
    if (!doc.RootElement()) return ids;
    for (auto *s = doc.RootElement()->FirstChildElement("SENTENSE"); s; s = s->NextSiblingElement("SENTENSE"))
        for (auto *v = s->FirstChildElement("VALUE"); v; v = v->NextSiblingElement("VALUE"))
            if (v->Attribute("id") == nullptr && s->Attribute("id") && v->Attribute("Lang"))
                ids[s->Attribute("id")].insert(v->Attribute("Lang"));
    return ids;
}

// Ids missing in English or Chinese, as "ID (en)" texts.
std::vector<std::string> Missing(const std::set<std::string> &wanted) {
    static const std::map<std::string, std::set<std::string>> shipped = LanguagesById();
    std::vector<std::string> missing;
    for (const std::string &id : wanted)
        for (const char *lang : {"en", "cn"}) {
            auto it = shipped.find(id);
            if (it == shipped.end() || !it->second.count(lang)) missing.push_back(id + " (" + lang + ")");
        }
    return missing;
}

// Literals of the sources that name a text id. Two literals of that form are not ids: the chip
// database's member "TIP_KEY" and the tip-key prefix "TIP_TK" that the header generator compares.
std::set<std::string> IdsWrittenInTheCode() {
    const std::set<std::string> kNotIds = {"TIP_KEY", "TIP_TK"};
    const std::regex literal("\"((?:T|ID|IDC|MSG|V|VT|TL|TIP)_[A-Z0-9_]+)\"");
    std::set<std::string> ids;
    for (const char *folder : {"/core", "/tkcore"})
        for (const char *pattern : {"*.cpp", "*.h"})
            for (const FolderEntry &e : ListFolder(kSource + folder, pattern)) {
                std::string text = test::ReadFile(kSource + folder + "/" + e.name);
                for (std::sregex_iterator it(text.begin(), text.end(), literal), end; it != end; ++it)
                    if (!kNotIds.count((*it)[1])) ids.insert((*it)[1]);
            }
    return ids;
}

TEST(TextIds, IdsWrittenInTheCodeAreInBothLanguages) {
    std::set<std::string> ids = IdsWrittenInTheCode();
    EXPECT_GE(ids.size(), 30u); // the scan found the code's ids
    EXPECT_TRUE(ids.count("T_UPDATETEXT"));
    EXPECT_EQ(Missing(ids), std::vector<std::string>{});
}

TEST(TextIds, LanguageListsHaveEveryItemInBothLanguages) {
    CTextTable texts;
    texts.Load(kProgramData + "/Palmora.xml");
    std::vector<std::string> prefixes(std::begin(kTimingPrefixes), std::end(kTimingPrefixes));
    prefixes.push_back(kOutputModePrefix);
    prefixes.push_back(kVoltagePrefix);
    std::set<std::string> ids;
    for (const std::string &prefix : prefixes) {
        int32_t count = GetLangValue(texts, prefix + "_ITEMCOUNT");
        EXPECT_GT(count, 0) << prefix;
        ids.insert(prefix + "_ITEMCOUNT");
        ids.insert(prefix + "_SELDEF");
        for (int32_t i = 0; i < count; ++i) {
            ids.insert(prefix + "_STR" + std::to_string(i));
            ids.insert(prefix + "_VAL" + std::to_string(i));
        }
    }
    for (int kind : {1, 2, 4, 5, 6, 7})
        for (const ListColumn &column : ListColumnsForKind(kind, CUiSettings()))
            if (!column.captionId.empty()) ids.insert(column.captionId);
    EXPECT_EQ(Missing(ids), std::vector<std::string>{});
}

TEST(TextIds, AlertsOfTheShippedChipTypesAreInBothLanguages) {
    CChipInfo info;
    std::string error;
    ASSERT_TRUE(LoadChipInfo(kProgramData, info, error)) << error;
    std::set<std::string> ids;
    for (const auto &family : info.families)
        for (const auto &type : family->types)
            for (const AlertInfo &alert : type->alerts) ids.insert(alert.message);
    EXPECT_EQ(Missing(ids), std::vector<std::string>{});
}

} // namespace
} // namespace touchtool

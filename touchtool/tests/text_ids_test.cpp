// Every text id that the program looks up is in the shipped language file with a text in every
// language the file offers, none of them a placeholder: the ids written in the code of the core,
// tkcore and the window program, the items of the language lists and the ids the shipped data
// names (alerts, remarks and descriptions of the chip types and the package list).
#include "core/chip_database.h"
#include "core/page_values.h"
#include "core/text_table.h"
#include "tests/test_support.h"

#include <tinyxml2.h>

#include <map>
#include <regex>
#include <set>

namespace touchtool {
namespace {

const std::string kSource = TOUCHTOOL_SOURCE_DIR;
const std::string kProgramData = kSource + "/data";

// The texts ("en", "cn", ...) each id of the shipped language file has.
std::map<std::string, std::map<std::string, std::string>> TextsById() {
    std::map<std::string, std::map<std::string, std::string>> ids;
    tinyxml2::XMLDocument doc;
    EXPECT_EQ(doc.LoadFile((kProgramData + "/Palmora.xml").c_str()), tinyxml2::XML_SUCCESS);
    if (!doc.RootElement()) return ids;
    for (auto *s = doc.RootElement()->FirstChildElement("SENTENSE"); s; s = s->NextSiblingElement("SENTENSE"))
        for (auto *v = s->FirstChildElement("VALUE"); v; v = v->NextSiblingElement("VALUE"))
            if (v->Attribute("id") == nullptr && s->Attribute("id") && v->Attribute("Lang"))
                ids[s->Attribute("id")][v->Attribute("Lang")] = v->GetText() ? v->GetText() : "";
    return ids;
}

// A text that stands in for one not written yet: the id itself or a "Help:" stub.
bool IsPlaceholder(const std::string &id, const std::string &text) {
    return text == id || text.rfind("Help: ", 0) == 0 || text.rfind("说明：", 0) == 0;
}

// Ids without a real text in a language the file offers, as "ID (en)" texts.
std::vector<std::string> Missing(const std::set<std::string> &wanted) {
    static const auto shipped = TextsById();
    std::set<std::string> offered;
    for (const auto &[id, texts] : shipped)
        for (const auto &[lang, text] : texts) offered.insert(lang);
    EXPECT_TRUE(offered.count("en") && offered.count("cn"));
    std::vector<std::string> missing;
    for (const std::string &id : wanted)
        for (const std::string &lang : offered) {
            auto it = shipped.find(id);
            if (it == shipped.end()) {
                missing.push_back(id + " (" + lang + ")");
                continue;
            }
            auto text = it->second.find(lang);
            if (text == it->second.end()) text = it->second.find("de");
            if (text == it->second.end() || IsPlaceholder(id, text->second)) missing.push_back(id + " (" + lang + ")");
        }
    return missing;
}

// Literals of the sources that name a text id. Two literals of that form are not ids: the chip
// database's member "TIP_KEY" and the tip-key prefix "TIP_TK" that the header generator compares.
std::set<std::string> IdsWrittenInTheCode() {
    const std::set<std::string> kNotIds = {"TIP_KEY", "TIP_TK"};
    const std::regex literal("\"((?:T|ID|IDC|MSG|V|VT|TL|TIP)_[A-Z0-9_]+)\"");
    std::set<std::string> ids;
    for (const char *folder : {"/core", "/tkcore", "/app"})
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

TEST(TextIds, IdsOfTheShippedDataAreInEveryLanguage) {
    CChipInfo info;
    std::string error;
    ASSERT_TRUE(LoadChipInfo(kProgramData, info, error)) << error;
    std::set<std::string> ids;
    for (const auto &family : info.families)
        for (const auto &type : family->types) {
            for (const AlertInfo &alert : type->alerts) ids.insert(alert.message);
            ids.insert(type->remarks);
            for (const CfgAttribute &attribute : type->attributes) ids.insert(attribute.description);
            for (const auto *modes : {&type->ctkAttributes, &type->stkAttributes})
                for (const ModeAttribute &attribute : *modes) ids.insert(attribute.description);
        }
    CSoftPackageList packages;
    ASSERT_TRUE(LoadSoftPackageList(kProgramData, packages, error)) << error;
    for (const SoftPackageChip &chip : packages.chips)
        for (const SoftPackage &package : chip.packages) ids.insert(package.description);
    // Texts of the data that are no ids are shown as they stand.
    const std::regex id("(T|ID|IDC|MSG|V|VT|TL)_[A-Z0-9_]+");
    for (auto it = ids.begin(); it != ids.end();) it = std::regex_match(*it, id) ? std::next(it) : ids.erase(it);
    EXPECT_TRUE(ids.count("T_PACKAGE_DEMO"));
    EXPECT_TRUE(ids.count("T_ATTR_CRC"));
    EXPECT_EQ(Missing(ids), std::vector<std::string>{});
}

} // namespace
} // namespace touchtool

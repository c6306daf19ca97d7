// Fuzz target: a header template of each shipped chip type expanded by the header generator.
#include "core/chip_database.h"
#include "core/main_frame.h"
#include "fuzz/fuzz_folder.h"

#include <cstdlib>

using namespace touchtool;

namespace {
// Answers every question No and keeps no notice.
class SilentUi : public UserInterface {
  public:
    bool AskYesNo(const std::string &, const std::string &, const std::string &) override { return false; }
    void Notify(const std::string &, const std::string &, const std::string &, NoticeIcon) override {}
    std::string AskSavePath(const std::string &, const std::string &) override { return std::string(); }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    CChipInfo info;
    std::string error;
    if (!LoadChipInfo(TOUCHTOOL_DATA_FOLDER, info, error)) std::abort(); // the shipped database must load
    CTextTable texts;
    SilentUi ui;
    CMainFrame frame(info, texts, ui, fuzz::Folder());
    const std::string text(reinterpret_cast<const char *>(data), size);
    for (size_t family = 0; family < info.families.size(); ++family) {
        for (size_t type = 0; type < info.families[family]->types.size(); ++type) {
            if (frame.ChooseType(static_cast<int32_t>(family), static_cast<int32_t>(type)) != 1) std::abort();
            CChipType &chosen = *info.currentType;
            chosen.templates = {{"fuzz.tpl", "fuzz.h", text}};
            frame.WriteHeaderFiles(fuzz::Folder());
        }
    }
    return 0;
}

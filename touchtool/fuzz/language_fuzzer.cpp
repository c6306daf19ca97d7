// Fuzz target: the language file and the UI settings file through their readers.
#include "core/text_table.h"
#include "fuzz/fuzz_folder.h"

using namespace touchtool;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    CTextTable texts;
    texts.Load(fuzz::WriteInput("Palmora.xml", data, size), [](const std::string &) {});
    GetLangValue(texts, "V_THBOUNDS");
    FormatLangText(texts, "T_PACKAGE_DEMO", {FormatArg(1)});
    CUiSettings settings;
    settings.Load(fuzz::WriteInput("~.setting", data, size));
    return 0;
}

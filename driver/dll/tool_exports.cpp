// The tool exports that identify the driver: its version and the chips it serves.
#include <cstdio>

#include "chipdb/file_utils.h"
#include "chipdb/xml_reader.h"
#include "dll/driver_instance.h"
#include "paths.h"
#include "rq36_host_abi.h"

namespace {
// The copy of the chip database beside the driver library that GetChipList reads.
constexpr const char *kChipListFile = "ChipInfo.xml";
} // namespace

extern "C" {

void GetDllVersion(char *text) {
    if (!text) return;
    std::snprintf(text, RQ36_VERSION_TEXT_MIN, "%s", TheDriver().ctx.m_strDriverVersion.c_str());
}

int GetChipList(RQ36ChipListAppend append, void *context) {
    DriverInstance &driver = TheDriver();
    const std::string file = platform::ResolveCaseBlind(platform::DirName(driver.ctx.m_strDriverPath) + kChipListFile);
    CXmlReader db;
    if (!append || !platform::PathExists(file) || db.Load(file) != XML_LOADED) return RQ36_TOOL_FAILED;
    std::vector<CHIP_ENTRY> chips;
    driver.chip.ReadChipList(db, chips);
    for (const CHIP_ENTRY &chip : chips) append(context, chip.strName.c_str());
    return RQ36_TOOL_DONE;
}

} // extern "C"

// The tool exports: the driver's version and chip list, and the tool session of the loaded driver
// (initialisation, loaders, burn file, configuration words, download and flash read).
#include <cstdio>

#include "chipdb/database_shape.h"
#include "chipdb/file_utils.h"
#include "chipdb/xml_reader.h"
#include "dll/driver_instance.h"
#include "host/tool_session.h"
#include "paths.h"
#include "rq36_host_abi.h"

namespace {
// The copy of the chip database beside the driver library that GetChipList reads.
constexpr const char *kChipListFile = "ChipInfo.xml";

// The tool session works from the library's own folder: the driver's files lie beside it.
CToolSession &Tools() {
    static CToolSession tools(TheDriver().session, platform::DirName(TheDriver().libraryPath));
    return tools;
}
} // namespace

extern "C" {

void GetDllVersion(char *text) {
    if (!text) return;
    CJorvInfo &ctx = TheDriver().ctx;
    // Asked before any session: the version is read from the driver folder, which a session's load
    // reads first anyway; no chip is needed for it.
    std::string error;
    if (ctx.Folder().version.empty() && ctx.LoadLibraryFolder(error) != LoadStatus::Loaded && !error.empty())
        ctx.Log(kDriverLog).Write(error + "\n");
    std::snprintf(text, RQ36_VERSION_TEXT_MIN, "%s", ctx.Folder().version.c_str());
}

int GetChipList(RQ36ChipListAppend append, void *context) {
    DriverInstance &driver = TheDriver();
    const std::string file =
        platform::ResolveCaseBlind(platform::DirName(driver.ctx.Host().driverPath) + kChipListFile);
    CXmlReader db;
    if (!append || !platform::PathExists(file) || db.Load(file) != XML_LOADED) return RQ36_TOOL_FAILED;
    std::string error = ChipDatabaseShapeError(db);
    if (error.empty()) error = ChipListNumberError(db);
    if (!error.empty()) {
        driver.ctx.Log(kDriverLog).Write(error + "\n");
        return RQ36_TOOL_FAILED;
    }
    std::vector<CHIP_ENTRY> chips;
    driver.chip.ReadChipList(db, chips);
    for (const CHIP_ENTRY &chip : chips) append(context, chip.strName.c_str());
    // The chips' option files lie below the library's folder too.
    DRIVER_FOLDER beside;
    beside.folder = platform::DirName(file);
    driver.ctx.ShowNotices(ChipIdNotices(db, beside));
    return RQ36_TOOL_DONE;
}

int InitJorv(RQ36InitJorvBlock *block) { return Tools().InitJorv(block); }
int InitJorv_2(const char *chipName) { return Tools().InitJorv2(chipName); }
int InitJorv_3(const char *chipName, const char *driverFile) { return Tools().InitJorv3(chipName, driverFile); }
int DownloadHex(const char *hexPath, int erase) { return Tools().DownloadHex(hexPath, erase); }
int Load_Bin_File(const char *path, const uint8_t *config) { return Tools().LoadBinFile(path, config); }
int Jorv2Bin(void) { return Tools().Jorv2Bin(); }
int Load_Hex_File(const char *path) { return Tools().LoadHexFile(path); }
int CheckJorvFileID(const char *path) { return Tools().CheckJorvFileId(path); }
int Load_JorvFile(const char *path, uint8_t *image, char *name) { return Tools().LoadJorvFile(path, image, name); }
int Load_Jorv_Hex_File(const char *burnPath, const char *hexPath) { return Tools().LoadJorvHexFile(burnPath, hexPath); }
int MakeJorv(char *text) { return Tools().MakeJorv(text); }
int GenerateHexFile(const char *path, int fill) { return Tools().GenerateHexFile(path, fill); }
int SetConfigWord(int mode, uint16_t word1, uint16_t word2) { return Tools().SetConfigWord(mode, word1, word2); }
int SetConfig(const char *option, const char *choice) { return Tools().SetConfig(option, choice); }
int CalAppChecksum(uint32_t length) { return Tools().CalAppChecksum(length); }
int ReadROM(uint8_t *buffer) { return Tools().ReadRom(buffer); }

} // extern "C"

// The three exports under C++ names.
int InitJorv(const char *chipName, const char *projectBase, const char *projectFolder, const char *driverName,
             bool makePackage) {
    return Tools().InitJorv(chipName, projectBase, projectFolder, driverName, makePackage);
}
void SetParam(const uint8_t *config, bool noMessageBox) { Tools().SetParam(config, noMessageBox); }
void GetParam(int &checksum, char *text) { Tools().GetParam(checksum, text); }

#include "context/jorv_info.h"

#include "chipdb/ini_file.h"
#include "chipdb/text_format.h"
#include "emulink/driver_router.h"
#include "paths.h"

CJorvInfo::CJorvInfo(IC_INFO &globalChip, HostSink &sink) : m_pChipInfo(&globalChip), m_Reporter(sink), sink_(sink) {
    m_pChipInfo->SetOwner(this);
    m_ChipInfo.SetOwner(this);
    m_CodeImage.Bind(this);
    m_BurnFileMaker.Bind(this);
    m_FlowControl.Bind(this);
    m_FlashCtrl.Bind(this);
}

std::string CJorvInfo::OptionFilePath(const std::string &baseName) const {
    return platform::ResolveCaseBlind(m_strDriverFolder + "tin/Option/" + baseName + ".tin");
}

LoadStatus CJorvInfo::LoadDriverFolder(const std::string &folder, std::string &error) {
    m_Registry.Create(kDriverRegistryKey);
    m_strDriverFolder = platform::NormalizeSeparators(folder);
    if (m_strDriverFolder.empty() || m_strDriverFolder.back() != '/') m_strDriverFolder += '/';

    const std::string ini = m_strDriverFolder + m_strDriverName + ".ini";
    std::string path = kNoSetting, version = kNoSetting;
    if (!platform::PathExists(platform::ResolveCaseBlind(ini))) {
        error = ini + ":0: cannot be read";
        ShowMessage(FormatChecked("File error.Please check!\n\n%s", {ini}));
        return LoadStatus::Failed;
    }
    std::string iniError;
    if (!ReadIniValue(ini, kDriverSettingsSection, "Path", path, &iniError) && !iniError.empty()) {
        error = iniError;
        return LoadStatus::Malformed;
    }
    if (!ReadIniValue(ini, kDriverSettingsSection, "VERSION", version)) version = kNoSetting;
    if (path.empty() || path == kNoSetting) {
        error = ini + ":1: no [SETTING] Path";
        ShowMessage(FormatChecked("File error.Please check!\n\n%s", {ini}));
        return LoadStatus::Failed;
    }
    m_strChipDataFolder = platform::NormalizeSeparators(path);
    while (!m_strChipDataFolder.empty() && m_strChipDataFolder.back() == '/') m_strChipDataFolder.pop_back();
    m_strDriverVersion = version;

    m_MessageTable.SelectSystemLanguage();
    const std::string tic = platform::ResolveCaseBlind(ChipDataPath() + m_strDriverName + ".tic");
    if (!m_MessageTable.Load(tic)) {
        error = m_MessageTable.ErrorText();
        return platform::PathExists(tic) ? LoadStatus::Malformed : LoadStatus::Failed;
    }

    const std::string db = platform::ResolveCaseBlind(ChipDataPath() + m_strDriverName + ".xml");
    int loaded = m_ChipDb.Load(db);
    if (loaded != XML_LOADED) {
        error = m_ChipDb.ErrorText();
        ShowMessage("File error,please check :\n" + db + "\n");
        return platform::PathExists(db) ? LoadStatus::Malformed : LoadStatus::Failed;
    }
    m_pChipInfo->LoadCustomization(m_ChipDb);
    m_pChipInfo->LoadSetting(m_ChipDb);
    m_ChipInfo.LoadCustomization(m_ChipDb);
    m_ChipInfo.LoadSetting(m_ChipDb);
    m_BurnFileMaker.makePackage = m_Setting.CompileWithMakeJorv != 0;
    return LoadStatus::Loaded;
}

LoadStatus CJorvInfo::LoadChip(const std::string &name, std::string &error) {
    chipName = name;
    if (!m_pChipInfo->LoadChipList(m_ChipDb)) {
        error = m_ChipDb.FileName() + ":0: no chip " + name;
        return LoadStatus::Failed;
    }
    m_ChipInfo.LoadChipList(m_ChipDb);
    CHIP_ENTRY entry;
    bool found = m_pChipInfo->FindChip(name, entry);
    const std::string file = OptionFilePath(found && !entry.strTinFileName.empty() ? entry.strTinFileName : name);
    if (!m_pChipInfo->LoadOptionFile(file)) {
        error = m_pChipInfo->loadError.empty() ? file + ":0: cannot be read" : m_pChipInfo->loadError;
        ShowMessage("File error,please check the following files:\n" + file + "\n");
        return m_pChipInfo->loadError.empty() || !platform::PathExists(file) ? LoadStatus::Failed
                                                                             : LoadStatus::Malformed;
    }
    m_ChipInfo.LoadOptionFile(file);
    m_pChipInfo->LoadDefaultConfig();
    if (!m_Project.SYSCFG.empty()) {
        uint8_t bytes[kConfigByteCount];
        std::copy(std::begin(m_pChipInfo->byCfg), std::end(m_pChipInfo->byCfg), bytes);
        m_pChipInfo->HexTextToBytes(m_Project.SYSCFG, bytes);
        m_pChipInfo->SetConfigBytes(bytes);
    }
    m_pChipInfo->SystemConfigParser();
    m_FlowControl.LoadFromChipXml();
    return LoadStatus::Loaded;
}

void CJorvInfo::ReportDriverMessage(const std::string &text) {
    m_strLastMessage = text;
    if (!m_bMessageBoxesOff) ShowMessage(text);
}

std::string CJorvInfo::MessageText(const std::string &key) const {
    std::string text;
    m_MessageTable.GetMessageText(key, text);
    return text;
}

void CJorvInfo::BindDriver(CJvDriverRouter *driver) {
    m_pJvDriver = driver;
    if (driver) driver->Bind(this);
}

void CJorvInfo::AllocateProgramBuffers() {
    for (auto *buffer : {&_pNMIBuf, &_pROMBuf, &m_ReadBackBuf})
        if (buffer->size() != 2 * kProgramBufferBytes) buffer->assign(2 * kProgramBufferBytes, 0);
}

void CJorvInfo::FreeProgramBuffers() {
    for (auto *buffer : {&_pNMIBuf, &_pROMBuf, &m_ReadBackBuf}) std::vector<uint8_t>().swap(*buffer);
}

bool CJorvInfo::CheckTouchProject(int &version) const {
    version = m_nTouchVersion;
    return m_bTouchProject;
}

// The per-project settings that the chip rules, the code image, the burn-file maker and the flash
// controller read, with their defaults (a project without a settings file). The driver context's
// project-state exchange reads and writes the file (context/project_settings.h holds the table of its keys).
#pragma once
#include <cstdint>
#include <string>

struct PROJECT_SETTINGS {
    int DBG_SKIP_READ_ID = 0;
    bool SKIP_33TO3A_CHECK = false;
    bool SKIP_CODEEND_CHECK = false;
    bool WRITE_ONE_BYTE = false;
    // FUNC_PAGE_LOCK_WITH_12K holds the inverse: the 12K lock window is selected when the key is 0
    // or absent.
    bool pageLock12K = true;
    bool pageLockEnd4K = false; // FUNC_PAGE_LOCK_WITH_END_4K
    bool IRCF_O = false;
    bool SYSCFG_ATK_ENABLE = false;
    bool UNLOCK_PROTECT_PLUS_ERASE = false;
    bool ICE_MESS = false;
    bool MULTI_LANGUAGE = false;
    bool FORCE_ERASE = false;
    bool SHOW_IRCF = false;
    bool SHOWMSGBOX_BEFOREDOWNLOAD = false;
    bool SHOWMSGBOX_BEFOREREADCODE = false;
    bool DBG_LOG = false;
    bool DBG_LOG_DRIVER = false;
    bool SKIP_READ_PC = false;
    bool SKIP_READ_SFR = false;
    bool SKIP_READ_XRAM = false;
    int DBG_TINFILE_NO_ENCRYPT = 0;
    bool INSERT_CODE_ENABLE = false;
    uint32_t insertCodeAddress = 0; // INSERT_CODE_ADDRESS
    uint32_t insertCodeLength = 0;  // INSERT_CODE_LENGTH
    uint8_t insertCodeValue = 0;    // INSERT_CODE_VALUE
    std::string SYSCFG;             // the configuration bytes as text ("%02X " each), "" = defaults

    // Sets one setting by its key's name in the settings file (as the key's kind reads it, by the key
    // table of context/project_settings.h); false for a key that fills no field here or a value that
    // does not fit.
    bool Set(const std::string &key, const std::string &value);
};

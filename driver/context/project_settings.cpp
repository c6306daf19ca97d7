#include "context/project_settings.h"

#include <cstdlib>

#include "chipdb/ic_info.h"

// A number text read whole in the base; false when it holds anything else.
static bool Number(const std::string &text, int base, unsigned long &out) {
    if (text.empty()) return false;
    char *end = nullptr;
    out = std::strtoul(text.c_str(), &end, base);
    return *end == '\0';
}

bool PROJECT_SETTINGS::Set(const std::string &key, const std::string &value) {
    if (key == "SYSCFG") {
        SYSCFG = value;
        return true;
    }
    struct Flag {
        const char *key;
        bool PROJECT_SETTINGS::*field;
    };
    static const Flag kFlags[] = {
        {"SKIP_33TO3A_CHECK", &PROJECT_SETTINGS::SKIP_33TO3A_CHECK},
        {"SKIP_CODEEND_CHECK", &PROJECT_SETTINGS::SKIP_CODEEND_CHECK},
        {"WRITE_ONE_BYTE", &PROJECT_SETTINGS::WRITE_ONE_BYTE},
        {"FUNC_PAGE_LOCK_WITH_END_4K", &PROJECT_SETTINGS::pageLockEnd4K},
        {"IRCF_O", &PROJECT_SETTINGS::IRCF_O},
        {"SYSCFG_ATK_ENABLE", &PROJECT_SETTINGS::SYSCFG_ATK_ENABLE},
        {"UNLOCK_PROTECT_PLUS_ERASE", &PROJECT_SETTINGS::UNLOCK_PROTECT_PLUS_ERASE},
        {"ICE_MESS", &PROJECT_SETTINGS::ICE_MESS},
        {"MULTI_LANGUAGE", &PROJECT_SETTINGS::MULTI_LANGUAGE},
        {"FORCE_ERASE", &PROJECT_SETTINGS::FORCE_ERASE},
        {"SHOW_IRCF", &PROJECT_SETTINGS::SHOW_IRCF},
        {"SHOWMSGBOX_BEFOREDOWNLOAD", &PROJECT_SETTINGS::SHOWMSGBOX_BEFOREDOWNLOAD},
        {"SHOWMSGBOX_BEFOREREADCODE", &PROJECT_SETTINGS::SHOWMSGBOX_BEFOREREADCODE},
        {"DBG_LOG", &PROJECT_SETTINGS::DBG_LOG},
        {"DBG_LOG_DRIVER", &PROJECT_SETTINGS::DBG_LOG_DRIVER},
        {"SKIP_READ_PC", &PROJECT_SETTINGS::SKIP_READ_PC},
        {"SKIP_READ_SFR", &PROJECT_SETTINGS::SKIP_READ_SFR},
        {"SKIP_READ_XRAM", &PROJECT_SETTINGS::SKIP_READ_XRAM},
        {"INSERT_CODE_ENABLE", &PROJECT_SETTINGS::INSERT_CODE_ENABLE},
    };
    unsigned long n = 0;
    for (const Flag &f : kFlags)
        if (key == f.key) {
            if (!Number(value, 10, n)) return false;
            this->*f.field = n != 0;
            return true;
        }
    if (key == "FUNC_PAGE_LOCK_WITH_12K") {
        if (!Number(value, 10, n)) return false;
        pageLock12K = n == 0;
        return true;
    }
    struct Count {
        const char *key;
        int PROJECT_SETTINGS::*field;
    };
    static const Count kCounts[] = {
        {"DBG_SKIP_READ_ID", &PROJECT_SETTINGS::DBG_SKIP_READ_ID},
        {"DBG_TINFILE_NO_ENCRYPT", &PROJECT_SETTINGS::DBG_TINFILE_NO_ENCRYPT},
    };
    for (const Count &c : kCounts)
        if (key == c.key) {
            if (!Number(value, 10, n)) return false;
            this->*c.field = static_cast<int>(n);
            return true;
        }
    if (key == "INSERT_CODE_ADDRESS" || key == "INSERT_CODE_LENGTH" || key == "INSERT_CODE_VALUE") {
        if (!Number(value, 16, n)) return false;
        // The insert-code range lies in the program buffer: a larger address or length (as
        // FFFFFF00) would wrap the range's end.
        if (key != "INSERT_CODE_VALUE" && n > kProgramBufferBytes) return false;
        if (key == "INSERT_CODE_ADDRESS") insertCodeAddress = static_cast<uint32_t>(n);
        if (key == "INSERT_CODE_LENGTH") insertCodeLength = static_cast<uint32_t>(n);
        if (key == "INSERT_CODE_VALUE") insertCodeValue = static_cast<uint8_t>(n);
        return true;
    }
    return false;
}

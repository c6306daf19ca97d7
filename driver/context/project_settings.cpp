/*
 * Ties each project setting to its place in the settings file and, where it has one, to its
 * PROJECT_SETTINGS field through a single constant table. On a load, text read from the file goes
 * through Set, which parses it by the row's kind and stores it through the row's member pointer;
 * on a save, FieldText turns the field back into text. The file functions take a ProjectKey, look
 * up section and name with KeyOf and leave the work to the INI functions. Compile-time checks keep
 * the table in step with the enumeration and the field types, because KeyOf indexes it directly
 * and FieldOf ends the program on a mismatch.
 */
#include "context/project_settings.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "chipdb/ic_info.h"
#include "chipdb/ini_file.h"

namespace {

using P = PROJECT_SETTINGS;
using K = ProjectKey;
// Marks a row without a field: Set returns false for such a key and FieldText aborts on it, so its
// owner has to read and write the value itself.
constexpr std::monostate kKeptElsewhere;
// A row with "0" in this place behaves differently: the load passes that text to Set when the key
// is missing, so the field is overwritten instead of keeping its value.
constexpr const char *kKept = nullptr; // a missing key leaves the field as it is

// The keys of each section; within a section the driver context's save writes its keys in this
// order, and the Data state section before the Debug state section.
constexpr PROJECT_KEY kKeys[] = {
    {K::SysCfg, kDataStateSection, "SYSCFG", KeyKind::Text, &P::SYSCFG, true, kKept},
    {K::SysCfgAtkEnable, kDataStateSection, "SYSCFG_ATK_ENABLE", KeyKind::Flag, &P::SYSCFG_ATK_ENABLE, true, kKept},
    {K::MultiLanguage, kDataStateSection, "MULTI_LANGUAGE", KeyKind::Flag, &P::MULTI_LANGUAGE, true, kKept},
    {K::ForceErase, kDataStateSection, "FORCE_ERASE", KeyKind::Flag, &P::FORCE_ERASE, true, kKept},
    {K::IrcfOverwrite, kDataStateSection, "IRCF_O", KeyKind::Flag, &P::IRCF_O, true, kKept},
    {K::ShowIrcf, kDataStateSection, "SHOW_IRCF", KeyKind::Flag, &P::SHOW_IRCF, true, kKept},
    {K::IceModeNote, kDataStateSection, "ICE_MESS", KeyKind::Flag, &P::ICE_MESS, true, kKept},
    {K::MsgBeforeDownload, kDataStateSection, "SHOWMSGBOX_BEFOREDOWNLOAD", KeyKind::Flag, &P::SHOWMSGBOX_BEFOREDOWNLOAD,
     true, kKept},
    {K::MsgBeforeReadCode, kDataStateSection, "SHOWMSGBOX_BEFOREREADCODE", KeyKind::Flag, &P::SHOWMSGBOX_BEFOREREADCODE,
     true, kKept},
    {K::UnlockPlusErase, kDataStateSection, "UNLOCK_PROTECT_PLUS_ERASE", KeyKind::Flag, &P::UNLOCK_PROTECT_PLUS_ERASE,
     true, kKept},
    {K::FlashProgram, kDataStateSection, "Flash_P", KeyKind::Flag, kKeptElsewhere, true, kKept},
    {K::FlashVerify, kDataStateSection, "Flash_V", KeyKind::Flag, kKeptElsewhere, true, kKept},
    {K::ReadIdRetryCount, kDataStateSection, "READID_RETRY_COUNT", KeyKind::Count, kKeptElsewhere, true, kKept},
    {K::ReadIdDelayTime, kDataStateSection, "READID_DELAY_TIME", KeyKind::Count, kKeptElsewhere, true, kKept},
    {K::CompileWithMakeJorv, kDataStateSection, "COMPILE_WITH_MAKEJORV", KeyKind::Flag, kKeptElsewhere, true, kKept},
    // The chip the SYSCFG bytes were made for.
    {K::ConfigChip, kDataStateSection, "CONFIG_CHIP", KeyKind::Text, kKeptElsewhere, true, kKept},
    {K::IdataNote, kDataStateSection, "IDATA_MESS", KeyKind::Flag, kKeptElsewhere, false, kKept},
    {K::ApNote, kDataStateSection, "AP_MESS", KeyKind::Flag, kKeptElsewhere, false, kKept},
    {K::CacheMemory, kDataStateSection, "Cache_MEM", KeyKind::Flag, kKeptElsewhere, false, kKept},
    {K::CacheCode, kDataStateSection, "Cache_Code", KeyKind::Flag, kKeptElsewhere, false, kKept},

    {K::InsertCodeEnable, kInsertCodeSection, "INSERT_CODE_ENABLE", KeyKind::Flag, &P::INSERT_CODE_ENABLE, false,
     kKept},
    {K::InsertCodeAddress, kInsertCodeSection, "INSERT_CODE_ADDRESS", KeyKind::Address, &P::insertCodeAddress, false,
     kKept},
    {K::InsertCodeLength, kInsertCodeSection, "INSERT_CODE_LENGTH", KeyKind::Address, &P::insertCodeLength, false,
     kKept},
    {K::InsertCodeValue, kInsertCodeSection, "INSERT_CODE_VALUE", KeyKind::Byte, &P::insertCodeValue, false, kKept},

    {K::SkipReadPc, kDebugStateSection, "SKIP_READ_PC", KeyKind::Flag, &P::SKIP_READ_PC, true, kKept},
    {K::SkipReadXram, kDebugStateSection, "SKIP_READ_XRAM", KeyKind::Flag, &P::SKIP_READ_XRAM, true, kKept},
    {K::SkipReadSfr, kDebugStateSection, "SKIP_READ_SFR", KeyKind::Flag, &P::SKIP_READ_SFR, true, kKept},
    {K::Skip33To3ACheck, kDebugStateSection, "SKIP_33TO3A_CHECK", KeyKind::Flag, &P::SKIP_33TO3A_CHECK, true, kKept},
    {K::SkipCodeEndCheck, kDebugStateSection, "SKIP_CODEEND_CHECK", KeyKind::Flag, &P::SKIP_CODEEND_CHECK, true, kKept},
    {K::WriteOneByte, kDebugStateSection, "WRITE_ONE_BYTE", KeyKind::Flag, &P::WRITE_ONE_BYTE, true, kKept},
    {K::Log, kDebugStateSection, "DBG_LOG", KeyKind::Flag, &P::DBG_LOG, false, kKept},
    {K::LogDriver, kDebugStateSection, "DBG_LOG_DRIVER", KeyKind::Flag, &P::DBG_LOG_DRIVER, false, kKept},
    {K::TinFileNoEncrypt, kDebugStateSection, "DBG_TINFILE_NO_ENCRYPT", KeyKind::Count, &P::DBG_TINFILE_NO_ENCRYPT,
     false, kKept},
    {K::SkipReadId, kDebugStateSection, "DBG_SKIP_READ_ID", KeyKind::Count, &P::DBG_SKIP_READ_ID, false, kKept},
    {K::MakeAllJorv, kDebugStateSection, "DBG_JORV_COPY_FILE", KeyKind::Flag, kKeptElsewhere, false, kKept},

    {K::PageLock, kFunctionSection, "FUNC_PAGE_LOCK", KeyKind::Flag, kKeptElsewhere, false, kKept},
    {K::PageLock12K, kFunctionSection, "FUNC_PAGE_LOCK_WITH_12K", KeyKind::InverseFlag, &P::pageLock12K, false, "0"},
    {K::PageLockEnd4K, kFunctionSection, "FUNC_PAGE_LOCK_WITH_END_4K", KeyKind::Flag, &P::pageLockEnd4K, false, "0"},

    {K::LcdView, kLcdStateSection, "LCD_VIEW", KeyKind::Flag, kKeptElsewhere, false, kKept},
    {K::LcdTimer, kLcdStateSection, "LCD_TIMER", KeyKind::Count, kKeptElsewhere, false, kKept},
    {K::LcdFile, kLcdStateSection, "LCD lcd path", KeyKind::Text, kKeptElsewhere, false, kKept},
    {K::LcdPattern, kLcdStateSection, "LCD pat path", KeyKind::Text, kKeptElsewhere, false, kKept},
    {K::LcdWindow, kLcdStateSection, "LCD win hwnd", KeyKind::Text, kKeptElsewhere, false, kKept},
    {K::LcdTick, kLcdStateSection, "LCD TicK", KeyKind::Count, kKeptElsewhere, false, kKept},

    {K::TouchName, kTouchStateSection, "Touch var name", KeyKind::Text, kKeptElsewhere, false, kKept},
    {K::TouchLength, kTouchStateSection, "Touch var len", KeyKind::Text, kKeptElsewhere, false, kKept},
    {K::TouchBits, kTouchStateSection, "Touch var bit", KeyKind::Text, kKeptElsewhere, false, kKept},
    {K::TouchValue, kTouchStateSection, "Touch Valve", KeyKind::Text, kKeptElsewhere, false, kKept},
};

// Every key has its row, in the order of the enumeration.
constexpr bool RowsFollowTheKeys() {
    for (size_t i = 0; i < std::size(kKeys); ++i)
        if (static_cast<size_t>(kKeys[i].id) != i) return false;
    return true;
}
// KeyOf uses the enumerator's value as an index, so a row out of order would silently give one key
// the section, name and field of another. Here it stops the build instead.
static_assert(RowsFollowTheKeys(), "one row per ProjectKey, in its order");
// The order check alone would pass a table whose last rows are missing, as it looks just at the
// rows there are. TouchValue stands for the last enumerator; a key added after it must take its
// place here.
static_assert(static_cast<size_t>(K::TouchValue) + 1 == std::size(kKeys), "one row per ProjectKey");

// A field's type is the one its key's kind reads into.
constexpr bool FieldsFitTheirKinds() {
    for (const PROJECT_KEY &k : kKeys) {
        // Rows without a field have no type to compare, whatever their kind.
        if (std::holds_alternative<std::monostate>(k.field)) continue;
        bool fits = false;
        switch (k.kind) {
        case KeyKind::Flag:
        // An inverse flag is a bool in memory like a plain one; the inversion happens when Set and
        // FieldText convert it.
        case KeyKind::InverseFlag: fits = std::holds_alternative<bool P::*>(k.field); break;
        case KeyKind::Count: fits = std::holds_alternative<int P::*>(k.field); break;
        case KeyKind::Address: fits = std::holds_alternative<uint32_t P::*>(k.field); break;
        case KeyKind::Byte: fits = std::holds_alternative<uint8_t P::*>(k.field); break;
        case KeyKind::Text: fits = std::holds_alternative<std::string P::*>(k.field); break;
        }
        if (!fits) return false;
    }
    return true;
}
static_assert(FieldsFitTheirKinds(), "every field has the type of its key's kind");

// A number text read whole in the base; false when it holds anything else.
bool Number(const std::string &text, int base, unsigned long &out) {
    // strtoul would consume nothing of an empty text and leave `end` at the terminator, so without
    // this test "" would pass as 0.
    if (text.empty()) return false;
    char *end = nullptr;
    out = std::strtoul(text.c_str(), &end, base);
    // The whole text must be used up: "12" passes, while "3x" and "12 " stop before the terminator
    // and are refused. In base 16 strtoul also takes a "0x" prefix.
    return *end == '\0';
}

// Reached through a mistake in the program, not through bad file contents, so it ends the process.
// Being noreturn, it lets the functions that end in it do without a return value.
[[noreturn]] void InternalError(const PROJECT_KEY &key) {
    std::fprintf(stderr, "RQ36Dll: internal error: the settings key %s is not read or written that way\n", key.name);
    std::abort();
}

// The key's field as the member of the type its kind reads into.
template <typename T> T P::*FieldOf(const PROJECT_KEY &key) {
    // get_if gives null when the row holds another member type or none, so asking for the wrong T
    // aborts instead of touching a wrong field.
    if (const auto *field = std::get_if<T P::*>(&key.field)) return *field;
    InternalError(key);
}

} // namespace

// The span points into the constant table, so it stays valid as long as the program runs.
std::span<const PROJECT_KEY> ProjectKeys() { return kKeys; }

// There is no range check: the id must be a real enumerator, and the static_asserts above make its
// value the index of its row.
const PROJECT_KEY &KeyOf(ProjectKey id) { return kKeys[static_cast<size_t>(id)]; }

// Returns false, with the field unchanged, for a name that has no field in the table, for a number
// that is not read whole and for an address above the limit. Text is stored as it comes, even when
// empty.
bool PROJECT_SETTINGS::Set(const std::string &key, const std::string &value) {
    const PROJECT_KEY *row = nullptr;
    // The section is not compared, so the names of rows with a field must be unique across
    // sections; of two equal names the later row would win.
    for (const PROJECT_KEY &k : kKeys)
        if (key == k.name && !std::holds_alternative<std::monostate>(k.field)) row = &k;
    if (!row) return false;
    if (row->kind == KeyKind::Text) {
        this->*FieldOf<std::string>(*row) = value;
        return true;
    }
    unsigned long n = 0;
    // Base 16 goes for the insert-code address, length and value alone: "10" is 16 there but 10
    // for a count.
    const bool hex = row->kind == KeyKind::Address || row->kind == KeyKind::Byte;
    if (!Number(value, hex ? 16 : 10, n)) return false;
    switch (row->kind) {
    case KeyKind::Flag: this->*FieldOf<bool>(*row) = n != 0; return true;
    // FUNC_PAGE_LOCK_WITH_12K=0 thus turns pageLock12K on. As "0" is also that row's text for a
    // missing key, a file without the key turns it on too.
    case KeyKind::InverseFlag: this->*FieldOf<bool>(*row) = n == 0; return true;
    case KeyKind::Count: this->*FieldOf<int>(*row) = static_cast<int>(n); return true;
    case KeyKind::Address:
        // The insert-code range lies in the program buffer: a larger address or length (as
        // FFFFFF00) would wrap the range's end.
        if (n > kProgramBufferBytes) return false;
        this->*FieldOf<uint32_t>(*row) = static_cast<uint32_t>(n);
        return true;
    case KeyKind::Byte: this->*FieldOf<uint8_t>(*row) = static_cast<uint8_t>(n); return true;
    case KeyKind::Text: break;
    }
    // Text has returned before the switch and the other kinds return inside it, so this is reached
    // only by a kind added without a case.
    InternalError(*row);
}

// The inverse of Set for flags, counts and text: pageLock12K on gives "0", which Set reads as on
// again. A row marked as saved must have a field of one of these kinds or its own case in
// ExchangeProjectState's save, or that save aborts here.
std::string FieldText(const PROJECT_SETTINGS &settings, const PROJECT_KEY &key) {
    switch (key.kind) {
    case KeyKind::Flag: return settings.*FieldOf<bool>(key) ? "1" : "0";
    case KeyKind::InverseFlag: return settings.*FieldOf<bool>(key) ? "0" : "1";
    case KeyKind::Count: return std::to_string(settings.*FieldOf<int>(key));
    case KeyKind::Text: return settings.*FieldOf<std::string>(key);
    case KeyKind::Address:
    case KeyKind::Byte: break; // the settings dialogs keep these as the user typed them
    }
    InternalError(key);
}

// Section and name both come from the key's row, so a caller cannot pair a name with the wrong
// section.
bool ReadSettingsKey(const std::string &file, ProjectKey id, std::string &value) {
    const PROJECT_KEY &key = KeyOf(id);
    return ReadIniValue(file, key.section, key.name, value);
}

int SettingsKeyLine(const std::string &file, ProjectKey id) {
    const PROJECT_KEY &key = KeyOf(id);
    return IniValueLine(file, key.section, key.name);
}

void ReadSettingsKeyEx(const std::string &file, ProjectKey id, std::string &value) {
    const PROJECT_KEY &key = KeyOf(id);
    ReadIniValueEx(file, key.section, key.name, value);
}

std::string SettingsNotWrittenText(const std::string &file, const std::string &error) {
    return "The project settings file " + (error.empty() ? file + " cannot be written" : error);
}

bool WriteSettingsKey(const std::string &file, ProjectKey id, const std::string &value, std::string *error) {
    const PROJECT_KEY &key = KeyOf(id);
    return WriteIniValue(file, key.section, key.name, value, error);
}

bool WriteSettingsKeyCreating(const std::string &file, ProjectKey id, const std::string &value, std::string *error) {
    // Opening and closing is enough to create the file, which WriteSettingsKey does not do.
    // Without O_TRUNC an existing file keeps its contents, and one that cannot be opened for
    // writing is reported here with the system's reason.
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0666);
    if (fd < 0) {
        if (error) *error = file + " cannot be written: " + std::strerror(errno);
        return false;
    }
    ::close(fd);
    // The file exists by now, so the ordinary write applies and reports its own failures through
    // the same `error`.
    return WriteSettingsKey(file, id, value, error);
}

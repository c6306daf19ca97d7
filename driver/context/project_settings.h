// The project settings file "<base>_.tin" and the one table of its keys. Its record,
// PROJECT_SETTINGS, is in the chip database (chipdb/project_record.h), below the code image and the
// burn-file maker that read it. Each key is named once, in that table: its section, its name,
// the kind of value it holds and the PROJECT_SETTINGS field it fills. The driver context's load and
// save, the settings dialogs' switches and every other reader or writer of a key go by the key's
// ProjectKey and this table.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <variant>

#include "chipdb/project_record.h"

// Sections of the project settings file.
constexpr const char *kDataStateSection = "Project Data state";
constexpr const char *kInsertCodeSection = "Project Insert Code";
constexpr const char *kDebugStateSection = "Project Debug state";
constexpr const char *kFunctionSection = "Project Function Enable Section";
constexpr const char *kLcdStateSection = "Project LCD state";
constexpr const char *kTouchStateSection = "Project Touch state";
// The IDE project file beside the project base.
constexpr const char *kIdeProjectExtension = ".lmproj";

// The keys of the project settings file.
enum class ProjectKey : uint8_t {
    // Project Data state
    SysCfg,
    SysCfgAtkEnable,
    MultiLanguage,
    ForceErase,
    IrcfOverwrite,
    ShowIrcf,
    IceModeNote,
    MsgBeforeDownload,
    MsgBeforeReadCode,
    UnlockPlusErase,
    FlashProgram,
    FlashVerify,
    ReadIdRetryCount,
    ReadIdDelayTime,
    CompileWithMakeJorv,
    ConfigChip,
    IdataNote,
    ApNote,
    CacheMemory,
    CacheCode,
    // Project Insert Code
    InsertCodeEnable,
    InsertCodeAddress,
    InsertCodeLength,
    InsertCodeValue,
    // Project Debug state
    SkipReadPc,
    SkipReadXram,
    SkipReadSfr,
    Skip33To3ACheck,
    SkipCodeEndCheck,
    WriteOneByte,
    Log,
    LogDriver,
    TinFileNoEncrypt,
    SkipReadId,
    MakeAllJorv,
    // Project Function Enable Section
    PageLock,
    PageLock12K,
    PageLockEnd4K,
    // Project LCD state
    LcdView,
    LcdTimer,
    LcdFile,
    LcdPattern,
    LcdWindow,
    LcdTick,
    // Project Touch state
    TouchName,
    TouchLength,
    TouchBits,
    TouchValue,
};

// What a key's value is.
enum class KeyKind : uint8_t {
    Flag,        // decimal; nonzero is on
    InverseFlag, // decimal; 0 is on
    Count,       // decimal
    Address,     // hexadecimal, at most the program buffer's size (a range in it must not wrap)
    Byte,        // hexadecimal, one byte
    Text,
};

// The PROJECT_SETTINGS member a key fills; none for the keys that another owner keeps (the driver
// context's members, the dialogs' fields, the LCD editor's link).
using ProjectField =
    std::variant<std::monostate, bool PROJECT_SETTINGS::*, int PROJECT_SETTINGS::*, uint32_t PROJECT_SETTINGS::*,
                 uint8_t PROJECT_SETTINGS::*, std::string PROJECT_SETTINGS::*>;

struct PROJECT_KEY {
    ProjectKey id;
    const char *section;
    const char *name;
    KeyKind kind;
    ProjectField field;
    bool saved;         // written back by the driver context's save
    const char *absent; // what a missing key loads as; null: the field keeps its value
};

// Every key, the ones the driver context's save writes in the order it writes them.
std::span<const PROJECT_KEY> ProjectKeys();
// The row of a key.
const PROJECT_KEY &KeyOf(ProjectKey id);

// The value of a field key as its kind writes it ("1"/"0" for flags, decimal counts, the text).
std::string FieldText(const PROJECT_SETTINGS &settings, const PROJECT_KEY &key);

// The notice of a settings file that cannot be written: "The project settings file " and the
// writer's error ("FILE cannot be written: REASON", "FILE:LINE: what"), or the file alone and
// " cannot be written" when it gave none.
std::string SettingsNotWrittenText(const std::string &file, const std::string &error);

// One key of a settings file: read (false when the file or the key is missing or the file is
// malformed; `value` is then "") and written (the file is never created here; a failed write
// leaves why in *error as WriteIniValue gives it).
bool ReadSettingsKey(const std::string &file, ProjectKey id, std::string &value);
bool WriteSettingsKey(const std::string &file, ProjectKey id, const std::string &value, std::string *error = nullptr);
// The write of a settings page: the file is created when it is missing ("FILE cannot be written:
// REASON" in *error when it cannot be).
bool WriteSettingsKeyCreating(const std::string &file, ProjectKey id, const std::string &value,
                              std::string *error = nullptr);
// The 1-based line of the key in a settings file, 0 when it has none.
int SettingsKeyLine(const std::string &file, ProjectKey id);
// The read without a result: a file that cannot be opened (or is malformed) leaves `value` as it
// was; otherwise it holds the value or "" when the key is missing.
void ReadSettingsKeyEx(const std::string &file, ProjectKey id, std::string &value);

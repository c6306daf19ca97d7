/*
 * Answers the host's capability and enumeration calls: takes names, paths and options from the
 * host's records into the driver context, initialises it, and after a confirmed options dialog
 * writes the options back as text. FieldText bounds the texts read from the records, and the two
 * dispatchers at the end route each code to its handler. The options dialogs and the hand-over
 * share one order: fill the context, bind the session, run Init, and stop if initFailed is set.
 */
#include "host/capability.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "chipdb/file_utils.h"
#include "context/project_settings.h"
#include "context/ui_link.h"
#include "host/debug_output.h"
#include "paths.h"

namespace {

constexpr const char *kToolIdeProject = "Target 1.lmproj";
// Texts the slot record's pointers name are read up to this many characters.
constexpr size_t kSlotTextLimit = RQ36_CAP_OPTIONS_MIN;

std::string SlotText(const RQ36CapabilityRecord &record, int slot) {
    const char *text = record.slot[slot];
    return text ? FieldText(text, kSlotTextLimit) : std::string();
}

// The host's IDE block fields the capability calls take for the driver context.
void TakeIdeBlock(DriverSession &s, RQ36IdeBlock *ide) {
    CJorvInfo &ctx = s.ctx;
    // The block itself is kept, not a copy: uninitialisation later writes the target options into
    // it, so the host must keep it alive until then.
    s.link.ideBlock = ide;
    ctx.Selection().name = FieldText(ide->device, sizeof ide->device);
}

void TakeProjectTexts(DriverSession &s, RQ36IdeBlock *ide) {
    CJorvInfo &ctx = s.ctx;
    // projectBase is an array inside the block, while projectPath is a pointer that may be null
    // and is read up to its own limit. Folder and project name are both taken from the normalised
    // base, so it has to be set first.
    ctx.Project().m_strProjectBase =
        platform::NormalizeSeparators(FieldText(ide->projectBase, sizeof ide->projectBase));
    const std::string projectPath =
        ide->projectPath ? platform::NormalizeSeparators(FieldText(ide->projectPath, kSlotTextLimit)) : "";
    ctx.Files().projectFolder = platform::DirName(ctx.Project().m_strProjectBase);
    ctx.Host().ideStrings.prjname = platform::BaseName(ctx.Project().m_strProjectBase);
    ctx.Host().ideStrings.pjPath = projectPath;
    ctx.Host().ideStrings.AppName = ctx.Project().m_strProjectBase;
    ctx.Host().ideStrings.FncFile = FieldText(ide->secondProjectPath, sizeof ide->secondProjectPath);
}

// The settings sheet without a window: confirmed unchanged, as its OK step does it.
uint32_t ConfirmSettingsUnchanged(CJorvInfo &ctx) {
    ctx.CheckChoiceNotes(*ctx.Selection().chip);
    ctx.FlushProjectState();
    return 1;
}

// Codes 1 and 110: the options dialogs, confirmed unchanged while no dialog library is loaded.
uint32_t OptionsDialog(DriverSession &s, uint32_t code, RQ36CapabilityRecord *record) {
    CJorvInfo &ctx = s.ctx;
    if (!record) {
        ctx.ShowMessage("DllLm3Cap " + std::to_string(code) + ": the host gave no parameter record");
        return 0;
    }
    const std::string toolPath = SlotText(*record, RQ36_CAP_SLOT_TOOL_PATH);
    // An empty tool path keeps the driver path already known, though pathLm3 takes the slot's text
    // either way.
    if (!toolPath.empty()) ctx.Host().driverPath = toolPath;
    ctx.Host().ideStrings.pathLm3 = toolPath;
    // The settings sheet keeps a project that ProjectLookup has found; the options code takes the
    // slot's project every time.
    if (code == RQ36_CAP_OPTIONS || ctx.Project().m_strIdeProjectFile.empty()) {
        ctx.Project().m_strIdeProject = SlotText(*record, RQ36_CAP_SLOT_PROJECT);
        ctx.Project().m_strProjectName = ctx.Project().m_strIdeProject;
    }
    if (code == RQ36_CAP_SETTINGS_SHEET) ctx.Host().settingsEntry = true;
    s.Bind();
    ctx.Init();
    if (ctx.Host().initFailed) return 0;
    std::string notice;
    const RQ36_UI_TABLE *dialogs = s.ui ? s.ui->Table(notice) : nullptr;
    // A notice ends the call even if a table came with it; a null table without a notice means the
    // settings are confirmed unchanged.
    if (!notice.empty()) {
        ctx.ShowMessage(notice);
        return 0;
    }
    if (code == RQ36_CAP_SETTINGS_SHEET)
        return dialogs ? dialogs->RunSettingsSheet(&ctx) == kDialogOk : ConfirmSettingsUnchanged(ctx);
    RQ36TargetOptions &options = ctx.Host().targetOptions;
    ParseTargetOptions(options, SlotText(*record, RQ36_CAP_SLOT_OPTIONS));
    uint32_t result = 0;
    if (!dialogs) {
        result = ConfirmSettingsUnchanged(ctx);
    } else if (dialogs->RunSelectModeDialog(&ctx) == kSelectModeTargetSetup) {
        // The dialog edits int copies, so a cancel leaves the options as parsed.
        int port = static_cast<int>(options.port), baud = static_cast<int>(options.baud),
            flags = static_cast<int>(options.flags);
        result = dialogs->RunTargetSetupDialog(&ctx, &port, &baud, &flags) == kDialogOk;
        if (result) options = {static_cast<uint32_t>(port), static_cast<uint32_t>(baud), static_cast<uint32_t>(flags)};
    } else {
        result = dialogs->RunSettingsSheet(&ctx) == kDialogOk;
    }
    // Written only after a confirmation. The host's buffer must have room for RQ36_CAP_OPTIONS_MIN
    // characters, the size given to snprintf.
    if (char *text = record->slot[RQ36_CAP_SLOT_OPTIONS]; text && result)
        std::snprintf(text, RQ36_CAP_OPTIONS_MIN, "%s", FormatTargetOptions(options).c_str());
    return result;
}

// Code 109: the IDE project around the host's project file.
uint32_t ProjectLookup(DriverSession &s, RQ36IdeBlock *ide) {
    CJorvInfo &ctx = s.ctx;
    if (!ide) {
        ctx.ShowMessage("DllLm3Cap 109: the host gave no IDE block");
        return 0;
    }
    TakeIdeBlock(s, ide);
    TakeProjectTexts(s, ide);
    const std::string projectFile = ctx.Host().ideStrings.pjPath;
    if (ctx.Host().m_bToolHost) {
        ctx.Project().m_strIdeProject = projectFile + "/" + kToolIdeProject;
        return 0;
    }
    // The name made from the project path is tried first, then the one from FncFile. A hit stores
    // the project without its extension and the file with it. With no hit, m_strIdeProject keeps
    // the second candidate, extension included, and m_strIdeProjectFile is not changed.
    const std::string candidates[] = {WithoutExtension(projectFile) + kIdeProjectExtension,
                                      WithoutExtension(ctx.Host().ideStrings.FncFile) + kIdeProjectExtension};
    for (const std::string &candidate : candidates) {
        ctx.Project().m_strIdeProject = candidate;
        if (FileExists(candidate)) {
            ctx.Project().m_strIdeProject = WithoutExtension(candidate);
            ctx.Project().m_strIdeProjectFile = candidate;
            return 0;
        }
    }
    return 0;
}

} // namespace

std::string FieldText(const char *field, size_t size) {
    if (!field) return std::string();
    // strnlen stops at the field's end, so a text that fills the field with no terminating zero is
    // taken whole.
    return std::string(field, strnlen(field, size));
}

// Each option starts from its default and is replaced only by a number: "-S3 -B9600" gives port 3,
// baud 9600 and the default flags, and "-Bx" leaves the baud alone. Unknown letters are skipped,
// and a repeated option takes its last value.
void ParseTargetOptions(RQ36TargetOptions &options, const std::string &text) {
    options = {RQ36_DEFAULT_PORT, RQ36_DEFAULT_BAUD, RQ36_DEFAULT_FLAGS};
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '-') continue;
        uint32_t *field = text[i + 1] == 'S'   ? &options.port
                          : text[i + 1] == 'B' ? &options.baud
                          : text[i + 1] == 'O' ? &options.flags
                                               : nullptr;
        if (!field) continue;
        const char *start = text.c_str() + i + 2;
        char *end = nullptr;
        long value = std::strtol(start, &end, 10);
        if (end != start) *field = static_cast<uint32_t>(value);
    }
}

std::string FormatTargetOptions(const RQ36TargetOptions &options) {
    char text[64];
    std::snprintf(text, sizeof text, RQ36_OPTIONS_FORMAT, static_cast<int>(options.port),
                  static_cast<int>(options.baud), static_cast<int>(options.flags));
    return text;
}

int LoadProjectViewFlags(CJorvInfo &ctx, const std::string &file) {
    // Opened just to test that the file can be read; the settings functions take its name.
    FILE *f = std::fopen(file.c_str(), "r");
    if (!f) return -1;
    std::fclose(f);
    std::string lcd;
    ReadSettingsKey(file, ProjectKey::LcdView, lcd);
    // An empty LCD entry is filled in from the current flag, any other sets the flag: "2" is on,
    // "0" or "no" is off. The ApNote flag below is on only when its text begins with 1.
    if (lcd.empty())
        WriteSettingsKey(file, ProjectKey::LcdView, ctx.Project().m_bLcdView ? "1" : "0");
    else
        ctx.Project().m_bLcdView = std::atoi(lcd.c_str()) != 0;
    std::string ap;
    if (ReadSettingsKey(file, ProjectKey::ApNote, ap)) ctx.Project().m_bApNote = !ap.empty() && ap[0] == '1';
    return 0;
}

uint32_t DllLm3CapCall(DriverSession &s, uint32_t code, void *record) {
    switch (code) {
    case RQ36_CAP_OPTIONS:
    case RQ36_CAP_SETTINGS_SHEET: return OptionsDialog(s, code, static_cast<RQ36CapabilityRecord *>(record));
    case RQ36_CAP_IDE_BLOCK:
    case RQ36_CAP_IDE_BLOCK_ONE:
        if (record) TakeIdeBlock(s, static_cast<RQ36IdeBlock *>(record));
        // The answer depends on the code alone, so a null record still gets it.
        return code == RQ36_CAP_IDE_BLOCK ? RQ36_DEVICE_FAMILY_8051 : 1;
    case RQ36_CAP_PROJECT_LOOKUP: return ProjectLookup(s, static_cast<RQ36IdeBlock *>(record));
    case RQ36_CAP_TOOL_HOST: s.ctx.Host().m_bToolHost = true; return 0;
    }
    return 0;
}

uint32_t EnumLm351Call(DriverSession &s, void *block, uint32_t code) {
    CJorvInfo &ctx = s.ctx;
    if (code == RQ36_ENUM_TOOL_HOST) {
        ctx.Host().m_bToolHost = true;
        return 0;
    }
    if (code != RQ36_ENUM_HAND_OVER) return 0;
    auto *ide = static_cast<RQ36IdeBlock *>(block);
    if (!ide) {
        ctx.ShowMessage("EnumLm351 2: the host gave no IDE block");
        ctx.Host().initFailed = true;
        return RQ36_DEVICE_FAMILY_8051;
    }
    TakeIdeBlock(s, ide);
    const std::string driverPath = FieldText(ide->driverPath, sizeof ide->driverPath);
    TakeProjectTexts(s, ide);
    DebugOutput("%s ****EnumLm351\n%s\n", ctx.Project().m_strProjectBase.c_str(), driverPath.c_str());
    ctx.SendIdeText(" ****EnumLm351\n");
    if (!driverPath.empty()) ctx.Host().driverPath = platform::NormalizeSeparators(driverPath);
    ctx.Project().m_strIdeProject = ctx.Project().m_strProjectBase;
    s.Bind();
    ctx.Host().settingsEntry = false;
    ctx.Init();
    // The family is returned either way: a failed Init shows only in initFailed, and the view
    // flags and target options are then not loaded.
    if (ctx.Host().initFailed) return RQ36_DEVICE_FAMILY_8051;
    LoadProjectViewFlags(ctx, ctx.ProjectStateFile());
    ParseTargetOptions(s.ctx.Host().targetOptions, FieldText(ide->targetOptions, sizeof ide->targetOptions));
    return RQ36_DEVICE_FAMILY_8051;
}

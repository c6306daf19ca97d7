// ApplyControl: the placement and conflict checks, then the effect of each control by id.
#include "controls/controls.h"

#include <cstring>

#include "base/arena.h"
#include "base/diagnostics.h"
#include "base/listing.h"
#include "base/records.h"
#include "base/run_info.h"
#include "controls/control_scanner.h"
#include "omf2_format.h"

// Holds the DEFINE entries back to back: a name and its NUL, followed, when a value was given, by
// the byte 0x80, the value and another NUL. DefineAreaUsed is the offset of the next entry.
char DefineArea[kDefineAreaSize];
size_t DefineAreaUsed = 0;
std::vector<const char *> IncludeDirs;
std::string RegFileName;

namespace {

// Settings that SAVE pushes and RESTORE pops.
struct SavedSettings {
    FunctionSettings function;
    uint8_t list, registerBank;
    uint32_t hold0, hold1;
    uint8_t lines, noCCode;
};
SavedSettings SaveStack[kSaveStackDepth];
// Number of settings saved, and so also the index of the next free entry.
int SaveDepth = 0;

// The rest of a #pragma line is ignored after a warning.
int IgnoreLine() {
    // The flag and the returned 1 say the same thing by two routes: ParseControlLine stops on
    // either, so a handler without a return value can still end the line.
    LineIgnored = true;
    return 1;
}

// A control that the invocation may not repeat, or a #pragma that may not respecify it.
int Respecified() {
    if (PragmaFlag) {
        ReportWarning(245, "#pragma respecifies primary control, ignored", 0);
        return IgnoreLine();
    }
    ControlFatal(CE_RESPECIFIED);
}

// An unknown word inside a control's argument.
int UnknownWord(const char *word) {
    // The warning names the word, unlike the one FindControl gives for an unknown control.
    if (PragmaFlag) {
        ReportNameWarning(245, word, "unknown #pragma, line ignored", 0);
        return IgnoreLine();
    }
    ControlFatal(CE_UNKNOWN_CONTROL);
}

bool WordIs(const char *w) { return std::strcmp(CurWord, w) == 0; }

const char *PoolCopy(const std::string &text) {
    // The copy lives in the arena, so the pointer outlasts the temporary string it was made from.
    char *copy = static_cast<char *>(ArenaAlloc(text.size() + 1, POOL_MODULE));
    std::memcpy(copy, text.data(), text.size());
    return copy;
}

// Accepts a level, a word or both, as in OPTIMIZE(8), OPTIMIZE(SIZE) or OPTIMIZE(8,SPEED). The
// outcome goes to `result`, which stays 0 unless the line is to be ignored.
void ApplyOptimize(int &result) {
    if (PragmaFlag && InFunctionBody) {
        ReportWarning(245, "#pragma optimize: line ignored within function", 0);
        result = IgnoreLine();
        return;
    }
    RequireOpenParen();
    ScanWord(false);
    // Both words begin with S and no number does, so the first letter decides which form this is.
    // Another word goes to ParseNumber and fails there as a bad digit.
    bool wordFirst = CurWord[0] == 'S';
    if (!wordFirst) {
        unsigned long level = ParseNumber();
        if (level > 11) ControlFatal(CE_OUT_OF_RANGE);
        Opt.optimizeLevel = static_cast<uint8_t>(level);
        if (Terminator != ',') {
            RequireCloseParen();
            return;
        }
        ScanWord(false);
    }
    if (WordIs("SPEED"))
        Opt.optimizeSpeed = 1;
    else if (WordIs("SIZE"))
        Opt.optimizeSpeed = 0;
    else {
        result = UnknownWord(CurWord);
        return;
    }
    RequireCloseParen();
}

// Packs each name and value into DefineArea. DEFINE(A=1,B) stores A, 0, 0x80, 1, 0, B, 0, seven
// bytes in all.
void ApplyDefine() {
    RequireOpenParen();
    // Keeps ScanWord from upper-casing the names. It has to be cleared again before the function
    // returns, or later control words would keep their case and miss their upper-case comparisons.
    DefineReading = true;
    for (;;) {
        ScanWord(false);
        CheckIdentifier(CurWord[0]);
        std::string entry(CurWord, static_cast<size_t>(CurWordLen));
        entry += '\0';
        bool more;
        if (Terminator == '=') {
            // The value is read as a list item, so blanks and bracketed commas survive: F=(1,2) is
            // one value.
            std::string value = ReadListItem(more);
            // The marker separates "A=", which has an empty value, from a plain "A", which has
            // none.
            entry += '\x80';
            entry += value;
            entry += '\0';
        } else {
            more = Terminator == ',';
        }
        // The whole entry is checked before anything is copied, so the area never holds part of
        // one.
        if (DefineAreaUsed + entry.size() > kDefineAreaSize) FatalNoMemory();
        std::memcpy(DefineArea + DefineAreaUsed, entry.data(), entry.size());
        DefineAreaUsed += entry.size();
        if (!more) break;
    }
    DefineReading = false;
    RequireCloseParen();
}

void ApplyMod517() {
    // Starts with both low bits set; NODP8 clears bit 0 and NOAU bit 1. MOD517(NOAU) therefore
    // gives 1, and MOD517 without an argument keeps 3.
    Opt.dptrVariant = 3;
    if (Terminator != '(') return;
    do {
        ScanWord(false);
        if (WordIs("NODP8"))
            Opt.dptrVariant &= static_cast<uint8_t>(~1u);
        else if (WordIs("NOAU"))
            Opt.dptrVariant &= static_cast<uint8_t>(~2u);
        else
            ControlFatal(CE_UNKNOWN_CONTROL);
    } while (Terminator == ',');
    RequireCloseParen();
}

// SMALL, COMPACT, LARGE and HUGE choose romModel, while D512K and D16M set contiguousRom and leave
// romModel alone. HUGE needs tamskX and the last two exclude it, so tamskX must be settled before
// this control is read.
int ApplyRom() {
    RequireOpenParen();
    ScanWord(false);
    if (WordIs("SMALL"))
        Opt.romModel = 2;
    else if (WordIs("COMPACT"))
        Opt.romModel = 1;
    else if (WordIs("LARGE"))
        Opt.romModel = 0;
    else if (WordIs("HUGE")) {
        if (!Opt.tamskX) ControlFatal(CE_INCOMPATIBLE);
        Opt.romModel = 3;
    } else if (WordIs("D512K") || WordIs("D16M")) {
        if (Opt.tamskX) ControlFatal(CE_INCOMPATIBLE);
        Opt.contiguousRom = WordIs("D512K") ? ROM_D512K : ROM_D16M;
        Opt.varBanking = 1;
    } else {
        ControlFatal(CE_UNKNOWN_CONTROL);
    }
    RequireCloseParen();
    // Tests the setting, not the word, so it also holds when contiguousRom was set by an earlier
    // ROM control.
    if (Opt.contiguousRom) Opt.extObject = 1;
    // A mode2 already in force overrides the word just read. CTL_MODE2 and CTL_MODE2PP clear
    // romModel too, so the result does not depend on which control comes first.
    if (Opt.mode2) Opt.romModel = 0;
    return 0;
}

void ApplyHold() {
    RequireOpenParen();
    // Limits not given become 0, not their former value: HOLD(4,8) stores 4, 8 and 0.
    uint32_t limits[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        ScanWord(false);
        limits[i] = static_cast<uint32_t>(ParseNumber());
        if (Terminator != ',') break;
    }
    // After a third number a comma is still the terminator if a fourth follows, and this check
    // rejects it. Opt.hold is written only once the whole argument has passed.
    RequireCloseParen();
    std::memcpy(Opt.hold, limits, sizeof limits);
}

void ApplyIncDir() {
    RequireOpenParen();
    bool more = true;
    while (more) {
        std::string folder = ReadListItem(more);
        if (PragmaFlag || folder.empty()) continue;
        // Checked before the push, so exactly kMaxIncludeDirs folders are accepted.
        if (IncludeDirs.size() >= kMaxIncludeDirs) ControlFatal(CE_OUT_OF_RANGE);
        IncludeDirs.push_back(PoolCopy(folder));
    }
    RequireCloseParen();
}

int ApplyString() {
    RequireOpenParen();
    ScanWord(false);
    uint8_t placement;
    if (WordIs("CODE"))
        placement = 0;
    else if (WordIs("FAR"))
        placement = 1;
    else if (WordIs("XDATA"))
        placement = 2;
    else
        ControlFatal(CE_UNKNOWN_CONTROL);
    RequireCloseParen();
    // Placement outside code needs tamskX or extObject, and a control that sets extObject, such as
    // OMF251, must already have been applied. CODE is accepted regardless.
    if (placement != 0 && !Opt.tamskX && !Opt.extObject) ControlFatal(CE_INCOMPATIBLE);
    Opt.stringPlacement = placement;
    return 0;
}

// Reads class=name, where the class must be one of the omf2 table and the name must start like an
// identifier. The index found in that table is also the index into UserClassNames.
int ApplyUserClass() {
    RequireOpenParen();
    ScanWord(false);
    int cls = -1;
    for (int i = 0; i < kUserClassCount; ++i)
        if (CurWord == omf2::kRenamedClasses[i].name) cls = i;
    // A known class without '=' after it is treated like an unknown word.
    if (cls < 0 || Terminator != '=') return UnknownWord(CurWord);
    ScanWord(false);
    CheckIdentifier(CurWord[0]);
    std::string name(CurWord, static_cast<size_t>(CurWordLen));
    RequireCloseParen();
    if (UserClassNames[cls]) {
        if (PragmaFlag) {
            ReportWarning(245, "userclass redefinition, #pragma line ignored", 0);
            return IgnoreLine();
        }
        ControlFatal(CE_UNKNOWN_CONTROL);
    }
    UserClassNames[cls] = PoolCopy(name);
    return 0;
}

void ApplyName() {
    RequireOpenParen();
    ScanWord(false);
    CheckIdentifier(CurWord[0]);
    std::string name(CurWord, static_cast<size_t>(CurWordLen));
    RequireCloseParen();
    // Longer names are cut to 40 characters without a report; shorter ones are kept whole.
    ModuleName = name.substr(0, 40);
}

// SAVE and RESTORE nest as a stack. A SAVE on a full stack or a RESTORE on an empty one reports an
// error and changes neither the stack nor the settings.
void ApplySaveRestore(bool save) {
    if (save) {
        if (SaveDepth >= kSaveStackDepth) {
            ReportError(263, "save/restore: stack overflow/underflow");
            return;
        }
        // The values are matched to SavedSettings by position, so a new field must be added at the
        // same place in both, and restored below.
        SaveStack[SaveDepth++] = {
            FunctionSettingsInForce(), Opt.list, Opt.registerBank, Opt.hold[0], Opt.hold[1], Opt.lines, Opt.noCCode};
        return;
    }
    if (SaveDepth == 0) {
        ReportError(263, "save/restore: stack overflow/underflow");
        return;
    }
    // The reference stays good after the pop, because the entry is overwritten only by a later
    // SAVE.
    const SavedSettings &s = SaveStack[--SaveDepth];
    PutInForce(s.function);
    Opt.list = s.list;
    Opt.registerBank = s.registerBank;
    Opt.hold[0] = s.hold0;
    Opt.hold[1] = s.hold1;
    Opt.lines = s.lines;
    Opt.noCCode = s.noCCode;
}

// ASM and ENDASM must alternate and do not nest: an ASM inside an open block, or an ENDASM outside
// one, gives a warning and leaves the state as it was. SRC has to be in force first.
void ApplyAsmBlock(bool open) {
    if (!Opt.src) {
        ReportError(272, "'asm/endasm' requires src-control to be active");
        return;
    }
    if (Opt.asmBlock == (open ? 1 : 0)) {
        ReportWarning(271, "misplaced 'asm/endasm' control", 0);
        return;
    }
    Opt.asmBlock = open ? 1 : 0;
}

// The effect of a control that is more than a switch (ControlRow::setting); returns non-zero when the rest of the line is to be ignored.
int Effect(int id) {
    // Stays 0 for all controls but those whose helper can give up on the line: OPTIMIZE, ROM,
    // STRING and USERCLASS.
    int result = 0;
    switch (id) {
    case CTL_OBJECT:
        ObjectName = ReadFileArg();
        Opt.objectFile = 1;
        break;
    case CTL_OPTIMIZE: ApplyOptimize(result); break;
    case CTL_PAGEWIDTH: Opt.pageWidth = static_cast<uint8_t>(RangedNumberArg(72, 132)); break;
    case CTL_EJECT:
        CheckGeneralControl();
        EjectRequest = true;
        break;
    case CTL_PRINT:
        Opt.print = 1;
        ListingName = OptionalFileArg(ListingName);
        break;
    // Stored as one more than the number given, so PAGELENGTH(60) puts 61 in the field; the
    // largest, 32761, still fits 16 bits.
    case CTL_PAGELENGTH: Opt.pageLength = static_cast<uint16_t>(RangedNumberArg(18, 32760) + 1); break;
    case CTL_DEFINE: ApplyDefine(); break;
    case CTL_SMALL:
    case CTL_COMPACT:
    case CTL_LARGE:
        // The model comes from the control's id, so the ids of SMALL, COMPACT and LARGE must keep
        // their values and order. modelNumber is the same model counted one higher.
        Opt.memoryModel = Opt.currentModel = static_cast<uint8_t>(id - 18);
        Opt.modelNumber = static_cast<uint8_t>(id - 17);
        break;
    case CTL_PREPRINT:
        Opt.prePrint = 1;
        PreprintName = OptionalFileArg(PreprintName);
        break;
    case CTL_REGISTERBANK:
        Opt.registerBank = static_cast<uint8_t>(RangedNumberArg(0, 3));
        // ApplyControl set this flag just before the call. Clearing it keeps this control from
        // counting as given in later conflict checks, so it can be used again; the other cases
        // that clear it do so to the same effect.
        ControlGiven[id] = false;
        break;
    case CTL_INTVECTOR: {
        Opt.intVectors = 1;
        // Without an argument the base is 0. The check below keeps a larger number from being cut
        // to 16 bits.
        unsigned long base = OptionalNumberArg();
        if (base > 0xFFFF) ControlFatal(CE_OUT_OF_RANGE);
        Opt.intVectorBase = static_cast<uint16_t>(base);
        break;
    }
    case CTL_MOD517:
        ApplyMod517();
        ControlGiven[id] = false;
        break;
    case CTL_NOMOD517:
        Opt.dptrVariant = 0;
        ControlGiven[id] = false;
        break;
    case CTL_ROM: result = ApplyRom(); break;
    case CTL_AREGS:
        Opt.aregs = 1;
        ControlGiven[id] = false;
        break;
    case CTL_NOAREGS:
        Opt.aregs = 0;
        ControlGiven[id] = false;
        break;
    case CTL_REGPARMS:
        Opt.regparms = 1;
        ControlGiven[id] = false;
        break;
    case CTL_NOREGPARMS:
        Opt.regparms = 0;
        ControlGiven[id] = false;
        break;
    case CTL_DISABLE:
        CheckGeneralControl();
        Opt.disable = 1;
        ControlGiven[id] = false;
        break;
    case CTL_SAVE:
        CheckGeneralControl();
        ApplySaveRestore(true);
        ControlGiven[id] = false;
        break;
    case CTL_RESTORE:
        CheckGeneralControl();
        ApplySaveRestore(false);
        ControlGiven[id] = false;
        break;
    case CTL_MODAMD:
        // Here the argument is required, unlike for MOD517: there is no default variant.
        RequireOpenParen();
        ScanWord(false);
        if (WordIs("DP2"))
            Opt.dptrVariant = 4;
        else if (WordIs("DP8"))
            Opt.dptrVariant = 5;
        else
            ControlFatal(CE_UNKNOWN_CONTROL);
        RequireCloseParen();
        Opt.dptrVariantGiven = true;
        ControlGiven[id] = false;
        break;
    case CTL_NOMODAMD:
        Opt.dptrVariant = 0;
        ControlGiven[id] = false;
        break;
    case CTL_INTERVAL: Opt.interval = static_cast<uint8_t>(RangedNumberArg(3, 64)); break;
    case CTL_SRC:
        Opt.src = 1;
        Opt.debug = 0;
        Opt.objectFile = 0;
        Opt.objectAdvanced = 0;
        // Without a parenthesis the name already set is kept, as for PRINT and PREPRINT.
        SrcName = OptionalFileArg(SrcName);
        break;
    case CTL_INTPROMOTE:
        Opt.intPromote = 1;
        ControlGiven[id] = false;
        break;
    case CTL_NOINTPROMOTE:
        Opt.intPromote = 0;
        ControlGiven[id] = false;
        break;
    case CTL_ASM:
        CheckGeneralControl();
        ApplyAsmBlock(true);
        ControlGiven[id] = false;
        break;
    case CTL_ENDASM:
        CheckGeneralControl();
        ApplyAsmBlock(false);
        ControlGiven[id] = false;
        break;
    case CTL_MAXARGS:
        Opt.maxArgs = static_cast<uint16_t>(RangedNumberArg(0, 65535));
        ControlGiven[id] = false;
        break;
    case CTL_REGFILE: RegFileName = ReadFileArg(); break;
    case CTL_MODDP2:
        // The same variant as MODAMD(DP2) selects.
        Opt.dptrVariant = 4;
        Opt.dptrVariantGiven = true;
        ControlGiven[id] = false;
        break;
    case CTL_NOMODDP2:
        Opt.dptrVariant = 0;
        Opt.dptrVariantGiven = true;
        ControlGiven[id] = false;
        break;
    case CTL_FLOATFUZZY:
        Opt.floatFuzzy = static_cast<uint8_t>(RangedNumberArg(0, 7));
        ControlGiven[id] = false;
        break;
    case CTL_WARNINGLEVEL: Opt.warningLevel = static_cast<uint8_t>(RangedNumberArg(0, 2)); break;
    case CTL_MODSRC:
    case CTL_MODBIN:
        // Also derived from the id, so the ids of MODSRC and MODBIN are tied to the values mode251
        // may take.
        Opt.mode251 = static_cast<uint8_t>(id - 62);
        // The 251 parameter form is only a default here: an earlier PARM51 or PARM251 is
        // respected, and a later one still replaces it.
        if (!Opt.paramFormGiven) Opt.parm251 = 1;
        break;
    case CTL_CASE:
        Opt.caseSetting = 1;
        Opt.caseGiven = true;
        break;
    case CTL_NOCASE:
        Opt.caseSetting = 0;
        Opt.caseGiven = true;
        break;
    case CTL_MODE2:
        // MODE2 and MODE2PP share one field, with 1 and 2 as their values, so each refuses to
        // start when the other's value is present. Neither goes with tamskX.
        if (Opt.mode2 == 2 || Opt.tamskX) ControlFatal(CE_INCOMPATIBLE);
        Opt.mode2 = 1;
        Opt.romModel = 0;
        break;
    case CTL_PARM251:
        Opt.parm251 = 1;
        Opt.paramFormGiven = true;
        break;
    case CTL_PARM51:
        Opt.parm251 = 0;
        Opt.paramFormGiven = true;
        break;
    case CTL_HOLD: ApplyHold(); break;
    case CTL_INCDIR: ApplyIncDir(); break;
    case CTL_MODA2:
        Opt.modA2 = 1;
        Opt.modA2Given = true;
        break;
    case CTL_NOMODA2:
        Opt.modA2 = 0;
        Opt.modA2Given = true;
        break;
    case CTL_OMF251:
        Opt.extObject = 1;
        // extObject is switched on by several controls; this field records that OMF251 itself was
        // given.
        Opt.omf2Control = 1;
        break;
    case CTL_VARBANKING: {
        unsigned long arg = OptionalNumberArg();
        // The terminator shows whether an argument was read: plain VARBANKING gives 1,
        // VARBANKING(1) gives 2, and any other number is out of range.
        if (Terminator == ')' && arg != 1) ControlFatal(CE_OUT_OF_RANGE);
        Opt.varBanking = Terminator == ')' ? 2 : 1;
        break;
    }
    case CTL_OPTLIMIT: Opt.optLimit = static_cast<uint16_t>(RangedNumberArg(0, 32760)); break;
    case CTL_GD_JUMP:
        Opt.gdJump = static_cast<uint16_t>(RangedNumberArg(0, 65535));
        Opt.gdJumpGiven = true;
        break;
    case CTL_CODEPACK: Opt.codePack = static_cast<uint8_t>(RangedNumberArg(3, 128)); break;
    case CTL_STRING: result = ApplyString(); break;
    case CTL_USERCLASS: result = ApplyUserClass(); break;
    case CTL_LIST:
        Opt.list = 1;
        ControlGiven[id] = false;
        break;
    case CTL_NOLIST:
        Opt.list = 0;
        ControlGiven[id] = false;
        break;
    case CTL_OBJECTADVANCED:
        Opt.objectAdvanced = 1;
        Opt.extObject = 1;
        break;
    case CTL_MOD_MX51P:
        if (!Opt.tamskX) ControlFatal(CE_INCOMPATIBLE);
        // SDATA demands the value 2, so when tamskX is still 1 this control has to come before
        // SDATA on the line.
        Opt.tamskX = 2;
        Opt.extObject = 1;
        break;
    case CTL_TABS: Opt.tabWidth = static_cast<uint8_t>(RangedNumberArg(1, 16)); break;
    case CTL_NAME: ApplyName(); break;
    case CTL_SDATA:
        if (Opt.tamskX != 2) ControlFatal(CE_INCOMPATIBLE);
        Opt.sdata = 1;
        break;
    case CTL_WARNING:
        // The text is simply the next word, without a check for parentheses. Quoted text keeps its
        // blanks and case; unquoted text is upper-cased and ends at the first delimiter.
        ScanWord(false);
        ReportWarning(285, CurWord, 0);
        ControlGiven[id] = false;
        break;
    case CTL_MESSAGE:
        ScanWord(false);
        ReportMessage(286, CurWord);
        ControlGiven[id] = false;
        break;
    case CTL_MODE2PP:
        if (Opt.mode2 == 1 || Opt.tamskX) ControlFatal(CE_INCOMPATIBLE);
        Opt.mode2 = 2;
        // Raises varBanking to at least 1 but keeps a 2 set by VARBANKING(1).
        if (Opt.varBanking < 1) Opt.varBanking = 1;
        Opt.romModel = 0;
        break;
    case CTL_MODC2:
        Opt.modC2 = 1;
        Opt.modC2Given = true;
        break;
    case CTL_NOMODC2:
        Opt.modC2 = 0;
        Opt.modC2Given = true;
        break;
    case CTL_PSOC:
        Opt.psoc = 1;
        // This value lies below the 3 to 64 that INTERVAL accepts, so it can't be requested
        // through that control.
        Opt.interval = 2;
        Opt.intVectors = 0;
        break;
    // A row with neither a setting nor a case here has no effect beyond its given flag.
    default: break;
    }
    return result;
}

} // namespace

// Runs the checks first and changes settings only when they pass. A non-zero result tells
// ParseControlLine to drop the rest of the line.
int ApplyControl(const ControlRow &row) {
    if (row.primary && PragmaFlag && !BeforeFirstToken) {
        ReportError(252, "misplaced primary control, line ignored");
        return IgnoreLine();
    }
    if (row.partner >= kFirstConflictGroup && row.partner <= kLastConflictGroup) {
        for (int other : ConflictGroup(row.partner))
            if (ControlGiven[other]) ControlFatal(CE_RESPECIFIED);
    } else if (row.partner != 0 && ControlGiven[row.partner]) {
        return Respecified();
    }
    // Set after the checks, so that a control naming itself as partner does not clash on first
    // use, and before Effect, which clears it again for repeatable controls.
    ControlGiven[row.id] = true;
    // Plain switches are handled by the table alone: the row names the Opt member and the value to
    // store, and Effect is not called.
    if (row.setting) {
        Opt.*row.setting = row.value;
        return 0;
    }
    return Effect(row.id);
}

// Clears what the controls collected, but neither Opt nor the given flags; the latter are reset by
// ResetControlScanner.
void ResetControls() {
    std::memset(DefineArea, 0, sizeof DefineArea);
    DefineAreaUsed = 0;
    IncludeDirs.clear();
    // Only the pointers are dropped here; the names themselves are in arena memory.
    for (const char *&name : UserClassNames) name = nullptr;
    RegFileName.clear();
    SaveDepth = 0;
}

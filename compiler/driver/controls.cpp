// ApplyControl: the placement and conflict checks, then the effect of each control by id.
#include "driver/controls.h"

#include <cstring>

#include "base/arena.h"
#include "driver/control_scanner.h"
#include "base/diagnostics.h"
#include "driver/invocation.h"
#include "base/listing.h"
#include "base/records.h"

char DefineArea[kDefineAreaSize];
// Offset of the first free byte in DefineArea. Entries are appended back to back, so this is also
// the total length in use.
size_t DefineAreaUsed = 0;
std::vector<const char *> IncludeDirs;
// The position of a key here is the index of its name in UserClassNames, so the order of the two
// arrays must agree.
const char *const UserClassKeys[kUserClassCount] = {"XDATA", "XCONST", "CODE", "CONST", "HDATA", "HCONST", "ECODE"};
// Null means that no name has been given for the class yet; ApplyUserClass relies on this to
// detect a second definition.
const char *UserClassNames[kUserClassCount];
std::string RegFileName;

namespace {

// Settings that SAVE pushes and RESTORE pops.
struct SavedSettings {
    // ApplySaveRestore fills this struct by position, so a field added or moved here must be added
    // or moved in that initializer as well, and copied back in the restore half.
    uint8_t list, regparms, optimizeLevel, optimizeSpeed, aregs, registerBank, parm251;
    uint32_t hold0, hold1;
    uint8_t lines, noCCode;
};
SavedSettings SaveStack[kSaveStackDepth];
// Number of saved entries and also the index of the next free slot, from 0 to kSaveStackDepth.
int SaveDepth = 0;

// The rest of a #pragma line is ignored after a warning.
int IgnoreLine() {
    // The flag and the return value both carry the request: callers pass the 1 up through Effect
    // and ApplyControl as their own result.
    LineIgnored = true;
    return 1;
}

// A control that the invocation may not repeat, or a #pragma that may not respecify it.
int Respecified() {
    if (PragmaFlag) {
        ReportWarning(245, "#pragma respecifies primary control, ignored", 0);
        return IgnoreLine();
    }
    // Nothing is returned after this call, so the code counts on ControlFatal not coming back. The
    // same holds in UnknownWord and ApplyString.
    ControlFatal(CE_RESPECIFIED);
}

// An unknown word inside a control's argument.
int UnknownWord(const char *word) {
    if (PragmaFlag) {
        ReportNameWarning(245, word, "unknown #pragma, line ignored", 0);
        return IgnoreLine();
    }
    ControlFatal(CE_UNKNOWN_CONTROL);
}

// Compares the whole word, with case. CurWord holds just the latest scanned word, so test it
// before the next ScanWord.
bool WordIs(const char *w) { return std::strcmp(CurWord, w) == 0; }

// Copies the characters into the module pool, so the pointer stays usable after the caller's
// temporary string is gone. IncludeDirs and UserClassNames keep such pointers.
const char *PoolCopy(const std::string &text) {
    char *copy = static_cast<char *>(ArenaAlloc(text.size() + 1, POOL_MODULE));
    std::memcpy(copy, text.data(), text.size());
    return copy;
}

// Accepts a level, a level followed by SPEED or SIZE, or just one of these words. OPTIMIZE(9,SIZE)
// sets optimizeLevel to 9, sees the comma, scans SIZE and sets optimizeSpeed to 0. The result is
// touched only when the rest of the line is to be ignored.
void ApplyOptimize(int &result) {
    if (PragmaFlag && InFunctionBody) {
        ReportWarning(245, "#pragma optimize: line ignored within function", 0);
        result = IgnoreLine();
        return;
    }
    RequireOpenParen();
    ScanWord(false);
    // A leading S is enough to tell the word form from the number form; a word starting with
    // anything else goes to ParseNumber.
    bool wordFirst = CurWord[0] == 'S';
    if (!wordFirst) {
        unsigned long level = ParseNumber();
        // Levels run from 0 to 11. The test comes before the cast to eight bits, where 256 would
        // turn into 0 and pass.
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
        // A level in front of the comma has already been stored by now, and it stays in force even
        // though the line is ignored.
        result = UnknownWord(CurWord);
        return;
    }
    RequireCloseParen();
}

// Appends one entry for each name in the list. DEFINE(A,B=1) adds A NUL, then B NUL 0x80 1 NUL, so
// DefineAreaUsed grows by 2 and then by 5 bytes.
void ApplyDefine() {
    RequireOpenParen();
    // Set for as long as names and values are being scanned, and cleared before the closing
    // parenthesis is checked.
    DefineReading = true;
    for (;;) {
        ScanWord(false);
        CheckIdentifier(CurWord[0]);
        std::string entry(CurWord, static_cast<size_t>(CurWordLen));
        entry += '\0';
        bool more;
        if (Terminator == '=') {
            // After a value, ReadListItem tells whether another item follows. For a name without a
            // value the terminator tells it, hence the two ways of setting the loop flag.
            std::string value = ReadListItem(more);
            entry += '\x80';
            entry += value;
            entry += '\0';
        } else {
            more = Terminator == ',';
        }
        // The entry is built completely and measured before it is copied, so the area never holds
        // half an entry. Filling it to exactly 1024 bytes is still allowed.
        if (DefineAreaUsed + entry.size() > kDefineAreaSize) FatalNoMemory();
        std::memcpy(DefineArea + DefineAreaUsed, entry.data(), entry.size());
        DefineAreaUsed += entry.size();
        if (!more) break;
    }
    DefineReading = false;
    RequireCloseParen();
}

// Starts with both bits set and lets each argument clear one. MOD517 alone gives 3, MOD517(NOAU)
// gives 1, MOD517(NODP8) gives 2, and both words together give 0.
void ApplyMod517() {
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

// HUGE needs the extended variant, while D512K and D16M are refused there. The last two leave
// romModel alone and set contiguousRom and varBanking instead.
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
        Opt.contiguousRom = WordIs("D512K") ? 1 : 2;
        Opt.varBanking = 1;
    } else {
        ControlFatal(CE_UNKNOWN_CONTROL);
    }
    RequireCloseParen();
    // Tests the stored setting and not the word just read, so a later ROM(SMALL) still turns
    // extObject on if D512K or D16M came earlier.
    if (Opt.contiguousRom) Opt.extObject = 1;
    // MODE2 and MODE2PP fix romModel at 0. They set it themselves when they come after ROM; this
    // line covers the opposite order.
    if (Opt.mode2) Opt.romModel = 0;
    return 0;
}

void ApplyHold() {
    RequireOpenParen();
    // Limits left out count as 0: HOLD(10,20) stores 10, 20 and 0. Opt.hold is written only after
    // the closing parenthesis has been checked.
    uint32_t limits[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        ScanWord(false);
        limits[i] = static_cast<uint32_t>(ParseNumber());
        if (Terminator != ',') break;
    }
    RequireCloseParen();
    std::memcpy(Opt.hold, limits, sizeof limits);
}

void ApplyIncDir() {
    RequireOpenParen();
    bool more = true;
    while (more) {
        std::string folder = ReadListItem(more);
        if (PragmaFlag || folder.empty()) continue;
        if (IncludeDirs.size() >= kMaxIncludeDirs) ControlFatal(CE_OUT_OF_RANGE);
        IncludeDirs.push_back(PoolCopy(folder));
    }
    RequireCloseParen();
}

int ApplyString() {
    RequireOpenParen();
    ScanWord(false);
    // Held locally until the parenthesis and the compatibility test are passed, so a refused
    // placement does not reach Opt.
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
    // FAR and XDATA need the extended variant or extObject. The test sees only what is set so far,
    // so OMF251 has to stand before STRING(FAR) on the line.
    if (placement != 0 && !Opt.tamskX && !Opt.extObject) ControlFatal(CE_INCOMPATIBLE);
    Opt.stringPlacement = placement;
    return 0;
}

// Reads a class key, an equals sign and a name, as in USERCLASS(XDATA=MYDATA), which stores the
// name at index 0.
int ApplyUserClass() {
    RequireOpenParen();
    ScanWord(false);
    int cls = -1;
    for (int i = 0; i < kUserClassCount; ++i)
        if (WordIs(UserClassKeys[i])) cls = i;
    // A key that is not in UserClassKeys and a key without an equals sign are treated alike, as an
    // unknown word.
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
    // Longer names are cut without a message: of a name with 45 characters the first 40 are kept.
    ModuleName = name.substr(0, 40);
}

// SAVE pushes a copy of the settings and RESTORE puts the latest copy back. A ninth nested SAVE,
// or a RESTORE with nothing saved, reports error 263 and changes neither the stack nor the
// settings.
void ApplySaveRestore(bool save) {
    if (save) {
        if (SaveDepth >= kSaveStackDepth) {
            ReportError(263, "save/restore: stack overflow/underflow");
            return;
        }
        // The values are matched to the fields of SavedSettings by position alone; two swapped
        // entries of the same type would compile and restore the wrong settings.
        SaveStack[SaveDepth++] = {Opt.list,         Opt.regparms, Opt.optimizeLevel, Opt.optimizeSpeed,
                                  Opt.aregs,        Opt.registerBank, Opt.parm251,   Opt.hold[0],
                                  Opt.hold[1],      Opt.lines,    Opt.noCCode};
        return;
    }
    if (SaveDepth == 0) {
        ReportError(263, "save/restore: stack overflow/underflow");
        return;
    }
    // The popped slot keeps its contents until the next SAVE overwrites it, so reading it through
    // a reference after lowering SaveDepth works.
    const SavedSettings &s = SaveStack[--SaveDepth];
    Opt.list = s.list;
    Opt.regparms = s.regparms;
    Opt.optimizeLevel = s.optimizeLevel;
    Opt.optimizeSpeed = s.optimizeSpeed;
    Opt.aregs = s.aregs;
    Opt.registerBank = s.registerBank;
    Opt.parm251 = s.parm251;
    Opt.hold[0] = s.hold0;
    Opt.hold[1] = s.hold1;
    Opt.lines = s.lines;
    Opt.noCCode = s.noCCode;
}

void ApplyAsmBlock(bool open) {
    if (!Opt.src) {
        ReportError(272, "'asm/endasm' requires src-control to be active");
        return;
    }
    // True for ASM inside an open block and for ENDASM outside one. Blocks therefore do not nest,
    // and the state stays as it is after the warning.
    if (Opt.asmBlock == (open ? 1 : 0)) {
        ReportWarning(271, "misplaced 'asm/endasm' control", 0);
        return;
    }
    Opt.asmBlock = open ? 1 : 0;
}

// The effect of a control; returns non-zero when the rest of the line is to be ignored.
int Effect(int id) {
    // Ids are the ControlId values written as numbers. ApplyControl has set ControlGiven[id]
    // before coming here; the cases that clear it again make the control count as not given in
    // later conflict checks.
    int result = 0;
    switch (id) {
    case 1: Opt.debug = 1; break;
    case 2: Opt.debug = 0; break;
    case 3: ObjectName = ReadFileArg(); Opt.objectFile = 1; break;
    case 4: Opt.objectFile = 0; break;
    case 5: ApplyOptimize(result); break;
    case 6: Opt.pageWidth = static_cast<uint8_t>(RangedNumberArg(72, 132)); break;
    case 7: CheckGeneralControl(); EjectRequest = true; break;
    case 8: Opt.print = 1; ListingName = OptionalFileArg(ListingName); break;
    case 9: Opt.print = 0; break;
    // Stores one more than the number given, so PAGELENGTH(60) gives 61. The largest value, 32761,
    // still fits the 16-bit field.
    case 10: Opt.cond = 1; break;
    case 11: Opt.cond = 0; break;
    case 12: Opt.listInclude = 1; break;
    case 13: Opt.listInclude = 0; break;
    case 14: Opt.symbols = 1; break;
    case 15: Opt.symbols = 0; break;
    case 16: Opt.pageLength = static_cast<uint16_t>(RangedNumberArg(18, 32760) + 1); break;
    case 17: ApplyDefine(); break;
    case 18: case 19: case 20:
        // The ids are consecutive, so SMALL, COMPACT and LARGE give model 0, 1 and 2, with
        // modelNumber one higher: LARGE is 20 - 18 = 2 and 20 - 17 = 3.
        Opt.memoryModel = Opt.currentModel = static_cast<uint8_t>(id - 18);
        Opt.modelNumber = static_cast<uint8_t>(id - 17);
        break;
    case 21: Opt.prePrint = 1; PreprintName = OptionalFileArg(PreprintName); break;
    case 22: Opt.prePrint = 0; break;
    case 23: Opt.codeListing = 0; break;
    case 24: Opt.codeListing = 1; break;
    case 25: Opt.registerBank = static_cast<uint8_t>(RangedNumberArg(0, 3)); ControlGiven[id] = false; break;
    case 26: Opt.triples = 1; break;
    case 27: Opt.ptree = 1; break;
    case 28: Opt.verbose = 1; break;
    case 29: {
        Opt.intVectors = 1;
        unsigned long base = OptionalNumberArg();
        // Checked before the cast, which would otherwise wrap 0x10000 round to 0.
        if (base > 0xFFFF) ControlFatal(CE_OUT_OF_RANGE);
        Opt.intVectorBase = static_cast<uint16_t>(base);
        break;
    }
    case 30: Opt.intVectors = 0; break;
    case 31: ApplyMod517(); ControlGiven[id] = false; break;
    case 32: Opt.dptrVariant = 0; ControlGiven[id] = false; break;
    case 33: Opt.debugPublics = 1; break;
    case 34: Opt.plainObject = 0; break;
    case 35: result = ApplyRom(); break;
    case 36: Opt.aregs = 1; ControlGiven[id] = false; break;
    case 37: Opt.aregs = 0; ControlGiven[id] = false; break;
    case 38: Opt.regparms = 1; ControlGiven[id] = false; break;
    case 39: Opt.regparms = 0; ControlGiven[id] = false; break;
    case 40: CheckGeneralControl(); Opt.disable = 1; ControlGiven[id] = false; break;
    case 41: CheckGeneralControl(); ApplySaveRestore(true); ControlGiven[id] = false; break;
    case 42: CheckGeneralControl(); ApplySaveRestore(false); ControlGiven[id] = false; break;
    case 43:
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
    case 44: Opt.dptrVariant = 0; ControlGiven[id] = false; break;
    case 45: Opt.extend = 1; break;
    case 46: Opt.extend = 0; break;
    case 47: Opt.interval = static_cast<uint8_t>(RangedNumberArg(3, 64)); break;
    case 48: Opt.eco51 = 1; break;
    case 49:
        // Source output switches debug and object output off at this moment only; a DEBUG or
        // OBJECT that comes later switches its own setting on again.
        Opt.src = 1;
        Opt.debug = 0;
        Opt.objectFile = 0;
        Opt.objectAdvanced = 0;
        SrcName = OptionalFileArg(SrcName);
        break;
    case 50: Opt.intPromote = 1; ControlGiven[id] = false; break;
    case 51: Opt.intPromote = 0; ControlGiven[id] = false; break;
    case 52: CheckGeneralControl(); ApplyAsmBlock(true); ControlGiven[id] = false; break;
    case 53: CheckGeneralControl(); ApplyAsmBlock(false); ControlGiven[id] = false; break;
    case 54: Opt.maxArgs = static_cast<uint16_t>(RangedNumberArg(0, 65535)); ControlGiven[id] = false; break;
    case 55: Opt.amake = 0; break;
    case 56: Opt.amake = 1; break;
    case 57: Opt.orderKept = 1; break;
    case 58: RegFileName = ReadFileArg(); break;
    case 59: Opt.dptrVariant = 4; Opt.dptrVariantGiven = true; ControlGiven[id] = false; break;
    case 60: Opt.dptrVariant = 0; Opt.dptrVariantGiven = true; ControlGiven[id] = false; break;
    case 61: Opt.floatFuzzy = static_cast<uint8_t>(RangedNumberArg(0, 7)); ControlGiven[id] = false; break;
    case 62: Opt.warningLevel = static_cast<uint8_t>(RangedNumberArg(0, 2)); break;
    case 63: case 64:
        // MODSRC gives 1 and MODBIN gives 2. Both also select parm251, unless PARM251 or PARM51
        // was given, so an explicit choice holds whether it stands before or after them.
        Opt.mode251 = static_cast<uint8_t>(id - 62);
        if (!Opt.paramFormGiven) Opt.parm251 = 1;
        break;
    case 65: Opt.caseSetting = 1; Opt.caseGiven = true; break;
    case 66: Opt.caseSetting = 0; Opt.caseGiven = true; break;
    case 67: Opt.intrFrame = 2; break;
    case 68: Opt.intrFrame = 4; break;
    case 69:
        // MODE2 stores 1 and MODE2PP stores 2 in the same field, so each refuses to replace the
        // other. Neither is accepted in the extended variant.
        if (Opt.mode2 == 2 || Opt.tamskX) ControlFatal(CE_INCOMPATIBLE);
        Opt.mode2 = 1;
        Opt.romModel = 0;
        break;
    case 70: Opt.parm251 = 1; Opt.paramFormGiven = true; break;
    case 71: Opt.parm251 = 0; Opt.paramFormGiven = true; break;
    case 72: ApplyHold(); break;
    case 73: Opt.fixDrk = 1; break;
    case 74: ApplyIncDir(); break;
    case 75: Opt.asmParms = 1; break;
    case 76: Opt.asmParms = 0; break;
    case 77: Opt.fixPop = 1; break;
    case 78: Opt.modP2 = 1; break;
    case 79: Opt.modP2 = 0; break;
    case 80: Opt.modA2 = 1; Opt.modA2Given = true; break;
    case 81: Opt.modA2 = 0; Opt.modA2Given = true; break;
    case 82: Opt.chkXch = 1; break;
    case 83: Opt.oneRegBank = 1; break;
    case 84: Opt.gdDebug = 1; break;
    case 85: Opt.browse = 1; break;
    case 86: Opt.gdParms = 1; break;
    case 87: Opt.gdParms = 0; break;
    case 88: Opt.extObject = 1; break;
    case 89: {
        unsigned long arg = OptionalNumberArg();
        // A closing parenthesis as terminator is taken as the sign that an argument was given, and
        // 1 is the only one allowed. VARBANKING alone stores 1 and VARBANKING(1) stores 2.
        if (Terminator == ')' && arg != 1) ControlFatal(CE_OUT_OF_RANGE);
        Opt.varBanking = Terminator == ')' ? 2 : 1;
        break;
    }
    case 90: Opt.returnStack = 1; break;
    case 91: Opt.returnStack = 2; break;
    case 92: Opt.returnStack = 0; break;
    case 93: Opt.optLimit = static_cast<uint16_t>(RangedNumberArg(0, 32760)); break;
    case 94: Opt.gdJump = static_cast<uint16_t>(RangedNumberArg(0, 65535)); break;
    case 95: Opt.acallOpt = 1; break;
    case 96: Opt.codePack = static_cast<uint8_t>(RangedNumberArg(3, 128)); break;
    case 97: result = ApplyString(); break;
    case 98: result = ApplyUserClass(); break;
    case 99: Opt.gdLocSyms = 1; break;
    case 100: Opt.noFixPop = 1; break;
    case 101: Opt.list = 1; ControlGiven[id] = false; break;
    case 102: Opt.list = 0; ControlGiven[id] = false; break;
    case 103: Opt.xcRom = 1; break;
    case 104: Opt.objectAdvanced = 1; Opt.extObject = 1; break;
    case 105: Opt.noPreprocess = 1; break;
    case 106: Opt.lines = 0; break;
    case 107: Opt.lines = 1; break;
    case 108: Opt.modDa = 1; break;
    case 109: Opt.modDa = 0; break;
    case 110: Opt.modAb2 = 1; break;
    case 111:
        if (!Opt.tamskX) ControlFatal(CE_INCOMPATIBLE);
        // Raises the extended variant from 1 to 2. SDATA accepts only 2, so MOD_MX51P must be
        // given before it.
        Opt.tamskX = 2;
        Opt.extObject = 1;
        break;
    case 112: Opt.tabWidth = static_cast<uint8_t>(RangedNumberArg(1, 16)); break;
    case 113: ApplyName(); break;
    case 114:
        if (Opt.tamskX != 2) ControlFatal(CE_INCOMPATIBLE);
        Opt.sdata = 1;
        break;
    case 115: ScanWord(false); ReportWarning(285, CurWord, 0); ControlGiven[id] = false; break;
    case 116: ScanWord(false); ReportMessage(286, CurWord); ControlGiven[id] = false; break;
    case 117:
        if (Opt.mode2 == 1 || Opt.tamskX) ControlFatal(CE_INCOMPATIBLE);
        Opt.mode2 = 2;
        // Raises varBanking to at least 1 but keeps a 2 set by an earlier VARBANKING(1).
        if (Opt.varBanking < 1) Opt.varBanking = 1;
        Opt.romModel = 0;
        break;
    case 118: Opt.enumInt = 1; break;
    case 119: Opt.modH2 = 1; break;
    case 120: Opt.modH2 = 0; break;
    case 121: Opt.modC2 = 1; Opt.modC2Given = true; break;
    case 122: Opt.modC2 = 0; Opt.modC2Given = true; break;
    case 123: Opt.mduF120 = 1; break;
    case 124: Opt.mduF120 = 0; break;
    case 125: Opt.mduR515 = 1; break;
    case 126: Opt.mduR515 = 0; break;
    case 127: Opt.farWarning = 1; break;
    case 128: Opt.stubs = 1; break;
    case 129: Opt.bse = 1; break;
    case 130: Opt.p24 = 1; break;
    // Sets interval to 2, below the 3 that INTERVAL itself accepts. Controls are applied in order,
    // so a later INTERVAL or INTVECTOR replaces these values.
    case 131: Opt.psoc = 1; Opt.interval = 2; Opt.intVectors = 0; break;
    case 132: Opt.rondo = 1; break;
    case 133: Opt.fixXc800 = 1; break;
    case 134: Opt.noCCode = 1; break;
    default: break;
    }
    return result;
}

} // namespace

// Takes the primary mark and the partner from CurrentPrimary and CurrentPartner, which must
// already describe the control with this id when the call is made.
int ApplyControl(int id) {
    if (CurrentPrimary && PragmaFlag && !BeforeFirstToken) {
        ReportError(252, "misplaced primary control, line ignored");
        return IgnoreLine();
    }
    if (CurrentPartner >= 1128 && CurrentPartner <= 1137) {
        for (int other : ConflictGroup(CurrentPartner))
            if (ControlGiven[other]) ControlFatal(CE_RESPECIFIED);
    } else if (CurrentPartner != 0 && ControlGiven[CurrentPartner]) {
        return Respecified();
    }
    // Must come before Effect, because several cases clear the flag again; setting it afterwards
    // would undo that.
    ControlGiven[id] = true;
    return Effect(id);
}

void ResetControls() {
    std::memset(DefineArea, 0, sizeof DefineArea);
    DefineAreaUsed = 0;
    IncludeDirs.clear();
    for (const char *&name : UserClassNames) name = nullptr;
    RegFileName.clear();
    // The saved entries need no clearing, since none can be reached at depth 0. Opt and
    // ControlGiven are not touched by this function.
    SaveDepth = 0;
}

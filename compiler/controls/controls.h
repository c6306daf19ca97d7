// The compiler's vocabulary of controls (CompilerControlTable) and ApplyControl.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Control ids: one per control (its long and short names share it), in table order.
enum ControlId : uint16_t {
    CTL_NONE = 0,
    CTL_DEBUG = 1,
    CTL_NODEBUG = 2,
    CTL_OBJECT = 3,
    CTL_NOOBJECT = 4,
    CTL_OPTIMIZE = 5,
    CTL_PAGEWIDTH = 6,
    CTL_EJECT = 7,
    CTL_PRINT = 8,
    CTL_NOPRINT = 9,
    CTL_COND = 10,
    CTL_NOCOND = 11,
    CTL_LISTINCLUDE = 12,
    CTL_NOLISTINCLUDE = 13,
    CTL_SYMBOLS = 14,
    CTL_NOSYMBOLS = 15,
    CTL_PAGELENGTH = 16,
    CTL_DEFINE = 17,
    CTL_SMALL = 18,
    CTL_COMPACT = 19,
    CTL_LARGE = 20,
    CTL_PREPRINT = 21,
    CTL_NOPREPRINT = 22,
    CTL_NOCODE = 23,
    CTL_CODE = 24,
    CTL_REGISTERBANK = 25,
    CTL_TRIPLES = 26,
    CTL_PTREE = 27,
    CTL_VERBOSE = 28,
    CTL_INTVECTOR = 29,
    CTL_NOINTVECTOR = 30,
    CTL_MOD517 = 31,
    CTL_NOMOD517 = 32,
    CTL_DEBUGPUBLICS = 33,
    CTL_OBJECTEXTEND = 34,
    CTL_ROM = 35,
    CTL_AREGS = 36,
    CTL_NOAREGS = 37,
    CTL_REGPARMS = 38,
    CTL_NOREGPARMS = 39,
    CTL_DISABLE = 40,
    CTL_SAVE = 41,
    CTL_RESTORE = 42,
    CTL_MODAMD = 43,
    CTL_NOMODAMD = 44,
    CTL_EXTEND = 45,
    CTL_NOEXTEND = 46,
    CTL_INTERVAL = 47,
    CTL_ECO51 = 48,
    CTL_SRC = 49,
    CTL_INTPROMOTE = 50,
    CTL_NOINTPROMOTE = 51,
    CTL_ASM = 52,
    CTL_ENDASM = 53,
    CTL_MAXARGS = 54,
    CTL_NOAMAKE = 55,
    CTL_AMAKE = 56,
    CTL_ORDER = 57,
    CTL_REGFILE = 58,
    CTL_MODDP2 = 59,
    CTL_NOMODDP2 = 60,
    CTL_FLOATFUZZY = 61,
    CTL_WARNINGLEVEL = 62,
    CTL_MODSRC = 63,
    CTL_MODBIN = 64,
    CTL_CASE = 65,
    CTL_NOCASE = 66,
    CTL_INTR2 = 67,
    CTL_INTR4 = 68,
    CTL_MODE2 = 69,
    CTL_PARM251 = 70,
    CTL_PARM51 = 71,
    CTL_HOLD = 72,
    CTL_FIXDRK = 73,
    CTL_INCDIR = 74,
    CTL_ASMPARMS = 75,
    CTL_NOASMPARMS = 76,
    CTL_FIXPOP = 77,
    CTL_MODP2 = 78,
    CTL_NOMODP2 = 79,
    CTL_MODA2 = 80,
    CTL_NOMODA2 = 81,
    CTL_CHKXCH = 82,
    CTL_ONEREGBANK = 83,
    CTL_GD_DEBUG = 84,
    CTL_BROWSE = 85,
    CTL_GD_PARMS = 86,
    CTL_GD_NOPARMS = 87,
    CTL_OMF251 = 88,
    CTL_VARBANKING = 89,
    CTL_RET_XSTK = 90,
    CTL_RET_PSTK = 91,
    CTL_RET_ISTK = 92,
    CTL_OPTLIMIT = 93,
    CTL_GD_JUMP = 94,
    CTL_ACALLOPT = 95,
    CTL_CODEPACK = 96,
    CTL_STRING = 97,
    CTL_USERCLASS = 98,
    CTL_GD_LOCSYMS = 99,
    CTL_NOFIXPOP = 100,
    CTL_LIST = 101,
    CTL_NOLIST = 102,
    CTL_XCROM = 103,
    CTL_OBJECTADVANCED = 104,
    CTL_NOPREPROCESS = 105,
    CTL_NOLINES = 106,
    CTL_LINES = 107,
    CTL_MODDA = 108,
    CTL_NOMODDA = 109,
    CTL_MODAB2 = 110,
    CTL_MOD_MX51P = 111,
    CTL_TABS = 112,
    CTL_NAME = 113,
    CTL_SDATA = 114,
    CTL_WARNING = 115,
    CTL_MESSAGE = 116,
    CTL_MODE2PP = 117,
    CTL_ENUMINT = 118,
    CTL_MODH2 = 119,
    CTL_NOMODH2 = 120,
    CTL_MODC2 = 121,
    CTL_NOMODC2 = 122,
    CTL_MDU_F120 = 123,
    CTL_NOMDU_F120 = 124,
    CTL_MDU_R515 = 125,
    CTL_NOMDU_R515 = 126,
    CTL_FARWARNING = 127,
    CTL_STUBS = 128,
    CTL_BSE = 129,
    CTL_P24 = 130,
    CTL_PSOC = 131,
    CTL_RONDO = 132,
    CTL_FIXXC800 = 133,
    CTL_NOCCODE = 134,
};
constexpr int kMaxControlId = CTL_NOCCODE;

// A partner above the control ids names a conflict group: the controls that may not be given
// together with this one (ConflictGroup).
enum ConflictGroupId : uint16_t {
    CG_SMALL = 1128,
    CG_COMPACT = 1129,
    CG_LARGE = 1130,
    CG_DEBUGPUBLICS = 1131,
    CG_DEBUG = 1132,
    CG_NODEBUG = 1133,
    CG_MODSRC = 1134,
    CG_MODBIN = 1135,
    CG_MODE2 = 1136,
    CG_MODE2PP = 1137,
};
constexpr uint16_t kFirstConflictGroup = CG_SMALL, kLastConflictGroup = CG_MODE2PP;

struct OptionSettings;

struct ControlRow {
    uint16_t id;
    uint16_t partner; // 0 none; an opposite control or the control itself; or a ConflictGroupId
    uint8_t primary;
    const char *name;
    // A plain switch sets this byte of Opt to `value` and does nothing else; null when the
    // control's effect is code (ApplyControl).
    uint8_t OptionSettings::*setting = nullptr;
    uint8_t value = 0;
};

constexpr int kControlRows = 219;
extern const ControlRow CompilerControlTable[kControlRows];

// First row whose name equals the word; null when none does.
const ControlRow *LookupControl(const char *word);
// Ids of the controls that a conflict group forbids (empty for other partners).
const std::vector<int> &ConflictGroup(int group);

// Checks placement and conflicts, marks the control as given and applies it. Returns non-zero
// when the rest of the line is to be ignored.
int ApplyControl(const ControlRow &row);

// DEFINE area: name NUL [0x80 value NUL] ... (1024 bytes).
constexpr size_t kDefineAreaSize = 1024;
extern char DefineArea[kDefineAreaSize];
extern size_t DefineAreaUsed;

// Include folders given by INCDIR (pool 1 copies).
constexpr size_t kMaxIncludeDirs = 512;
extern std::vector<const char *> IncludeDirs;

// Register-usage file name (REGFILE).
extern std::string RegFileName;

// SAVE/RESTORE stack depth.
constexpr int kSaveStackDepth = 8;

// Control state back to its defaults (for tests).
void ResetControls();

// CompilerControlTable: every control name (long and short form) with its id, partner and
// primary mark, searched in order; the first equal row wins.
#include "driver/controls.h"

#include <cstring>

namespace {
// Marks a partner as a conflict group number instead of a control id. The value is not changed:
// G(1132) stores 1132, which ConflictGroup later turns into a list of ids.
constexpr uint16_t G(int n) { return static_cast<uint16_t>(n); }
} // namespace

// Columns are id, partner, primary mark and name. A partner of 0 means the control has no conflict
// check of its own. A control that is its own partner (49, 72, 74) is refused when given a second
// time, because its own flag is then already set. Order matters where a name occurs twice: "ST"
// stands under 97 before it stands under 128, so a lookup of "ST" gives 97, and moving these rows
// would change what existing command lines mean.
const ControlRow CompilerControlTable[kControlRows] = {
    {0, 0, 0, ""}, {0, 0, 0, ""},
    {1, G(1132), 1, "DEBUG"}, {1, G(1132), 1, "DB"},
    {2, G(1133), 1, "NODEBUG"}, {2, G(1133), 1, "NODB"},
    {3, 4, 1, "OBJECT"}, {3, 4, 1, "OJ"},
    {4, 3, 1, "NOOBJECT"}, {4, 3, 1, "NOOJ"},
    {5, 0, 0, "OPTIMIZE"}, {5, 0, 0, "OT"},
    {6, 0, 1, "PAGEWIDTH"}, {6, 0, 1, "PW"},
    {7, 0, 0, "EJECT"}, {7, 0, 0, "EJ"},
    {8, 9, 1, "PRINT"}, {8, 9, 1, "PR"},
    {9, 8, 1, "NOPRINT"}, {9, 8, 1, "NOPR"},
    {10, 11, 0, "COND"}, {10, 11, 0, "CO"},
    {11, 10, 0, "NOCOND"}, {11, 10, 0, "NOCO"},
    {12, 13, 0, "LISTINCLUDE"}, {12, 13, 0, "LC"},
    {13, 12, 0, "NOLISTINCLUDE"}, {13, 12, 0, "NOLC"},
    {14, 15, 1, "SYMBOLS"}, {14, 15, 1, "SB"},
    {15, 14, 1, "NOSYMBOLS"}, {15, 14, 1, "NOSB"},
    {16, 0, 1, "PAGELENGTH"}, {16, 0, 1, "PL"},
    {17, 0, 0, "DEFINE"}, {17, 0, 0, "DF"},
    {18, G(1128), 1, "SMALL"}, {18, G(1128), 1, "SM"},
    {19, G(1129), 1, "COMPACT"}, {19, G(1129), 1, "CP"},
    {20, G(1130), 1, "LARGE"}, {20, G(1130), 1, "LA"},
    {21, 22, 1, "PREPRINT"}, {21, 22, 1, "PP"},
    {22, 21, 1, "NOPREPRINT"}, {22, 21, 1, "NOPP"},
    {23, 24, 1, "NOCODE"}, {23, 24, 1, "NOCD"},
    {24, 23, 1, "CODE"}, {24, 23, 1, "CD"},
    {25, 0, 0, "REGISTERBANK"}, {25, 0, 0, "RB"},
    {26, 0, 1, "TRIPLES"},
    {27, 0, 1, "PTREE"},
    {28, 0, 1, "VERBOSE"},
    {29, 30, 1, "INTVECTOR"}, {29, 30, 1, "IV"},
    {30, 29, 1, "NOINTVECTOR"}, {30, 29, 1, "NOIV"},
    {31, 0, 0, "MOD517"},
    {32, 0, 0, "NOMOD517"},
    {33, G(1131), 1, "DEBUGPUBLICS"}, {33, G(1131), 1, "DBP"},
    {34, 0, 1, "OBJECTEXTEND"}, {34, 0, 1, "OE"},
    {35, 0, 1, "ROM"},
    {36, 0, 0, "AREGS"},
    {37, 0, 0, "NOAREGS"},
    {38, 0, 0, "REGPARMS"},
    {39, 0, 0, "NOREGPARMS"},
    {40, 0, 0, "DISABLE"}, {40, 0, 0, "DI"},
    {41, 0, 0, "SAVE"},
    {42, 0, 0, "RESTORE"},
    {43, 0, 0, "MODAMD"},
    {44, 0, 0, "NOMODAMD"},
    {45, 46, 1, "EXTEND"},
    {46, 45, 1, "NOEXTEND"},
    {47, 0, 1, "INTERVAL"}, {47, 0, 1, "IT"},
    {48, 0, 1, "ECO51"},
    {49, 49, 1, "SRC"},
    {50, 0, 0, "INTPROMOTE"}, {50, 0, 0, "IP"},
    {51, 0, 0, "NOINTPROMOTE"}, {51, 0, 0, "NOIP"},
    {52, 0, 0, "ASM"},
    {53, 0, 0, "ENDASM"},
    {54, 0, 0, "MAXARGS"}, {54, 0, 0, "MA"},
    {55, 56, 1, "NOAMAKE"}, {55, 56, 1, "NOAM"},
    {56, 55, 1, "AMAKE"}, {56, 55, 1, "AM"},
    {57, 0, 1, "ORDER"}, {57, 0, 1, "OR"},
    {58, 0, 1, "REGFILE"}, {58, 0, 1, "RF"},
    {59, 0, 0, "MODDP2"},
    {60, 0, 0, "NOMODDP2"},
    {61, 0, 0, "FLOATFUZZY"}, {61, 0, 0, "FF"},
    {62, 0, 1, "WARNINGLEVEL"}, {62, 0, 1, "WL"},
    {63, G(1134), 1, "MODSRC"}, {63, G(1134), 1, "MDS"},
    {64, G(1135), 1, "MODBIN"}, {64, G(1135), 1, "MDB"},
    {65, 66, 1, "CASE"}, {65, 66, 1, "CA"},
    {66, 65, 1, "NOCASE"}, {66, 65, 1, "NOCA"},
    {67, 68, 1, "INTR2"}, {67, 68, 1, "I2"},
    {68, 67, 1, "INTR4"}, {68, 67, 1, "I4"},
    {69, G(1136), 0, "MODE2"}, {69, G(1136), 0, "M2"},
    {70, 0, 0, "PARM251"}, {70, 0, 0, "P251"},
    {71, 0, 0, "PARM51"}, {71, 0, 0, "P51"},
    {72, 72, 1, "HOLD"}, {72, 72, 1, "HL"},
    {73, 0, 1, "FIXDRK"}, {73, 0, 1, "FD"},
    {74, 74, 1, "INCDIR"}, {74, 74, 1, "ID"},
    {75, 0, 0, "ASMPARMS"}, {75, 0, 0, "AP"},
    {76, 0, 0, "NOASMPARMS"}, {76, 0, 0, "NOAP"},
    {77, 0, 1, "FIXPOP"},
    {78, 0, 0, "MODP2"},
    {79, 0, 0, "NOMODP2"},
    {80, 0, 0, "MODA2"},
    {81, 0, 0, "NOMODA2"},
    {82, 0, 0, "CHKXCH"},
    {83, 0, 1, "ONEREGBANK"}, {83, 0, 1, "OB"},
    {84, 0, 0, "GD_DEBUG"},
    {85, 0, 1, "BROWSE"}, {85, 0, 1, "BR"},
    {86, 0, 0, "GD_PARMS"},
    {87, 0, 0, "GD_NOPARMS"},
    {88, 0, 1, "OMF251"}, {88, 0, 1, "O2"}, {88, 0, 1, "OMF2"},
    {89, 0, 1, "VARBANKING"}, {89, 0, 1, "VB"},
    {90, 0, 0, "RET_XSTK"}, {90, 0, 1, "RX"},
    {91, 0, 0, "RET_PSTK"}, {91, 0, 1, "RP"},
    {92, 0, 0, "RET_ISTK"}, {92, 0, 1, "RI"},
    {93, 0, 0, "OPTLIMIT"}, {93, 0, 1, "OL"},
    {94, 0, 0, "GD_JUMP"},
    {95, 0, 1, "ACALLOPT"},
    {96, 0, 1, "CODEPACK"},
    {97, 0, 1, "STRING"}, {97, 0, 1, "ST"},
    {98, 0, 0, "USERCLASS"}, {98, 0, 0, "UCL"},
    {99, 0, 1, "GD_LOCSYMS"}, {99, 0, 0, "GDL"},
    {100, 0, 1, "NOFIXPOP"}, {100, 0, 1, "NFP"},
    {101, 0, 0, "LIST"}, {101, 0, 0, "LI"},
    {102, 0, 0, "NOLIST"}, {102, 0, 0, "NOLI"},
    {103, 0, 0, "XCROM"}, {103, 0, 0, "XC"},
    {104, 0, 1, "OBJECTADVANCED"}, {104, 0, 1, "OA"},
    {105, 0, 1, "NOPREPROCESS"}, {105, 0, 1, "NOP"},
    {106, 0, 0, "NOLINES"}, {106, 0, 0, "NOL"},
    {107, 0, 0, "LINES"}, {107, 0, 0, "LN"},
    {108, 0, 0, "MODDA"},
    {109, 0, 0, "NOMODDA"},
    {110, 0, 0, "MODAB2"},
    {111, 0, 0, "MOD_MX51P"}, {111, 0, 0, "MXP"},
    {112, 0, 1, "TABS"}, {112, 0, 1, "TA"},
    {113, 0, 1, "NAME"}, {113, 0, 1, "NA"},
    {114, 0, 1, "SDATA"},
    {115, 0, 0, "WARNING"},
    {116, 0, 0, "MESSAGE"},
    {117, G(1137), 1, "MODE2PP"}, {117, G(1137), 1, "M2PP"},
    {118, 0, 1, "ENUMINT"}, {118, 0, 1, "ENI"},
    {119, 0, 0, "MODH2"},
    {120, 0, 0, "NOMODH2"},
    {121, 0, 0, "MODC2"},
    {122, 0, 0, "NOMODC2"},
    {123, 0, 0, "MDU_F120"},
    {124, 0, 0, "NOMDU_F120"},
    {125, 0, 0, "MDU_R515"},
    {126, 0, 0, "NOMDU_R515"},
    {127, 0, 0, "FARWARNING"}, {127, 0, 0, "FW"},
    {128, 0, 0, "STUBS"}, {128, 0, 0, "ST"},
    {129, 0, 0, "BSE"},
    {130, 0, 0, "P24"},
    {131, 0, 0, "PSOC"},
    {132, 0, 0, "RONDO"},
    {133, 0, 0, "FIXXC800"}, {133, 0, 0, "FXC8"},
    {134, 0, 0, "NOCCODE"}, {134, 0, 0, "NCC"},
};

// Scans the table from the top with an exact, case-sensitive comparison, so the word must already
// be in upper case: "DB" finds a row with id 1, while "db" finds nothing. The result points into
// the constant table, so it stays valid and must not be freed.
const ControlRow *LookupControl(const char *word) {
    // Rows with id 0 are passed over before their names are compared. The two rows at the top have
    // empty names, so without this test an empty word would match the first of them instead of
    // giving null.
    for (const ControlRow &row : CompilerControlTable)
        if (row.id != 0 && std::strcmp(row.name, word) == 0) return &row;
    return nullptr;
}

// Returns a reference to a static list, so callers may keep it and nothing is copied. ApplyControl
// walks the list and refuses the new control if one of the ids in it has already been given.
const std::vector<int> &ConflictGroup(int group) {
    static const std::vector<int> none;
    // The position in this array is the group number minus 1128, so the lists must stay in the
    // order of ConflictGroupId. A list is consulted only when its own control is being given. A
    // pair that must be barred in both orders therefore needs an entry on each side, as 18 and 19
    // have. No list holds the id of its own control, so giving LARGE twice passes this check.
    static const std::vector<int> groups[] = {
        {19, 20},                    // 1128 SMALL
        {18, 20},                    // 1129 COMPACT
        {18, 19},                    // 1130 LARGE
        {1, 2},                      // 1131 DEBUGPUBLICS
        {2, 33},                     // 1132 DEBUG
        {1, 33},                     // 1133 NODEBUG
        {64, 48, 43, 31, 69, 117},   // 1134 MODSRC
        {63, 48, 43, 31, 69, 117},   // 1135 MODBIN
        {63, 64, 117},               // 1136 MODE2
        {63, 64, 48, 43, 31, 69},    // 1137 MODE2PP
    };
    // Partner 0 and plain control ids get the empty list, which also keeps the index below within
    // the ten entries. A new group needs this upper bound, the array and the range test in
    // ApplyControl extended together.
    if (group < 1128 || group > 1137) return none;
    // LARGE has partner 1130, so the index is 2 and the list is {18, 19}, the ids of SMALL and
    // COMPACT.
    return groups[group - 1128];
}
